// The book's window on a real database, driven by keys: today's week with today and the current slot
// marked, Enter on a free slot to book (a caller by name and telephone, or a patient of the register),
// Delete to cancel after "Czy na pewno usunąć ?", a slot another desk took meanwhile, the next free slot,
// moving, "Przyjmij" into the visit window, absences of a past day, the day view, the day's printout.
#include "appointments/rezerwacja.h"
#include "appointments/terminarz.h"
#include "appointments/terminarz_baza.h"
#include "core/okna.h"
#include "core/seams.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/report/printing.h"
#include "support/gui.h"
#include "support/pdf_reader.h"
#include "terminarz_fixture.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <ctime>

using kalvora::appointments::StanTerminu;
using kalvora::appointments::TF_rezerwacja;
using kalvora::appointments::TF_terminarz;

namespace kalvora::test
{
namespace
{

// Tests replace the hooks in core::okna() with lambdas that capture their own locals by reference.
// The copy taken in SetUp is put back in TearDown, so that no later test can call a hook whose
// locals are gone.
class TerminarzOknoTest : public TerminarzTest
{
protected:
    core::Okna zapisane;

    void SetUp() override
    {
        TerminarzTest::SetUp();
        zapisane = core::okna();
    }
    void TearDown() override
    {
        core::okna() = zapisane;
        TerminarzTest::TearDown();
    }

    // Returns the book loaded, active and with the focus on its grid, ready for keys. The checks
    // are EXPECT rather than ASSERT because an ASSERT cannot be used in a function that returns a
    // value.
    std::unique_ptr<TF_terminarz> otworz()
    {
        auto okno = std::make_unique<TF_terminarz>();
        EXPECT_TRUE(okno->zaladuj_dane());
        okno->show();
        okno->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(okno.get()));
        okno->S_01->setFocus();
        return okno;
    }

    // Reads a slot through the cursor: pokaz_termin moves there first and the text is taken from
    // the current cell. The cursor stays on that slot, so a key pressed afterwards acts on it.
    static QString tekst(TF_terminarz &okno, const QDateTime &poczatek)
    {
        EXPECT_TRUE(okno.pokaz_termin(poczatek)) << poczatek.toString().toStdString();
        return okno.S_01->currentIndex().data().toString();
    }
    // Moves the cursor just as tekst does; the state is kept in the cell as a number under
    // Qt::UserRole.
    static StanTerminu stan(TF_terminarz &okno, const QDateTime &poczatek)
    {
        EXPECT_TRUE(okno.pokaz_termin(poczatek));
        return StanTerminu(okno.S_01->currentIndex().data(Qt::UserRole).toInt());
    }
    // Goes to the grid itself. The tests send function and paging keys to the window instead.
    static void klawisz(TF_terminarz &okno, int key) { QTest::keyClick(okno.S_01, Qt::Key(key)); }

