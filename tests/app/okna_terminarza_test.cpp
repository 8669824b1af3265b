// The book reaches the other folders' windows through the program's wiring: the main window's
// "Terminarz" (F4) asks for a login first and then opens the book; "Przyjmij" gets the visit window with
// a new visit started; choosing a patient gets the patient list, which hands back the chosen one.
#include "app/logowanie.h"
#include "app/mg.h"
#include "app/okna.h"
#include "appointments/terminarz.h"
#include "appointments/terminarz_baza.h"
#include "core/okna.h"
#include "patients/wizyta.h"
#include "support/gui.h"
#include "support/schema_database.h"
#include "visits/badanie.h"

#include "platform/widgets/data_grid.h"
#include "platform/widgets/smooth_button.h"

#include <QTableView>
#include <QTest>

namespace kalvora::test
{
namespace
{

// Drives the windows through the functions in core::okna() and through the main window's key. A
// callback for the expected modal window is registered with whenModal before the step that opens
// it, because that step does not come back until the window closes: the callback reads what the
// test needs and then ends the window itself. The table of functions is global, so SetUp copies it
// before zainstaluj_okna changes it and TearDown puts the copy back.
class OknaTerminarzaTest : public SchemaDatabaseTest
{
protected:
    core::Okna zapisane;
    void SetUp() override
    {
        SchemaDatabaseTest::SetUp();
        zapisane = core::okna();
        app::zainstaluj_okna();
    }
    void TearDown() override
    {
        core::okna() = zapisane;
        SchemaDatabaseTest::TearDown();
    }
};

TEST_F(OknaTerminarzaTest, PrzyjmijOpensTheVisitWindowWithANewVisitStarted)
{
    const int kowalski = addPatient(QStringLiteral("KOWALSKI"), QStringLiteral("JAN"),
                                    QStringLiteral("85031512344"), QDate(1985, 3, 15));
    // A visit from 30 days ago in state OK gives the patient a history but no open visit, so the
    // window has to start one. It is also why the last count is 2.
    addVisit(kowalski, QStringLiteral("OK"), now().addDays(-30));
    baza->ID_login = 1;
    int nowa = 0;
    auto ran = whenModal<visits::TF_badanie>([&](visits::TF_badanie &okno) {
        EXPECT_EQ(okno.pacjent(), kowalski);
        nowa = okno.otwarta_wizyta();
        QTest::keyClick(&okno, Qt::Key_F9);
    });
    EXPECT_TRUE(core::okna().wizytaPacjenta(nullptr, kowalski, true));
    EXPECT_TRUE(*ran);
    EXPECT_GT(nowa, 0);
    // Closing with F9 leaves the new visit's row in state NOWY, and otwarta_wizyta then finds the
    // same visit by the patient alone.
    EXPECT_EQ(scalar(QStringLiteral("SELECT STAN FROM WIZYTA WHERE ID_WIZYTA = %1").arg(nowa)).toString(),
              QStringLiteral("NOWY"));
    EXPECT_EQ(appointments::otwarta_wizyta(baza->IB_Baza, kowalski), nowa);

    // The same day again: the open visit is taken up, not a second one started.
    auto again = whenModal<visits::TF_badanie>([&](visits::TF_badanie &okno) {
        EXPECT_EQ(okno.otwarta_wizyta(), nowa);
        QTest::keyClick(&okno, Qt::Key_F9);
    });
    core::okna().wizytaPacjenta(nullptr, kowalski, true);
    EXPECT_TRUE(*again);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT COUNT(*) FROM WIZYTA WHERE PACJENT_ID = %1").arg(kowalski)).toInt(), 2);
}

TEST_F(OknaTerminarzaTest, ThePatientListChoosesInsteadOfOpeningAVisit)
{
    // A second patient gives the list a wrong row to return: typing NOW has to move to NOWAK
    // before Return chooses.
    addPatient(QStringLiteral("KOWALSKI"), QStringLiteral("JAN"), QStringLiteral("85031512344"),
               QDate(1985, 3, 15));
    const int nowak = addPatient(QStringLiteral("NOWAK"), QStringLiteral("ANNA"),
                                 QStringLiteral("90010112345"), QDate(1990, 1, 1));
    auto ran = whenModal<patients::TF_wizyta>([&](patients::TF_wizyta &lista) {
        EXPECT_EQ(lista.windowTitle(), QStringLiteral("Wybór pacjenta"));
        auto *siatka = named<widgets::DataGrid>(lista, "S_01");
        typeText(siatka, QStringLiteral("NOW"));
        QTest::keyClick(siatka, Qt::Key_Return);
    });
    EXPECT_EQ(core::okna().wyborPacjenta(nullptr), nowak);
    EXPECT_TRUE(*ran);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM WIZYTA")).toInt(), 0) << "no visit was opened";

    auto closed = whenModal<patients::TF_wizyta>([&](patients::TF_wizyta &lista) {
        QTest::keyClick(named<widgets::DataGrid>(lista, "S_01"), Qt::Key_F9);
    });
    // 0 stands for no choice, so a caller must test for it before using the result as a patient's
    // id.
    EXPECT_EQ(core::okna().wyborPacjenta(nullptr), 0) << "closing the list chooses nobody";
    EXPECT_TRUE(*closed);
}

TEST_F(OknaTerminarzaTest, TheMainWindowsTerminarzAsksForALoginThenOpensTheBook)
{
    appointments::GodzinyPracy g;
    g.personelId = 1;
    g.przyjmuje = true;
    // Only one entry of dni is filled, yet the book must come with 7 columns, so the count does
    // not follow the number of days with hours.
    g.dni[1] = {QTime(8, 0), QTime(12, 0)};
    appointments::zapisz_godziny(baza->IB_Baza, g);
    app::TF_MG mg;
    mg.show();
    QApplication::setActiveWindow(&mg);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&mg));
    EXPECT_EQ(mg.B_terminarz->badgeText(), QStringLiteral("F4"));

    // Rejecting the dialog leaves nobody logged in. The login fields are then set by hand, so the
    // second F4 goes straight to the book.
    auto login = whenModal<app::TF_logowanie>([](app::TF_logowanie &d) { d.reject(); });
    QTest::keyClick(&mg, Qt::Key_F4);
    EXPECT_TRUE(*login) << "not logged in: the login dialog first";

    baza->Login = QStringLiteral("ADMIN");
    baza->ID_login = 1;
    int kolumn = 0;
    auto book = whenModal<appointments::TF_terminarz>([&](appointments::TF_terminarz &okno) {
        kolumn = okno.S_01->model()->columnCount();
        QTest::keyClick(&okno, Qt::Key_F9);
    });
    // The login dialog took the activation away, and a window's shortcut works only while that
    // window is active, so the main window is activated again before the key is sent.
    QApplication::setActiveWindow(&mg);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&mg));
    QTest::keyClick(&mg, Qt::Key_F4);
    EXPECT_TRUE(*book);
    // The message after the assertion is evaluated only when it fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(boxes.shown.empty()) << boxes.shown.front().text.toStdString();
    EXPECT_EQ(kolumn, 7);
}

} // namespace
} // namespace kalvora::test
