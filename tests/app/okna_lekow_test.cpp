// The prescription windows as other folders reach them through their hooks: the visit's drugs window
// opens loaded on the visit given and tells whether it was shown; "Recepty" opens the pools.
#include "administration/konfiguracja.h"
#include "app/okna.h"
#include "prescriptions/leki_wizyta.h"
#include "prescriptions/recepty_zakres.h"
#include "support/gui.h"
#include "support/schema_database.h"
#include "support/windows.h"

#include <QTest>

namespace kalvora::test
{
namespace
{

using OknaLekowTest = SchemaDatabaseTest;

TEST_F(OknaLekowTest, TheDrugsHookOpensTheDrugsWindowOfTheVisit)
{
    const int pacjent = addKowalski();
    const int wizyta = addVisit(pacjent, QStringLiteral("NOWY"));
    KeptWindows kept;
    app::zainstaluj_okna();
    ASSERT_TRUE(core::okna().lekiWizyty);
    int shownFor = 0;
    auto ran = whenModal<prescriptions::TF_leki_wizyta>([&](prescriptions::TF_leki_wizyta &okno) {
        shownFor = okno.ID_WIZYTA;
        QTest::keyClick(&okno, Qt::Key_F9);
        EXPECT_FALSE(okno.isVisible()) << "F9 closes the window";
    });
    EXPECT_TRUE(core::okna().lekiWizyty(nullptr, wizyta));
    EXPECT_TRUE(*ran);
    EXPECT_EQ(shownFor, wizyta);
}

TEST_F(OknaLekowTest, TheConfigurationsPrescriptionsButtonOpensThePoolsWindow)
{
    KeptWindows kept;
    app::zainstaluj_okna();
    administration::TF_konfiguracja konfiguracja;
    bool shown = false;
    auto ran = whenModal<prescriptions::TF_recepty_zakres>([&](prescriptions::TF_recepty_zakres &okno) {
        shown = okno.p_zakres.isOpen();
        QTest::keyClick(&okno, Qt::Key_F9);
    });
    konfiguracja.AdvSmoothButton3Click();
    EXPECT_TRUE(*ran);
    EXPECT_TRUE(shown);
}

} // namespace
} // namespace kalvora::test