    // Books the cursor's slot through the dialog as the keyboard does.
    std::shared_ptr<bool> wpisz(const QString &nazwisko, const QString &telefon, const QString &uwagi = {})
    {
        // Call this before the key that opens the dialog, since that key press does not return
        // until the dialog closes. The texts are captured by value because the lambda runs after
        // wpisz has returned; the shared flag tells the test whether it ran at all.
        return whenModal<TF_rezerwacja>([=](TF_rezerwacja &d) {
            typeText(d.E_nazwisko, nazwisko);
            typeText(d.E_telefon, telefon);
            typeText(d.E_uwagi, uwagi);
            QTest::keyClick(&d, Qt::Key_F9);
        });
    }
};

TEST_F(TerminarzOknoTest, OpensOnTodaysWeekWithTodayAndTheCurrentSlotMarked)
{
    // This slot is over by 09:30 but booked, so it must still show its name, unlike the free 09:00
    // slot checked below.
    dodajRezerwacje(dzis(8, 0), QStringLiteral("RANNY"));
    auto okno = otworz();
    EXPECT_TRUE(okno->widok_tygodnia());
    // 22 December 2026 is a Tuesday, so the week starts on Monday the 21st and today is column 1.
    EXPECT_EQ(okno->pierwszy_dzien(), QDate(2026, 12, 21));
    ASSERT_EQ(okno->S_01->model()->columnCount(), 7);
    EXPECT_TRUE(
        okno->S_01->model()->headerData(1, Qt::Horizontal).toString().contains(QStringLiteral("dziś")));
    EXPECT_FALSE(
        okno->S_01->model()->headerData(0, Qt::Horizontal).toString().contains(QStringLiteral("dziś")));
    // The cursor starts on the slot running now, and its row is marked.
    const auto k = okno->biezaca();
    EXPECT_EQ(k.poczatek, dzis(9, 30));
    EXPECT_TRUE(okno->S_01->model()
                    ->headerData(okno->S_01->currentIndex().row(), Qt::Vertical)
                    .toString()
                    .startsWith(QStringLiteral("▶")));
    // 08:00 .. 11:45 in quarters.
    EXPECT_EQ(okno->S_01->model()->rowCount(), 16);
    EXPECT_EQ(tekst(*okno, dzis(10, 0)), QStringLiteral("wolny"));
    // 09:00-09:15 ended before the clock's 09:30, so a free slot there counts as past and not as
    // "wolny".
    EXPECT_EQ(stan(*okno, dzis(9, 0)), StanTerminu::Minal);
    EXPECT_TRUE(tekst(*okno, dzis(8, 0)).startsWith(QStringLiteral("RANNY")));
    // Sunday has no hours: no slot to land on; Saturday has its hour.
    EXPECT_FALSE(okno->komorka(0, 6).termin());
    // 09:45 is the last quarter of Saturday's 09:00-10:00.
    EXPECT_TRUE(okno->pokaz_termin(QDateTime(QDate(2026, 12, 26), QTime(9, 45))));
}

TEST_F(TerminarzOknoTest, EnterBooksACallerAndDeleteCancelsAfterTheQuestion)
{
    auto okno = otworz();
    klawisz(*okno, Qt::Key_Down);  // 09:45
    klawisz(*okno, Qt::Key_Right); // Wednesday 09:45
    const QDateTime slot(today().addDays(1), QTime(9, 45));
    ASSERT_EQ(okno->biezaca().poczatek, slot);

    // Without a telephone the caller cannot be reached: the dialog says so and stays.
    auto bezTelefonu = whenModal<TF_rezerwacja>([&](TF_rezerwacja &d) {
        typeText(d.E_nazwisko, QStringLiteral("Dzwoniący"));
        // F9 tries to save. The refusal must leave the dialog open with exactly one message shown.
        QTest::keyClick(&d, Qt::Key_F9);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(boxes.shown.size(), 1u)
            << d.E_nazwisko->text().toStdString() << "|" << d.E_telefon->text().toStdString();
        // The dialog is still open after the refusal, so it has to be left by F10 or the Enter
        // below would never return.
        QTest::keyClick(&d, Qt::Key_F10);
    });
    klawisz(*okno, Qt::Key_Return);
    EXPECT_TRUE(*bezTelefonu);
    EXPECT_EQ(zajete(slot), 0);

    auto ran = wpisz(QStringLiteral("Zięba"), QStringLiteral("600 700 800"), QStringLiteral("ból, gorączka"));
    klawisz(*okno, Qt::Key_Return);
    // Without this check a dialog that never opened would go unnoticed until the counts below.
    EXPECT_TRUE(*ran);
    EXPECT_EQ(zajete(slot), 1);
    EXPECT_TRUE(tekst(*okno, slot).contains(QStringLiteral("Zięba")));
    EXPECT_TRUE(tekst(*okno, slot).contains(QStringLiteral("600 700 800")));
    EXPECT_TRUE(okno->S_01->currentIndex()
                    .data(Qt::ToolTipRole)
                    .toString()
                    .contains(QStringLiteral("Zapisał(a): ADMIN")));
    EXPECT_EQ(stan(*okno, slot), StanTerminu::Zajety);

    // Enter on a booked slot books nothing.
    klawisz(*okno, Qt::Key_Return);
    EXPECT_EQ(zajete(slot), 1);

    // The message about the telephone is still in the list; clearing it lets the size check count
    // the question of Delete alone.
    boxes.shown.clear();
    boxes.answer(QMessageBox::No);
    klawisz(*okno, Qt::Key_Delete);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("Czy na pewno usunąć ?"));
    // Answering No leaves the booking live; the same key answered with Yes releases it.
    EXPECT_EQ(zajete(slot), 1);
    boxes.answer(QMessageBox::Yes);
    klawisz(*okno, Qt::Key_Delete);
    EXPECT_EQ(zajete(slot), 0);
    EXPECT_EQ(tekst(*okno, slot), QStringLiteral("wolny"));
}

