// Reading the printout's values; see informacja_wizyty.h.
#include "eprescriptions/informacja_wizyty.h"

#include "eprescriptions/dane_recepty.h"
#include "eprescriptions/wystawianie.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

namespace kalvora::eprescriptions
{

// Fills the patient's printout in two transactions. The first turns the visit's sent prescriptions
// into items and takes the package's key, access code and date from the same rows. The second asks
// dane_wizyty for one of the visit's drugs and builds the practice, doctor and patient lines from
// that record. No exception is caught here, so a database error is left to the caller.
reports::InformacjaOReceptach informacja_wizyty(db::Connection &baza, int idWizyty)
{
    reports::InformacjaOReceptach i;
    db::Transaction t(baza);
    t.start();
    db::Statement s(
        t,
        QStringLiteral(
            "SELECT e.ID_WIZYTA_LEKI, e.KLUCZ_RECEPTY, e.KLUCZ_PAKIETU, e.KOD_DOSTEPU, e.DATA_WYSTAWIENIA, "
            "wl.NAZWA, wl.POSTAC, wl.DAWKA, wl.DAWKOWANIE, wl.POZIOM_ODPLATNOSCI, wl.DATA_REALIZACJI "
            "FROM E_RECEPTA e JOIN WIZYTA_LEKI wl ON wl.ID_WIZYTA_LEKI = e.ID_WIZYTA_LEKI "
            "WHERE e.ID_WIZYTA = :WIZYTA AND e.STAN = :STAN ORDER BY e.ID_E_RECEPTA"));
    s.param(QStringLiteral("WIZYTA")).setInt(idWizyty);
    s.param(QStringLiteral("STAN")).setString(QLatin1String(stanWyslana));
    s.open();
    while (s.fetch()) {
        reports::PozycjaInformacji p;
        // simplified() closes the gap an empty form or dose leaves: "Lek", "" and "10 mg" give
        // "Lek 10 mg".
        p.lek = QStringList{s.field(5).toString(), s.field(6).toString(), s.field(7).toString()}
                    .join(QLatin1Char(' '))
                    .simplified();
        p.dawkowanie = s.field(8).toString().trimmed();
        // A NULL or blank level prints as 100%, since TF_leki_e_recepty stores full payment as
        // NULL.
        p.odplatnosc = s.field(9).isNull() || s.field(9).toString().trimmed().isEmpty()
                           ? QStringLiteral("100%")
                           : s.field(9).toString().trimmed();
        p.dataRealizacji = s.field(10).toDate();
        p.kluczRecepty = s.field(1).toString().trimmed();
        i.kluczPakietu = s.field(2).toString().trimmed();
        i.kodDostepu = s.field(3).toString().trimmed();
        i.dataWystawienia = s.field(4).toDateTime().date();
        i.pozycje << p;
    }
    s.close();
    t.commit();
    // The practice, the doctor and the patient as they come with one of the visit's drugs.
    db::Transaction t2(baza);
    t2.start();
    // The heading needs a single drug, whichever comes first, so the query has no order. A visit
    // without drugs leaves the heading unset.
    db::Statement id(
        t2, QStringLiteral("SELECT FIRST 1 ID_WIZYTA_LEKI FROM WIZYTA_LEKI WHERE ID_WIZYTA = :WIZYTA"));
    id.param(QStringLiteral("WIZYTA")).setInt(idWizyty);
    id.open();
    QList<int> jeden;
    if (id.fetch())
        jeden << id.field(0).toInt();
    id.close();
    // Only podmiot, lekarz and pacjent are read from the result. The printed dates come from the
    // rows above, hence the null QDateTime.
    const std::vector<DaneRecepty> d =
        jeden.isEmpty() ? std::vector<DaneRecepty>() : dane_wizyty(t2, idWizyty, jeden, QDateTime());
    t2.commit();
    if (!d.empty()) {
        const DaneRecepty &r = d.front();
        const Adres &a = r.podmiot.adres;
        // Only the address goes through simplified(), which would turn the line break after the
        // name into a space. Street "Polna", house 5 and flat 3 give "Polna 5/3, ..."; without a
        // flat the slash goes too, and without a street the leading space.
        i.podmiot =
            r.podmiot.nazwa + QLatin1Char('\n') +
            QStringLiteral("%1 %2%3, %4 %5")
                .arg(a.ulica, a.nrDomu, a.nrLokalu.isEmpty() ? QString() : QLatin1Char('/') + a.nrLokalu,
                     a.kodPocztowy, a.miasto)
                .simplified();
        i.lekarz = QStringLiteral("%1 %2, nr prawa wykonywania zawodu %3")
                       .arg(r.lekarz.imie, r.lekarz.nazwisko, r.lekarz.npwz);
        // The identity document is printed only for a patient without a PESEL.
        i.pacjent = r.pacjent.imiona.join(QLatin1Char(' ')) + QLatin1Char(' ') + r.pacjent.nazwisko +
                    QStringLiteral(", ") +
                    (r.pacjent.pesel.isEmpty() ? QStringLiteral("dokument ") + r.pacjent.nrDokumentu
                                               : QStringLiteral("PESEL ") + r.pacjent.pesel);
    }
    return i;
}

} // namespace kalvora::eprescriptions
