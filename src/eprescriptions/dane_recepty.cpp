// Reading a visit's e-prescription values; see dane_recepty.h.
#include "eprescriptions/dane_recepty.h"

#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QRegularExpression>

namespace kalvora::eprescriptions
{

namespace
{

// Collects the values for a visit's prescriptions with three queries in the caller's transaction,
// writing nothing. The practice and then the doctor and patient are read once into a shared
// record; the drug query then yields one copy of that record for each chosen drug. Columns are
// fetched by name and text is trimmed on the way, while the patient's single street line is split
// into its parts by rozloz_ulice.
const char *const pyt_podmiot =
    "SELECT FIRST 1 NAZWA, E_OID, E_KSIEGA_REJESTROWA, E_KOD_CZESC_VII, E_REGON14, E_TELEFON, E_ULICA, "
    "E_NR_DOMU, E_NR_LOKALU, E_KOD_POCZTOWY, E_MIASTO FROM KALVORA_NAZWA "
    "WHERE COALESCE(STAN, 'OK') = 'OK' ORDER BY ID_KALVORA_NAZWA";

// The patient is joined strictly, so a visit without one gives no row; a missing doctor or fund
// only leaves its columns null. The L_ aliases keep the doctor's names apart from the patient's,
// as both tables have IMIE and NAZWISKO.
const char *const pyt_wizyta =
    "SELECT w.PERSONEL_ID, os.IMIE AS L_IMIE, os.NAZWISKO AS L_NAZWISKO, os.NR_PRAWA_WYKONYWANIA_ZAWODU, "
    "os.E_ZAWOD, p.ID_PACJENT, p.IMIE, p.NAZWISKO, p.PESEL, p.DATA_URODZENIA, p.PLEC, p.ULICA, "
    "p.KOD_POCZTOWY, p.MIASTO, p.E_RODZAJ_DOKUMENTU, p.E_NR_DOKUMENTU, p.E_KRAJ, k.KOD AS NFZ "
    "FROM WIZYTA w JOIN PACJENT p ON p.ID_PACJENT = w.PACJENT_ID "
    "LEFT JOIN PERSONEL os ON os.ID_PERSONEL = w.PERSONEL_ID "
    "LEFT JOIN SL_KASA_CHORYCH k ON k.ID_KASA_CHORYCH = p.KASA_CHORYCH "
    "WHERE w.ID_WIZYTA = :WIZYTA";

// WYSTAWIONE counts rows of E_RECEPTA whatever their state, so a drug whose e-prescription was
// cancelled still counts as issued. The name, form and dose come from the visit's own row; the
// dictionary adds just the EAN and package size.
const char *const pyt_leki =
    "SELECT wl.ID_WIZYTA_LEKI, wl.NAZWA, wl.POSTAC, wl.DAWKA, wl.DAWKOWANIE, wl.POZIOM_ODPLATNOSCI, "
    "wl.ILOSC_OPAKOWAN, wl.DATA_REALIZACJI, wl.RECEPTA_ID, l.KOD_EAN, l.WIELKOSC_OPAKOWANIA, "
    "(SELECT COUNT(*) FROM E_RECEPTA e WHERE e.ID_WIZYTA_LEKI = wl.ID_WIZYTA_LEKI) AS WYSTAWIONE "
    "FROM WIZYTA_LEKI wl LEFT JOIN LEKI l ON l.ID_LEK = wl.ID_LEK "
    "WHERE wl.ID_WIZYTA = :WIZYTA ORDER BY wl.LP, wl.ID_WIZYTA_LEKI";

QString tekst(db::Statement &s, const char *pole)
{
    return s.field(QLatin1String(pole)).toString().trimmed();
}

} // namespace

// Splits from the end of the line: "3 Maja 12a" gives street "3 Maja" and house "12a", because the
// leading 3 is not followed by the end of the text. A text with no number at its end, such as
// "Rynek", is kept whole as the street.
Adres rozloz_ulice(const QString &ulica)
{
    Adres a;
    // The street part is lazy, so it stops at the first number from which the rest fits to the
    // end. The word boundary keeps digits glued to a word out of it: "Blok7" does not match.
    static const QRegularExpression wzor(
        QStringLiteral("^(.*?)\\s*\\b(\\d+[A-Za-z]?)(?:\\s*/\\s*(\\w+))?\\s*$"));
    const QString u = ulica.trimmed();
    const QRegularExpressionMatch m = wzor.match(u);
    if (m.hasMatch()) {
        a.ulica = m.captured(1).trimmed();
        a.nrDomu = m.captured(2);
        a.nrLokalu = m.captured(3);
    } else {
        a.ulica = u;
    }
    return a;
}

std::vector<DaneRecepty> dane_wizyty(db::Transaction &t, int idWizyty, const QList<int> &leki,
                                     const QDateTime &wystawienie)
{
    DaneRecepty wspolne;
    wspolne.dataWystawienia = wystawienie;
    {
        db::Statement s(t, QString::fromLatin1(pyt_podmiot));
        s.open();
        // A missing practice row leaves these fields blank and the reading goes on, whereas a
        // missing visit below ends it with an empty result.
        if (s.fetch()) {
            Podmiot &m = wspolne.podmiot;
            m.nazwa = tekst(s, "NAZWA");
            m.oid = tekst(s, "E_OID");
            m.ksiegaRejestrowa = tekst(s, "E_KSIEGA_REJESTROWA");
            m.kodCzescVII = tekst(s, "E_KOD_CZESC_VII");
            m.regon14 = tekst(s, "E_REGON14");
            m.telefon = tekst(s, "E_TELEFON");
            m.adres.ulica = tekst(s, "E_ULICA");
            m.adres.nrDomu = tekst(s, "E_NR_DOMU");
            m.adres.nrLokalu = tekst(s, "E_NR_LOKALU");
            m.adres.kodPocztowy = tekst(s, "E_KOD_POCZTOWY");
            m.adres.miasto = tekst(s, "E_MIASTO");
        }
    }
    {
        db::Statement s(t, QString::fromLatin1(pyt_wizyta));
        s.param(QStringLiteral("WIZYTA")).setInt(idWizyty);
        s.open();
        if (!s.fetch())
            return {};
        Lekarz &l = wspolne.lekarz;
        l.imie = tekst(s, "L_IMIE");
        l.nazwisko = tekst(s, "L_NAZWISKO");
        l.npwz = tekst(s, "NR_PRAWA_WYKONYWANIA_ZAWODU");
        l.zawod = tekst(s, "E_ZAWOD");
        Pacjent &p = wspolne.pacjent;
        p.id = s.field(QStringLiteral("ID_PACJENT")).toInt();
        // Several first names in one column become a list; doubled spaces add no empty entries.
        p.imiona = tekst(s, "IMIE").split(QLatin1Char(' '), Qt::SkipEmptyParts);
        p.nazwisko = tekst(s, "NAZWISKO");
        p.pesel = tekst(s, "PESEL");
        p.dataUrodzenia = s.field(QStringLiteral("DATA_URODZENIA")).toDate();
        // Null becomes -1, since 0 is itself a valid sex code.
        p.plec = s.field(QStringLiteral("PLEC")).isNull() ? -1 : s.field(QStringLiteral("PLEC")).toInt();
        // Replaces the whole address, so it must come before the postcode, town and country are
        // set.
        p.adres = rozloz_ulice(tekst(s, "ULICA"));
        p.adres.kodPocztowy = tekst(s, "KOD_POCZTOWY");
        p.adres.miasto = tekst(s, "MIASTO");
        p.adres.kraj = tekst(s, "E_KRAJ").toUpper();
        p.rodzajDokumentu = tekst(s, "E_RODZAJ_DOKUMENTU");
        p.nrDokumentu = tekst(s, "E_NR_DOKUMENTU");
        p.oddzialNfz = tekst(s, "NFZ");
    }
    std::vector<DaneRecepty> wynik;
    db::Statement s(t, QString::fromLatin1(pyt_leki));
    s.param(QStringLiteral("WIZYTA")).setInt(idWizyty);
    s.open();
    while (s.fetch()) {
        const int id = s.field(QStringLiteral("ID_WIZYTA_LEKI")).toInt();
        // The check for earlier prescriptions applies only without a list; a drug named explicitly
        // is returned even if it was prescribed before. Ids that belong to another visit match
        // nothing, so the result can be shorter than the list.
        if (leki.isEmpty()) {
            if (!s.field(QStringLiteral("RECEPTA_ID")).isNull() ||
                s.field(QStringLiteral("WYSTAWIONE")).toInt() > 0)
                continue;
        } else if (!leki.contains(id)) {
            continue;
        }
        DaneRecepty d = wspolne;
        Lek &k = d.lek;
        k.idWizytaLeki = id;
        k.nazwa = tekst(s, "NAZWA");
        k.postac = tekst(s, "POSTAC");
        k.dawka = tekst(s, "DAWKA");
        k.dawkowanie = tekst(s, "DAWKOWANIE");
        k.poziomOdplatnosci = tekst(s, "POZIOM_ODPLATNOSCI");
        // Only a null quantity becomes one package; a stored 0 stays 0.
        k.iloscOpakowan = s.field(QStringLiteral("ILOSC_OPAKOWAN")).isNull()
                              ? 1
                              : s.field(QStringLiteral("ILOSC_OPAKOWAN")).toInt();
        k.dataRealizacji = s.field(QStringLiteral("DATA_REALIZACJI")).toDate();
        k.ean = tekst(s, "KOD_EAN");
        k.wielkoscOpakowania = s.field(QStringLiteral("WIELKOSC_OPAKOWANIA")).toInt();
        wynik.push_back(std::move(d));
    }
    return wynik;
}

} // namespace kalvora::eprescriptions