TEST_F(TerminarzOknoTest, APatientChosenFromTheListIsBookedWithTheRegistersData)
{
    const int pacjent = addPatient(QStringLiteral("KOWALSKI"), QStringLiteral("JAN"),
                                   QStringLiteral("85031512344"), QDate(1985, 3, 15));
    int wyborow = 0;
    // Stands in for the patient list: it returns the key of the patient as if chosen, and counts
    // how often it was asked.
    core::okna().wyborPacjenta = [&](QWidget *) {
        ++wyborow;
        return pacjent;
    };
    auto okno = otworz();
    auto ran = whenModal<TF_rezerwacja>([&](TF_rezerwacja &d) {
        // F2 asks the hook for a patient and fills the dialog from the register. The name becomes
        // read-only, so a booking tied to a patient cannot carry a different name.
        QTest::keyClick(&d, Qt::Key_F2);
        EXPECT_EQ(d.E_nazwisko->text(), QStringLiteral("KOWALSKI"));
        EXPECT_TRUE(d.E_nazwisko->isReadOnly());
        EXPECT_TRUE(d.L_pacjent->text().contains(QStringLiteral("85031512344")));
        typeText(d.E_uwagi, QStringLiteral("kontrola"));
        QTest::keyClick(&d, Qt::Key_F9);
    });
    klawisz(*okno, Qt::Key_Return);
    EXPECT_TRUE(*ran);
    // One F2 means one question; saving with F9 must not ask for the patient again.
    EXPECT_EQ(wyborow, 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT PACJENT_ID FROM TERMINARZ WHERE ZWOLNIONY = 0")).toInt(),
              pacjent);
    EXPECT_TRUE(tekst(*okno, dzis(9, 30)).contains(QStringLiteral("KOWALSKI JAN")));
    EXPECT_TRUE(tekst(*okno, dzis(9, 30)).contains(QStringLiteral("kontrola")));
}

TEST_F(TerminarzOknoTest, ASlotAnotherDeskTookMeanwhileIsToldAndTheBookShownAsItIsNow)
{
    auto okno = otworz();
    ASSERT_EQ(okno->biezaca().poczatek, dzis(9, 30));
    auto ran = whenModal<TF_rezerwacja>([&](TF_rezerwacja &d) {
        // The other desk commits its booking of the very slot while this one is typing.
        auto inna = database->connect();
        appointments::Rezerwacja r =
            rezerwacjaNa(dzis(9, 30), QStringLiteral("Z DRUGIEGO BIURKA"), QStringLiteral("1"));
        // Booked through a second connection after this window loaded its week, so the grid still
        // shows the slot as free when the dialog is saved.
        EXPECT_EQ(appointments::zarezerwuj(*inna, r, 1), appointments::WynikZapisu::Zapisana);
        typeText(d.E_nazwisko, QStringLiteral("Spóźniony"));
        typeText(d.E_telefon, QStringLiteral("2"));
        QTest::keyClick(&d, Qt::Key_F9);
    });
    klawisz(*okno, Qt::Key_Return);
    EXPECT_TRUE(*ran);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, QStringLiteral("Komunikat"));
    EXPECT_TRUE(boxes.shown[0].text.startsWith(QStringLiteral("Ten termin został właśnie zajęty")));
    // The later booking is not written: the one live row is the other desk's, and the check below
    // shows the grid was read again.
    EXPECT_EQ(zajete(dzis(9, 30)), 1);
    EXPECT_TRUE(tekst(*okno, dzis(9, 30)).startsWith(QStringLiteral("Z DRUGIEGO BIURKA")));
}

