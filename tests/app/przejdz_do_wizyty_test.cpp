// "Przejdź do wizyty" on the main window opens the loaded patient list for a logged-in member of staff.
#include "app/hooks.h"
#include "app/mg.h"
#include "app/okna.h"
#include "patients/wizyta.h"
#include "support/gui.h"
#include "support/schema_database.h"
#include "support/windows.h"

#include "platform/widgets/data_grid.h"
#include "platform/widgets/smooth_button.h"

#include <QTest>

namespace kalvora::test
{
namespace
{

using PrzejdzDoWizytyTest = SchemaDatabaseTest;

// The main window's button must open a patient list that is already loaded. The handler for the
// list is registered before the click, because the list is modal and has to be examined and closed
// while it is up. The handler only collects what it saw, and the outcome is compared after the
// click.
TEST_F(PrzejdzDoWizytyTest, OpensTheLoadedPatientListForALoggedInUser)
{
    addKowalski();
    KeptWindows kept;
    app::zainstaluj_okna();
    baza->Login = QStringLiteral("ADMIN");
    baza->ID_login = 1;

    app::TF_MG glowne;
    glowne.show();
    QStringList listed;
    auto ran = whenModal<patients::TF_wizyta>([&](patients::TF_wizyta &lista) {
        EXPECT_EQ(lista.windowTitle(), QStringLiteral("Lista pacjentów"));
        // The guard leaves `listed` empty when the data set is closed, so the comparison at the
        // end fails.
        if (named<db::DataSet>(lista, "p_lista_pacjentow")->isOpen())
            listed << named<db::DataSet>(lista, "p_lista_pacjentow")
                          ->field(QStringLiteral("NAZWISKO"))
                          .toString();
        QTest::keyClick(named<widgets::DataGrid>(lista, "S_01"), Qt::Key_F9);
        EXPECT_FALSE(lista.isVisible()) << "F9 closes the list";
    });
    // `*ran` is read afterwards, so a list that never appeared fails the test.
    QTest::mouseClick(glowne.AdvSmoothButton6, Qt::LeftButton);
    EXPECT_TRUE(*ran);
    EXPECT_EQ(listed, QStringList({QStringLiteral("KOWALSKI")}));
}

} // namespace
} // namespace kalvora::test
