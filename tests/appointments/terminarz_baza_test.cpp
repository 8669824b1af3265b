// The book in the database: a slot holds one live booking, whatever the desk; cancelling and moving
// keep who did it and when and free the slot; the register's name and telephone go with a patient's
// booking; hours and days off are kept per member of staff; the next free slot skips what is taken.
#include "appointments/terminarz_baza.h"
#include "platform/db/db_error.h"
#include "terminarz_fixture.h"

#include <gtest/gtest.h>

using namespace kalvora::appointments;

namespace kalvora::test
{
namespace
{

class TerminarzBazaTest : public TerminarzTest
{
protected:
    db::Connection &c() { return baza->IB_Baza; }
};

TEST_F(TerminarzBazaTest, HoursAndDaysOffComeBackAsSavedAndReplaceTheOldOnes)
{
    GodzinyPracy g = godzinyLekarza();
    g.dlugosc = 20;
    g.dni[0] = {};
    g.dni[6] = {QTime(10, 0), QTime(11, 0)};
    g.wolne = {QDate(2026, 12, 24), QDate(2026, 12, 31)};
    zapisz_godziny(c(), g);
    const GodzinyPracy back = wczytaj_godziny(c(), 1);
    EXPECT_TRUE(back.przyjmuje);
    EXPECT_EQ(back.dlugosc, 20);
    EXPECT_FALSE(back.dni[0].pracuje());
    EXPECT_EQ(back.dni[1].od, QTime(8, 0));
    EXPECT_EQ(back.dni[6].doGodziny, QTime(11, 0));
    EXPECT_EQ(back.wolne, g.wolne);

    g.wolne = {QDate(2027, 1, 6)};
    g.przyjmuje = false;
    zapisz_godziny(c(), g);
    EXPECT_EQ(wczytaj_godziny(c(), 1).wolne, g.wolne);
    EXPECT_TRUE(lekarze(c()).isEmpty()) << "a member who no longer sees patients leaves the book";
}

TEST_F(TerminarzBazaTest, TheDatabaseRefusesASecondBookingOfTheSameSlot)
{
    Rezerwacja pierwsza = rezerwacjaNa(dzis(10, 0), QStringLiteral("NOWAK"), QStringLiteral("600"));
    ASSERT_EQ(zarezerwuj(c(), pierwsza, 1), WynikZapisu::Zapisana);
    EXPECT_GT(pierwsza.id, 0);

    Rezerwacja druga = pierwsza;
    druga.nazwisko = QStringLiteral("KOWALSKI");
    EXPECT_EQ(zarezerwuj(c(), druga, 1), WynikZapisu::Zajety);
    EXPECT_EQ(druga.id, 0);
    EXPECT_EQ(zajete(dzis(10, 0)), 1);

    // Straight SQL meets the same rule: no way round it for another program either.
    EXPECT_THROW(
        sql(QStringLiteral("INSERT INTO TERMINARZ (PERSONEL_ID, POCZATEK, KONIEC, NAZWISKO, ZAPISAL_ID) "
                           "VALUES (1, '2026-12-22 10:00', '2026-12-22 10:15', 'X', 1)")),
        db::DbError);
    // Another doctor's slot at the same time is another slot.
    const int drugi =
        dodajLekarza(QStringLiteral("ZIEL"), QStringLiteral("Ewa"), QStringLiteral("Zielińska"));
    dodajRezerwacje(dzis(10, 0), QStringLiteral("WIŚNIEWSKA"), 0, drugi);
    EXPECT_EQ(zajete(dzis(10, 0), drugi), 1);
}

TEST_F(TerminarzBazaTest, CancellingKeepsWhoAndWhenAndFreesTheSlot)
{
    const int id = dodajRezerwacje(dzis(10, 0), QStringLiteral("NOWAK"));
    EXPECT_TRUE(odwolaj(c(), id, 1));
    EXPECT_FALSE(odwolaj(c(), id, 1)) << "a booking is cancelled once";
    EXPECT_EQ(zajete(dzis(10, 0)), 0);
    EXPECT_EQ(scalar(QStringLiteral(
                         "SELECT STAN || ' ' || ZMIENIL_ID || ' ' || "
                         "CAST(DATA_ZMIANY IS NOT NULL AS VARCHAR(5)) FROM TERMINARZ WHERE ID_TERMINARZ = %1")
                         .arg(id))
                  .toString(),
              QStringLiteral("USUN 1 TRUE"));
    EXPECT_FALSE(rezerwacja(c(), id).has_value());
    // The slot can be booked again, and cancelled again: the kept rows never block it.
    const int ponownie = dodajRezerwacje(dzis(10, 0), QStringLiteral("KOWALSKA"));
    EXPECT_TRUE(odwolaj(c(), ponownie, 1));
    dodajRezerwacje(dzis(10, 0), QStringLiteral("WÓJCIK"));
    EXPECT_EQ(zajete(dzis(10, 0)), 1);
}

TEST_F(TerminarzBazaTest, MovingKeepsTheOldRowPointingAtTheNewOne)
{
    const int id = dodajRezerwacje(dzis(10, 0), QStringLiteral("NOWAK"));
    dodajRezerwacje(dzis(11, 0), QStringLiteral("ZAJĘTY"));
    int nowe = 0;
    EXPECT_EQ(przenies(c(), id, dzis(11, 0), dzis(11, 15), 1, &nowe), WynikZapisu::Zajety);
    EXPECT_TRUE(rezerwacja(c(), id).has_value()) << "a refused move leaves the booking where it was";

    ASSERT_EQ(przenies(c(), id, dzis(11, 30), dzis(11, 45), 1, &nowe), WynikZapisu::Zapisana);
    EXPECT_EQ(zajete(dzis(10, 0)), 0);
    const auto moved = rezerwacja(c(), nowe);
    ASSERT_TRUE(moved.has_value());
    EXPECT_EQ(moved->nazwisko, QStringLiteral("NOWAK"));
    EXPECT_EQ(moved->poczatek, dzis(11, 30));
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT STAN || ' ' || PRZENIESIONY_DO || ' ' || ZMIENIL_ID FROM TERMINARZ "
                              "WHERE ID_TERMINARZ = %1")
                   .arg(id))
            .toString(),
        QStringLiteral("PRZENIES %1 1").arg(nowe));
    // Moving back into the slot it left is a move like any other.
    int wrocila = 0;
    EXPECT_EQ(przenies(c(), nowe, dzis(10, 0), dzis(10, 15), 1, &wrocila), WynikZapisu::Zapisana);
    EXPECT_EQ(zajete(dzis(10, 0)), 1);
    // A booking another desk cancelled meanwhile is neither moved nor received.
    ASSERT_TRUE(odwolaj(c(), wrocila, 1));
    EXPECT_EQ(przenies(c(), wrocila, dzis(8, 0), dzis(8, 15), 1), WynikZapisu::Nieaktualna);
    EXPECT_EQ(zajete(dzis(8, 0)), 0);
    EXPECT_FALSE(przyjmij(c(), wrocila, 1, 0));
}