TEST_F(TerminarzOknoTest, TheNextFreeSlotAndAMoveByKeys)
{
    // Fills the rest of today, ten slots from 09:30 to 11:45. Each name carries its time, P0930 to
    // P1145, so that a moved booking can be recognised by its text.
    for (QTime t(9, 30); t < QTime(12, 0); t = t.addSecs(15 * 60))
        dodajRezerwacje(QDateTime(today(), t), QStringLiteral("P") + t.toString(QStringLiteral("HHmm")));
    auto okno = otworz();
    QTest::keyClick(okno.get(), Qt::Key_F6);
    // With nothing left today the search crosses into the next day and stops at its first slot.
    EXPECT_EQ(okno->biezaca().poczatek, QDateTime(today().addDays(1), QTime(8, 0)));
    // F6 again goes on from the cursor.
    QTest::keyClick(okno.get(), Qt::Key_F6);
    EXPECT_EQ(okno->biezaca().poczatek, QDateTime(today().addDays(1), QTime(8, 15)));

    // Move the 10:00 booking to Wednesday 08:15: F7 on it, then Enter on the free slot.
    okno->pokaz_termin(dzis(10, 0));
    QTest::keyClick(okno.get(), Qt::Key_F7);
    // przenoszona() gives a positive number while a move is under way and 0 when there is none.
    EXPECT_GT(okno->przenoszona(), 0);
    okno->pokaz_termin(QDateTime(today().addDays(1), QTime(8, 15)));
    klawisz(*okno, Qt::Key_Return);
    EXPECT_EQ(okno->przenoszona(), 0);
    EXPECT_EQ(zajete(dzis(10, 0)), 0);
    EXPECT_TRUE(
        tekst(*okno, QDateTime(today().addDays(1), QTime(8, 15))).startsWith(QStringLiteral("P1000")));
    // A move that succeeds raises no message.
    EXPECT_TRUE(boxes.shown.empty());

    // Escape gives up a move.
    okno->pokaz_termin(dzis(10, 15));
    QTest::keyClick(okno.get(), Qt::Key_F7);
    // During a move Escape ends only the move; the window has to stay open.
    klawisz(*okno, Qt::Key_Escape);
    EXPECT_EQ(okno->przenoszona(), 0);
    EXPECT_TRUE(okno->isVisible());
}

TEST_F(TerminarzOknoTest, PrzyjmijOpensTheVisitAndPastDaysShowWhoNeverCame)
{
    const int pacjent = addPatient(QStringLiteral("NOWAK"), QStringLiteral("ANNA"),
                                   QStringLiteral("90010112345"), QDate(1990, 1, 1));
    dodajRezerwacje(dzis(10, 0), QStringLiteral("NOWAK"), pacjent);
    dodajRezerwacje(QDateTime(today().addDays(-1), QTime(11, 0)), QStringLiteral("WCZORAJ"));
    const int dzwoniacy = dodajRezerwacje(dzis(10, 15), QStringLiteral("DZWONIĄCY"));
    struct Wywolanie {
        int pacjent;
        bool nowa;
    };
    std::vector<Wywolanie> wywolania;
    // Plays the visit window: it notes the call, adds a visit for the patient and returns true.
    // The booking can then be linked to that visit, which the WIZYTA_ID check below relies on.
    core::okna().wizytaPacjenta = [&](QWidget *, int id, bool nowa) {
        wywolania.push_back({id, nowa});
        addVisit(id, QStringLiteral("NOWY"));
        return true;
    };
    int wybor = 0;
    // wybor is captured by reference, so changing it later changes the next answer; 0 stands for
    // leaving the list without a choice.
    core::okna().wyborPacjenta = [&](QWidget *) { return wybor; };

    auto okno = otworz();
    // Yesterday's booking has no visit and its day is over, so it is shown as not having come.
    EXPECT_EQ(stan(*okno, QDateTime(today().addDays(-1), QTime(11, 0))), StanTerminu::Nieobecny);
    EXPECT_TRUE(
        tekst(*okno, QDateTime(today().addDays(-1), QTime(11, 0))).contains(QStringLiteral("nieobecny")));

    okno->pokaz_termin(dzis(10, 0));
    QTest::keyClick(okno.get(), Qt::Key_F5);
    ASSERT_EQ(wywolania.size(), 1u);
    EXPECT_EQ(wywolania[0].pacjent, pacjent);
    EXPECT_TRUE(wywolania[0].nowa);
    // The state follows at once in the open window, without loading it again from the test.
    EXPECT_EQ(stan(*okno, dzis(10, 0)), StanTerminu::Przyjety);
    EXPECT_GT(
        scalar(QStringLiteral("SELECT WIZYTA_ID FROM TERMINARZ WHERE PACJENT_ID = %1").arg(pacjent)).toInt(),
        0);
    // Once come, a booking is neither cancelled nor received again.
    QTest::keyClick(okno.get(), Qt::Key_F5);
    klawisz(*okno, Qt::Key_Delete);
    // Still the single call from the first F5: neither key did anything, and not even the question
    // of Delete appeared.
    EXPECT_EQ(wywolania.size(), 1u);
    EXPECT_TRUE(boxes.shown.empty());

    // A caller known by name is found in (or added to) the patient list first; no choice, no visit.
    okno->pokaz_termin(dzis(10, 15));
    QTest::keyClick(okno.get(), Qt::Key_F5);
    // wybor is still 0 here, so the count stays at 1. After a patient is added and returned by the
    // hook, the same key leads to the second call.
    EXPECT_EQ(wywolania.size(), 1u);
    wybor = addPatient(QStringLiteral("DZWONIĄCY"), QStringLiteral("PIOTR"), QStringLiteral("77777777777"),
                       QDate(1977, 3, 1));
    QTest::keyClick(okno.get(), Qt::Key_F5);
    ASSERT_EQ(wywolania.size(), 2u);
    EXPECT_EQ(wywolania[1].pacjent, wybor);
    // Receiving a caller also writes the chosen patient's key into the booking, which was made
    // without one.
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT PACJENT_ID FROM TERMINARZ WHERE ID_TERMINARZ = %1").arg(dzwoniacy))
            .toInt(),
        wybor);
    EXPECT_EQ(stan(*okno, dzis(10, 15)), StanTerminu::Przyjety);
}

