/*
 * Reads the log of data changes and the log of record views as one list in time order.
 * czytaj_dziennik has zapytanie build the SQL from the filter, binds the values, and turns each
 * row into a WpisDziennika with readable names for the person and the operation. The conditions
 * and the bindings depend on the same tests of the filter, so a new criterion must be added in
 * both functions.
 */
#include "audit/dziennik.h"

#include "platform/db/statement.h"
#include "platform/text/win1250.h"

namespace kalvora::audit
{
namespace
{

// Both logs as one list, one patient's rows found through their (PACJENT_ID, CZAS) indexes.
QString zapytanie(const FiltrDziennika &f)
{
    // The same text goes into both halves of the UNION, so a condition may use only columns that
    // both log tables have, under the alias d.
    QString warunki;
    const auto dodaj = [&warunki](const QString &w) { warunki += QStringLiteral(" AND ") + w; };
    if (f.idPacjenta > 0)
        dodaj(QStringLiteral("d.PACJENT_ID = :PACJENT"));
    if (!f.pesel.isEmpty())
        dodaj(QStringLiteral("d.PACJENT_ID IN (SELECT q.ID_PACJENT FROM PACJENT q WHERE q.PESEL = :PESEL)"));
    // Three cases: a positive key selects that person, a negative one the entries with no person
    // recorded, and 0 sets no condition.
    if (f.idPersonelu > 0)
        dodaj(QStringLiteral("d.PERSONEL_ID = :PERSONEL"));
    else if (f.idPersonelu < 0)
        dodaj(QStringLiteral("d.PERSONEL_ID IS NULL"));
    if (f.od.isValid())
        dodaj(QStringLiteral("d.CZAS >= :OD"));
    if (f.do_.isValid())
        dodaj(QStringLiteral("d.CZAS < :DO"));
    const QString osoba = QStringLiteral("LEFT JOIN PERSONEL o ON o.ID_PERSONEL = d.PERSONEL_ID "
                                         "LEFT JOIN PACJENT p ON p.ID_PACJENT = d.PACJENT_ID ");
    // Both halves must give the same 19 columns in matching types, which is why the second one
    // fills its gaps with NULL and casts its BLOBs. Column 1 marks a change (1) or a read (0). At
    // equal times the sort puts reads before changes, then goes by key.
    return QStringLiteral(
               "SELECT d.CZAS, 1, d.ID_DZIENNIK_ZMIAN, d.PERSONEL_ID, o.NAZWISKO, o.IMIE, o.NAZWA, "
               "d.STANOWISKO, d.ADRES, d.PACJENT_ID, p.PESEL, p.NAZWISKO, p.IMIE, d.OPERACJA, d.TABELA, "
               "d.KLUCZ, d.KOLUMNY, CAST(d.STARE_WARTOSCI AS BLOB SUB_TYPE TEXT), d.STARY_OPIS "
               "FROM DZIENNIK_ZMIAN d ") +
           osoba + QStringLiteral("WHERE 1 = 1") + warunki +
           QStringLiteral(
               " UNION ALL "
               "SELECT d.CZAS, 0, d.ID_DZIENNIK_ODCZYTOW, d.PERSONEL_ID, o.NAZWISKO, o.IMIE, o.NAZWA, "
               "d.STANOWISKO, d.ADRES, d.PACJENT_ID, p.PESEL, p.NAZWISKO, p.IMIE, d.CO, NULL, "
               "NULL, NULL, CAST(d.SZCZEGOLY AS BLOB SUB_TYPE TEXT), CAST(NULL AS BLOB SUB_TYPE 0) "
               "FROM DZIENNIK_ODCZYTOW d ") +
           osoba + QStringLiteral("WHERE 1 = 1") + warunki + QStringLiteral(" ORDER BY 1, 2, 3");
}

// Gives surname and first name with the login in brackets, or whichever of the two is present;
// with neither, "nieznana".
QString osoba(const QString &nazwisko, const QString &imie, const QString &login)
{
    const QString kto = (nazwisko + QLatin1Char(' ') + imie).trimmed();
    if (kto.isEmpty())
        return login.isEmpty() ? QStringLiteral("nieznana") : login;
    return login.isEmpty() ? kto : kto + QStringLiteral(" (") + login + QLatin1Char(')');
}

} // namespace

QString nazwa_operacji(const QString &kod)
{
    if (kod == QLatin1String("I"))
        return QStringLiteral("Dodanie");
    if (kod == QLatin1String("U"))
        return QStringLiteral("Zmiana");
    if (kod == QLatin1String("D"))
        return QStringLiteral("Usunięcie");
    // An unknown code is shown as it stands, so the entry keeps its information.
    return kod;
}

std::vector<WpisDziennika> czytaj_dziennik(db::Transaction &transaction, const FiltrDziennika &filtr)
{
    db::Statement st(transaction, zapytanie(filtr));
    // Each parameter is set only if zapytanie put its placeholder in the text; the tests here have
    // to mirror the ones there.
    if (filtr.idPacjenta > 0)
        st.param(QStringLiteral("PACJENT")).setInt(filtr.idPacjenta);
    if (!filtr.pesel.isEmpty())
        st.param(QStringLiteral("PESEL")).setString(filtr.pesel);
    if (filtr.idPersonelu > 0)
        st.param(QStringLiteral("PERSONEL")).setInt(filtr.idPersonelu);
    if (filtr.od.isValid())
        st.param(QStringLiteral("OD")).setDateTime(filtr.od.startOfDay());
    // The day in do_ is included: for 31 March the bound is the start of 1 April, compared with
    // "<".
    if (filtr.do_.isValid())
        st.param(QStringLiteral("DO")).setDateTime(filtr.do_.addDays(1).startOfDay());
    st.open();
    std::vector<WpisDziennika> wpisy;
    while (st.fetch()) {
        WpisDziennika w;
        w.czas = st.field(0).toDateTime();
        w.zmiana = st.field(1).toInt() == 1;
        w.idPersonelu = st.field(3).isNull() ? 0 : st.field(3).toInt();
        w.osoba = w.idPersonelu == 0
                      ? QStringLiteral("nieznana")
                      : osoba(st.field(4).toString(), st.field(5).toString(), st.field(6).toString());
        w.stanowisko = st.field(7).toString();
        w.adres = st.field(8).toString();
        w.idPacjenta = st.field(9).isNull() ? 0 : st.field(9).toInt();
        w.pesel = st.field(10).toString();
        w.pacjent = (st.field(11).toString() + QLatin1Char(' ') + st.field(12).toString()).trimmed();
        // Column 13 holds an operation code in the change log but free text (CO) in the read log,
        // so only changes are translated.
        w.co = w.zmiana ? nazwa_operacji(st.field(13).toString()) : st.field(13).toString();
        w.tabela = st.field(14).toString();
        w.klucz = st.field(15).isNull() ? 0 : st.field(15).toInt();
        w.kolumny = st.field(16).toString();
        // For a read this is the SZCZEGOLY text. STARY_OPIS arrives as raw Windows-1250 bytes and
        // must be decoded before it is appended; reads have NULL there.
        w.stare = st.field(17).toString();
        // The description's old text is kept as it was stored (RTF), beside the other columns.
        if (!st.field(18).isNull())
            w.stare += QStringLiteral("OPIS: ") + text::fromWin1250(st.field(18).toBytes());
        wpisy.push_back(std::move(w));
    }
    return wpisy;
}

} // namespace kalvora::audit