TEST_F(TerminarzBazaTest, APatientsBookingTakesTheRegistersNameAndTelephone)
{
    const int pacjent = addPatient(QStringLiteral("KOWALSKI"), QStringLiteral("JAN"),
                                   QStringLiteral("85031512344"), QDate(1985, 3, 15));
    sql(QStringLiteral("UPDATE PACJENT SET TELEFON = '501502503' WHERE ID_PACJENT = %1").arg(pacjent));
    Rezerwacja r = rezerwacjaNa(dzis(10, 0), QStringLiteral("wpisane ręcznie"));
    r.pacjentId = pacjent;
    r.uwagi = QStringLiteral("kontrola; po wynikach, \"pilne\"");
    ASSERT_EQ(zarezerwuj(c(), r, 1), WynikZapisu::Zapisana);
    const auto back = rezerwacja(c(), r.id);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->pacjent(), QStringLiteral("KOWALSKI JAN"));
    EXPECT_EQ(back->telefon, QStringLiteral("501502503"));
    EXPECT_EQ(back->uwagi, r.uwagi);
    EXPECT_EQ(back->pacjentId, pacjent);
    EXPECT_EQ(back->zapisalId, 1);
}

TEST_F(TerminarzBazaTest, TheNextFreeSlotSkipsBookingsDaysOffAndTheFreeDaysOfTheWeek)
{
    GodzinyPracy g = godzinyLekarza();
    // Only 11:30 and 11:45 are left today; tomorrow is a day off.
    for (QTime t(9, 30); t < QTime(11, 30); t = t.addSecs(15 * 60))
        dodajRezerwacje(QDateTime(today(), t), QStringLiteral("P") + t.toString(QStringLiteral("HHmm")));
    g.wolne = {today().addDays(1)};
    zapisz_godziny(c(), g);
    EXPECT_EQ(nastepny_wolny(c(), g, now()), dzis(11, 30));
    dodajRezerwacje(dzis(11, 30), QStringLiteral("X"));
    // A 30-minute booking made before the slot length changed covers the slot after it too.
    dodajRezerwacje(dzis(11, 45), QStringLiteral("Y"), 0, 1, 15);
    dodajRezerwacje(QDateTime(today().addDays(2), QTime(8, 0)), QStringLiteral("Z"), 0, 1, 30);
    EXPECT_EQ(nastepny_wolny(c(), g, now()), QDateTime(today().addDays(2), QTime(8, 30)));
    // From a Saturday evening the next slot is Monday morning.
    EXPECT_EQ(nastepny_wolny(c(), g, QDateTime(QDate(2026, 12, 26), QTime(18, 0))),
              QDateTime(QDate(2026, 12, 28), QTime(8, 0)));
    GodzinyPracy bez;
    bez.personelId = 1;
    EXPECT_FALSE(nastepny_wolny(c(), bez, now(), 30).has_value());
}

TEST_F(TerminarzBazaTest, TheBookOfAPeriodHoldsOnlyItsLiveBookingsInOrder)
{
    const int drugi =
        dodajLekarza(QStringLiteral("ZIEL"), QStringLiteral("Ewa"), QStringLiteral("Zielińska"));
    dodajRezerwacje(dzis(11, 0), QStringLiteral("B"));
    dodajRezerwacje(dzis(8, 0), QStringLiteral("A"));
    dodajRezerwacje(QDateTime(today().addDays(7), QTime(8, 0)), QStringLiteral("POZA"));
    dodajRezerwacje(dzis(9, 0), QStringLiteral("INNY LEKARZ"), 0, drugi);
    odwolaj(c(), dodajRezerwacje(dzis(10, 0), QStringLiteral("ODWOŁANA")), 1);
    QStringList nazwiska;
    for (const Rezerwacja &r :
         rezerwacje(c(), 1, poczatek_tygodnia(today()), poczatek_tygodnia(today()).addDays(6)))
        nazwiska << r.nazwisko;
    EXPECT_EQ(nazwiska, (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    const QList<Lekarz> l = lekarze(c());
    ASSERT_EQ(l.size(), 2);
    EXPECT_EQ(l[1].opis, QStringLiteral("lek. Ewa Zielińska"));
    ASSERT_TRUE(lekarz_o_loginie(c(), QStringLiteral("ZIEL")).has_value());
    EXPECT_FALSE(lekarz_o_loginie(c(), QStringLiteral("' OR 1=1 --")).has_value());
}

} // namespace
} // namespace kalvora::test