TEST_F(TerminarzOknoTest, ABookingChangedAtAnotherDeskIsToldWhenMovedAndTheWeekGoesToACalendarFile)
{
    const int id = dodajRezerwacje(dzis(10, 0), QStringLiteral("NOWAK"));
    auto okno = otworz();
    okno->pokaz_termin(dzis(10, 0));
    QTest::keyClick(okno.get(), Qt::Key_F7);
    // Cancelled directly in the database while the move is under way, so the window still holds
    // the booking as it was before.
    ASSERT_TRUE(appointments::odwolaj(baza->IB_Baza, id, 1)); // the other desk cancels it
    okno->pokaz_termin(dzis(11, 0));
    klawisz(*okno, Qt::Key_Return);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(boxes.shown[0].text.startsWith(QStringLiteral("Ta wizyta została w międzyczasie zmieniona")));
    // The refused move leaves the target slot empty, and the grid now shows the cancelled 10:00
    // slot as free.
    EXPECT_EQ(zajete(dzis(11, 0)), 0);
    EXPECT_EQ(tekst(*okno, dzis(10, 0)), QStringLiteral("wolny"));

    // Three days after Tuesday is Friday, inside the week shown.
    dodajRezerwacje(QDateTime(today().addDays(3), QTime(9, 0)), QStringLiteral("PIĄTEK"));
    const QString plik = QDir(database->folder()).filePath(QStringLiteral("tydzien.ics"));
    core::FileDialogRequest zapytany;
    // The handler answers with the path instead of opening a dialog and keeps the request for
    // checking. It captures locals, so the previous one is put back right after the export.
    const auto previous = core::setFileDialogHandler([&](const core::FileDialogRequest &r) {
        zapytany = r;
        return plik;
    });
    QTest::keyClick(okno.get(), Qt::Key_F11);
    core::setFileDialogHandler(previous);
    EXPECT_EQ(zapytany.kind, core::FileDialogKind::Save);
    // back() is needed because the message about the failed move is still first in the list.
    EXPECT_EQ(boxes.shown.back().text, QStringLiteral("Export wykonany."));
    QFile f(plik);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray ics = f.readAll();
    // One event only: Friday's booking goes out and the cancelled one of 10:00 does not.
    EXPECT_EQ(ics.count("BEGIN:VEVENT"), 1);
    EXPECT_TRUE(ics.contains("SUMMARY:PIĄTEK"));
}

