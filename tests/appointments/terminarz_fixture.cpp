/*
 * Puts the appointment book into a known state in the database and offers short calls for filling
 * and querying it. SetUp runs the base fixture first, then names the logged-in member of staff and
 * stores their hours. Both helpers that write rows go through the same connection, baza->IB_Baza,
 * so a window opened later finds what they wrote.
 */
#include "terminarz_fixture.h"

#include "appointments/terminarz_baza.h"

namespace kalvora::test
{

appointments::Rezerwacja rezerwacjaNa(const QDateTime &poczatek, const QString &nazwisko,
                                      const QString &telefon, int personelId, int minut)
{
    appointments::Rezerwacja r;
    r.personelId = personelId;
    r.poczatek = poczatek;
    // The minutes are widened before the multiplication; 15 minutes give 900 seconds, so a booking
    // from 09:30 ends at 09:45.
    r.koniec = poczatek.addSecs(qint64(minut) * 60);
    r.nazwisko = nazwisko;
    r.telefon = telefon;
    return r;
}

void TerminarzTest::SetUp()
{
    SchemaDatabaseTest::SetUp();
    // A fatal failure in the base only returns from the base's own SetUp, so it has to be checked
    // here before baza is used.
    if (HasFatalFailure())
        return;
    baza->Login = QStringLiteral("ADMIN");
    baza->ID_login = 1;
    appointments::zapisz_godziny(baza->IB_Baza, godzinyLekarza());
}

appointments::GodzinyPracy TerminarzTest::godzinyLekarza()
{
    appointments::GodzinyPracy g;
    g.personelId = 1;
    g.przyjmuje = true;
    g.dlugosc = 15;
    for (int d = 0; d < 5; ++d)
        g.dni[std::size_t(d)] = {QTime(8, 0), QTime(12, 0)};
    // Index 0 is Monday, so 5 is Saturday; index 6, Sunday, keeps its default and has no hours.
    g.dni[5] = {QTime(9, 0), QTime(10, 0)};
    return g;
}

int TerminarzTest::dodajLekarza(const QString &login, const QString &imie, const QString &nazwisko)
{
    const int id = scalar(QStringLiteral("SELECT MAX(ID_PERSONEL) FROM PERSONEL")).toInt() + 1;
    sql(QStringLiteral(
            "INSERT INTO PERSONEL (ID_PERSONEL, ID_ZAKLAD_OPIEKI, NAZWA, NAZWISKO, IMIE, TYTUL, STAN) "
            "VALUES (%1, 1, '%2', '%3', '%4', 'lek.', 'OK')")
            .arg(id)
            .arg(login, nazwisko, imie));
    appointments::GodzinyPracy g = godzinyLekarza();
    g.personelId = id;
    appointments::zapisz_godziny(baza->IB_Baza, g);
    return id;
}

int TerminarzTest::dodajRezerwacje(const QDateTime &poczatek, const QString &nazwisko, int pacjentId,
                                   int personelId, int minut)
{
    appointments::Rezerwacja r =
        rezerwacjaNa(poczatek, nazwisko, QStringLiteral("600100200"), personelId, minut);
    r.pacjentId = pacjentId;
    // EXPECT_EQ does not stop the helper, so after a refused booking the caller still receives
    // whatever r.id holds.
    EXPECT_EQ(appointments::zarezerwuj(baza->IB_Baza, r, 1), appointments::WynikZapisu::Zapisana);
    return r.id;
}

int TerminarzTest::zajete(const QDateTime &poczatek, int personelId)
{
    return scalar(
               QStringLiteral("SELECT COUNT(*) FROM TERMINARZ WHERE PERSONEL_ID = %1 AND ZWOLNIONY = 0 AND "
                              "POCZATEK = '%2'")
                   .arg(personelId)
                   .arg(poczatek.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))))
        .toInt();
}

} // namespace kalvora::test
