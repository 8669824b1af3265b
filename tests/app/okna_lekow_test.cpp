// The prescription windows as other folders reach them through their hooks: the visit's drugs window
// opens loaded on the visit given and tells whether it was shown; "Recepty" opens the pools.
#include "administration/konfiguracja.h"
#include "app/okna_lekow.h"
#include "app/okna_recept.h"
#include "prescriptions/leki_wizyta.h"
#include "prescriptions/recepty_zakres.h"
#include "support/gui.h"
#include "support/schema_database.h"
#include "visits/edytory_wizyty.h"

#include <QTest>

namespace kalvora::test
{
namespace
{

using OknaLekowTest = SchemaDatabaseTest;

// Each test connects a hook, triggers it the way another folder would, and inspects the modal
// window that appears from a callback registered beforehand. The callback also closes the window
// with F9, since the triggering call returns only then. The hooks are shared by the whole process,
// so each test restores or clears its own at the end.
TEST_F(OknaLekowTest, TheDrugsHookOpensTheDrugsWindowOfTheVisit)
{
    const int pacjent = addPatient(QStringLiteral("KOWALSKI"), QStringLiteral("JAN"),
                                   QStringLiteral("85031512344"), QDate(1985, 3, 15));
    const int wizyta = addVisit(pacjent, QStringLiteral("NOWY"));
    const auto previous = visits::edytory_wizyty().leki;
    app::podlacz_okno_lekow();
    ASSERT_TRUE(visits::edytory_wizyty().leki);
    // Starts at 0, so a callback that never ran cannot match the visit's number.
    int shownFor = 0;
    auto ran = whenModal<prescriptions::TF_leki_wizyta>([&](prescriptions::TF_leki_wizyta &okno) {
        shownFor = okno.ID_WIZYTA;
        QTest::keyClick(&okno, Qt::Key_F9);
        EXPECT_FALSE(okno.isVisible()) << "F9 closes the window";
    });
    EXPECT_TRUE(visits::edytory_wizyty().leki(nullptr, wizyta));
    EXPECT_TRUE(*ran);
    EXPECT_EQ(shownFor, wizyta);
    visits::edytory_wizyty().leki = previous;
}

TEST_F(OknaLekowTest, TheConfigurationsPrescriptionsButtonOpensThePoolsWindow)
{
    app::podlacz_pule_recept();
    administration::TF_konfiguracja konfiguracja;
    bool shown = false;
    auto ran = whenModal<prescriptions::TF_recepty_zakres>([&](prescriptions::TF_recepty_zakres &okno) {
        // An open query shows that the pools were loaded, not just that the window appeared.
        shown = okno.p_zakres.isOpen();
        QTest::keyClick(&okno, Qt::Key_F9);
    });
    // The click handler is called directly, so the configuration window need not be shown.
    konfiguracja.AdvSmoothButton3Click();
    EXPECT_TRUE(*ran);
    EXPECT_TRUE(shown);
    administration::TF_konfiguracja::ustaw_okno_pul({});
}

} // namespace
} // namespace kalvora::test