TEST_F(TerminarzOknoTest, BookingsMadeBeforeTheSlotLengthChangedStillHoldTheSlotsTheyOverlap)
{
    dodajRezerwacje(dzis(10, 15), QStringLiteral("STARA"));
    appointments::GodzinyPracy g = godzinyLekarza();
    g.dlugosc = 20; // 08:00, 08:20, ... 10:00, 10:20, 10:40
    appointments::zapisz_godziny(baza->IB_Baza, g);
    auto okno = otworz();
    EXPECT_TRUE(tekst(*okno, dzis(10, 15)).startsWith(QStringLiteral("STARA")));
    EXPECT_EQ(okno->biezaca().koniec, dzis(10, 30)) << "the booking keeps its own length";
    // 10:15-10:30 overlaps both 10:00-10:20 and 10:20-10:40, so both of these slots are taken
    // although neither starts at 10:15.
    for (const QDateTime &covered : {dzis(10, 0), dzis(10, 20)}) {
        ASSERT_TRUE(okno->pokaz_termin(covered));
        EXPECT_EQ(stan(*okno, okno->biezaca().poczatek), StanTerminu::Zajety)
            << covered.toString().toStdString();
    }
    // The booking ends at 10:30, so the slot starting at 10:40 is the first one clear of it.
    EXPECT_EQ(tekst(*okno, dzis(10, 40)), QStringLiteral("wolny"));
    // The booking's own row holds no slot on the other days.
    ASSERT_TRUE(okno->pokaz_termin(dzis(10, 15)));
    // Column 2 is Wednesday. The 10:15 row exists for Tuesday's booking alone and must not offer a
    // slot that is not in the 20-minute grid.
    EXPECT_FALSE(okno->komorka(okno->S_01->currentIndex().row(), 2).termin());
    // Enter on a covered slot books nothing.
    okno->pokaz_termin(dzis(10, 0));
    klawisz(*okno, Qt::Key_Return);
    // Counts every row, released ones too, so a booking written and then withdrawn would also show
    // up.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM TERMINARZ")).toInt(), 1);
}

