// The patient list's "Wizyta" (F5) opens the visit window of the chosen patient, shown even for a
// patient without visits, and the list is back when it closes.
#include "app/okna.h"
#include "patients/wizyta.h"
#include "support/gui.h"
#include "support/schema_database.h"
#include "support/windows.h"
#include "visits/badanie.h"

#include "platform/widgets/data_grid.h"

#include <QGroupBox>
#include <QTest>

namespace kalvora::test
{
namespace
{

using OknaWizytyTest = SchemaDatabaseTest;

TEST_F(OknaWizytyTest, WizytaOpensTheVisitWindowOfTheChosenPatient)
{
    const int kowalski = addKowalski();
    baza->ID_login = 1;
    KeptWindows kept;
    app::zainstaluj_okna();

    patients::TF_wizyta lista;
    ASSERT_TRUE(lista.zaladuj_dane(0));
    lista.show();
    QApplication::setActiveWindow(&lista);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&lista));
    int pacjent = 0;
    bool offered = false;
    auto ran = whenModal<visits::TF_badanie>([&](visits::TF_badanie &okno) {
        pacjent = okno.pacjent();
        offered = !named<QGroupBox>(okno, "G_wizyty")->isHidden();
        EXPECT_EQ(okno.windowTitle(), QStringLiteral("Wizyta"));
        QTest::keyClick(&okno, Qt::Key_F9);
        EXPECT_FALSE(okno.isVisible()) << "F9 closes the window";
    });
    QTest::keyClick(named<widgets::DataGrid>(lista, "S_01"), Qt::Key_F5);
    EXPECT_TRUE(*ran);
    EXPECT_EQ(pacjent, kowalski);
    EXPECT_TRUE(offered) << "a patient without visits is offered a new one";
    EXPECT_TRUE(lista.isVisible());
}

} // namespace
} // namespace kalvora::test
