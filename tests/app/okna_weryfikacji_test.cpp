// The insurance check in the program: once the subsystems are installed, the visit window's button
// runs the eWUŚ check of the viewed visit under its waiting dialog.
#include "app/hooks.h"
#include "app/subsystems.h"
#include "insurance/weryfikacja_wizyty.h"
#include "support/gui.h"
#include "support/windows.h"
#include "visits_fixture.h"

#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace kalvora::test
{
namespace
{

class OknaWeryfikacjiTest : public VisitWindowTest
{
protected:
    void SetUp() override
    {
        VisitWindowTest::SetUp();
        app::hooks() = {};
        core::okna() = {};
        app::zainstaluj_podsystemy();
    }
    void TearDown() override
    {
        app::hooks() = {};
        VisitWindowTest::TearDown();
    }

private:
    KeptWindows kept;
};

TEST_F(OknaWeryfikacjiTest, TheButtonRunsTheEwusCheckOfTheVisit)
{
    addVisit(kowalski, QStringLiteral("NOWY"), now());
    auto okno = openWindow(kowalski);
    QTest::mouseClick(named<QToolButton>(*okno, "SpeedButton1"), Qt::LeftButton);
    insurance::TWeryfikacjaWizyty *check = insurance::TWeryfikacjaWizyty::okna(*okno);
    ASSERT_NE(check, nullptr);
    ASSERT_TRUE(check->JvThreadAnimateDialog1);
    EXPECT_EQ(check->JvThreadAnimateDialog1->windowTitle(), QStringLiteral("Ewuś - weryfikacja"));
    // Cancelled before the worker begins: nothing goes to the network.
    QTest::mouseClick(check->anuluj, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !check->trwa(); }, 10000));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM WIZYTA_EWUS")).toInt(), 0);
}

} // namespace
} // namespace kalvora::test