// The local zone for one test: a rule the C library knows without a zone database (Central Europe).
class StrefaCzasu
{
public:
    // qgetenv returns an empty array for an unset variable as well as for an empty one, so a
    // separate flag records whether TZ was set. The C library takes the new zone over at tzset().
    explicit StrefaCzasu(const char *tz) : m_bylo(qgetenv("TZ")), m_byla(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", tz);
        tzset();
    }
    ~StrefaCzasu()
    {
        // A variable that was not set is removed again rather than left empty, which would be a
        // setting of its own.
        if (m_byla)
            qputenv("TZ", m_bylo);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray m_bylo;
    bool m_byla;
};

TEST_F(TerminarzOknoTest, OnTheDaysTheClocksChangeTheSlotsKeepTheirWallClockTimes)
{
    // Declared before any date is made, so that they all use this zone: one hour ahead of UTC, and
    // two from the last Sunday of March to the last Sunday of October. The old zone returns when
    // the test ends.
    const StrefaCzasu strefa("CET-1CEST,M3.5.0,M10.5.0/3");
    appointments::GodzinyPracy g = godzinyLekarza();
    g.dni[6] = {QTime(8, 0), QTime(9, 0)}; // Sunday too
    appointments::zapisz_godziny(baza->IB_Baza, g);
    // The clocks go forward on Sunday 28 March 2027 and back on Sunday 31 October 2027.
    for (const QDate niedziela : {QDate(2027, 3, 28), QDate(2027, 10, 31)}) {
        SCOPED_TRACE(niedziela.toString(Qt::ISODate).toStdString());
        // Saturday 10:00 of the same week. The date is captured by value, because the clock
        // outlives this pass of the loop.
        core::setClock([=] { return QDateTime(niedziela.addDays(-1), QTime(10, 0)); });
        const QDateTime osma(niedziela, QTime(8, 0)), kwadrans(niedziela, QTime(8, 15));
        dodajRezerwacje(kwadrans, QStringLiteral("NIEDZIELNY"));
        auto okno = otworz();
        ASSERT_EQ(okno->pierwszy_dzien(), niedziela.addDays(-6));
        ASSERT_TRUE(okno->pokaz_termin(osma));
        // Counting eight hours of elapsed time from midnight would give 09:00 in March, when an
        // hour is skipped, and 07:00 in October, when one is repeated. The slot has to read 08:00
        // on both days.
        EXPECT_EQ(okno->biezaca().poczatek, osma);
        EXPECT_EQ(okno->biezaca().koniec, kwadrans);
        EXPECT_EQ(tekst(*okno, osma), QStringLiteral("wolny"));
        EXPECT_TRUE(tekst(*okno, kwadrans).startsWith(QStringLiteral("NIEDZIELNY")));
        // Enter books the slot at the time it shows.
        ASSERT_TRUE(okno->pokaz_termin(osma));
        auto ran = wpisz(QStringLiteral("Rano"), QStringLiteral("600 100 100"));
        klawisz(*okno, Qt::Key_Return);
        EXPECT_TRUE(*ran);
        // zajete compares the stored start as text, so this proves that 08:00 was written and not
        // a time shifted by an hour.
        EXPECT_EQ(zajete(osma), 1);
    }
}

TEST_F(TerminarzOknoTest, WithoutADoctorInTheBookItSaysWhereTheHoursAreSet)
{
    appointments::GodzinyPracy g = godzinyLekarza();
    g.przyjmuje = false;
    appointments::zapisz_godziny(baza->IB_Baza, g);
    // Made directly and not through otworz(), which expects loading to succeed.
    TF_terminarz okno;
    EXPECT_FALSE(okno.zaladuj_dane());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(boxes.shown[0].text.contains(QStringLiteral("\"Terminarz\"")));
}

TEST_F(TerminarzOknoTest, TheDayViewPagesDayByDay)
{
    auto okno = otworz();
    QTest::keyClick(okno.get(), Qt::Key_F4);
    // F4 switches between week and day; the day view has a single column, which starts on the day
    // of the cursor.
    EXPECT_FALSE(okno->widok_tygodnia());
    EXPECT_EQ(okno->S_01->model()->columnCount(), 1);
    EXPECT_EQ(okno->pierwszy_dzien(), today());
    EXPECT_EQ(okno->biezaca().poczatek, dzis(9, 30)) << "the cursor stays on its slot";
    QTest::keyClick(okno.get(), Qt::Key_PageDown);
    EXPECT_EQ(okno->pierwszy_dzien(), today().addDays(1));
    QTest::keyClick(okno.get(), Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(okno->pierwszy_dzien(), today());
    QTest::keyClick(okno.get(), Qt::Key_F4);
    EXPECT_TRUE(okno->widok_tygodnia());
    QTest::keyClick(okno.get(), Qt::Key_PageUp);
    // Page Up moves by the period shown: in the week view it goes from Monday the 21st to Monday
    // the 14th, while Page Down above moved by one day.
    EXPECT_EQ(okno->pierwszy_dzien(), QDate(2026, 12, 14));
}

TEST_F(TerminarzOknoTest, TheDaysPrintoutListsTimesPatientsTelephonesAndNotesOnA4)
{
    // Built by hand because dodajRezerwacje takes neither a first name nor notes, and uses a fixed
    // telephone.
    appointments::Rezerwacja r =
        rezerwacjaNa(dzis(10, 0), QStringLiteral("Wiśniewska"), QStringLiteral("501-502-503"));
    r.imie = QStringLiteral("Zofia");
    r.uwagi = QStringLiteral("szczepienie");
    ASSERT_EQ(appointments::zarezerwuj(baza->IB_Baza, r, 1), appointments::WynikZapisu::Zapisana);
    dodajRezerwacje(QDateTime(today().addDays(1), QTime(10, 0)), QStringLiteral("JUTRZEJSZY"));
    const QString pdf = QDir(database->folder()).filePath(QStringLiteral("dzien.pdf"));
    report::PrintRequest prosba;
    // Sends the printout to a PDF file. The handler is put back before the first ASSERT on the
    // result, since a failed ASSERT leaves the test at once.
    const auto previous = report::setPrintHandler(report::printToPdfFile(pdf, &prosba));
    auto okno = otworz();
    QTest::keyClick(okno.get(), Qt::Key_F8);
    report::setPrintHandler(previous);

    PdfReader reader(pdf);
    ASSERT_TRUE(reader.isOpen());
    ASSERT_EQ(reader.pageCount(), 1);
    const QSizeF a4 = reader.pageSizeMm(0);
    EXPECT_NEAR(a4.width(), 210, 1);
    EXPECT_NEAR(a4.height(), 297, 1);
    const QString text = reader.text(0);
    // The free slots are printed as well: 08:00-08:15 and 11:45-12:00 are the first and last of
    // the day and hold no booking.
    for (const QString &s :
         {QStringLiteral("Terminarz"), QStringLiteral("Wiśniewska Zofia"), QStringLiteral("501-502-503"),
          QStringLiteral("szczepienie"), QStringLiteral("10:00-10:15"), QStringLiteral("08:00-08:15"),
          QStringLiteral("11:45-12:00"), QStringLiteral("Lekarz: ") + okno->CB_lekarz->currentText()})
        EXPECT_TRUE(text.contains(s)) << s.toStdString() << "\n" << text.toStdString();
    // Wednesday's booking is in the same week as the one on screen, so its absence shows that only
    // the one day is printed.
    EXPECT_FALSE(text.contains(QStringLiteral("JUTRZEJSZY")));
}

} // namespace
} // namespace kalvora::test
