// The diagnoses in the program: the visit window's F2 hook opens the diagnoses of the visit it names,
// and "kalvora --import-icd10 FILE" imports into the database setup.ini names.
#include "app/hooks.h"
#include "app/subsystems.h"
#include "platform/widgets/data_grid.h"
#include "support/gui.h"
#include "visits/diagnoses_fixture.h"
#include "visits/edytory_wizyty.h"
#include "visits/rozpoznanie_wizyta.h"

#include <QTest>

namespace kalvora::test
{
namespace
{

// Runs each test against the diagnoses fixture with the hooks and visit-window editors installed
// the way the program installs them. SetUp empties both global tables before
// app::zainstaluj_podsystemy fills them, and TearDown empties them again before the base fixture
// is torn down. One test then opens the window through the installed editor, the other finds a
// command by its option and calls it directly.
class OknaRozpoznanTest : public DiagnosesTest
{
protected:
    void SetUp() override
    {
        DiagnosesTest::SetUp();
        app::hooks() = {};
        visits::edytory_wizyty() = {};
        app::zainstaluj_podsystemy();
    }
    void TearDown() override
    {
        app::hooks() = {};
        visits::edytory_wizyty() = {};
        DiagnosesTest::TearDown();
    }

    // Returns a pointer into the global hook table, so it is good only while polecenia stays
    // unchanged; null when no entry has this option.
    const app::Hooks::Polecenie *command(const QString &option)
    {
        for (const auto &p : app::hooks().polecenia)
            if (p.opcja == option)
                return &p;
        return nullptr;
    }
};

TEST_F(OknaRozpoznanTest, F2OfTheVisitWindowOpensTheVisitsDiagnoses)
{
    addDiagnosis(addEntry(QStringLiteral("I10"), QStringLiteral("Samoistne nadciśnienie")));
    ASSERT_TRUE(visits::edytory_wizyty().rozpoznanie);
    QStringList shown;
    // Registered before the editor is called, since the checks and the closing F9 have to happen
    // while the window is up.
    auto ran = whenModal<visits::TF_rozpoznanie_wizyta>([&](visits::TF_rozpoznanie_wizyta &okno) {
        EXPECT_EQ(okno.ID_WIZYTA, wizyta);
        shown << okno.p_rozpoznanie.field(QStringLiteral("KOD")).toString();
        QTest::keyClick(okno.S_05, Qt::Key_F9);
        EXPECT_FALSE(okno.isVisible()) << "F9 closes the window";
    });
    visits::edytory_wizyty().rozpoznanie(nullptr, wizyta);
    EXPECT_TRUE(*ran);
    EXPECT_EQ(shown, QStringList{QStringLiteral("I10")});
}

TEST_F(OknaRozpoznanTest, ImportCommandWorksOnTheConfiguredDatabase)
{
    const app::Hooks::Polecenie *polecenie = command(QStringLiteral("--import-icd10"));
    ASSERT_NE(polecenie, nullptr);
    EXPECT_EQ(polecenie->argumenty, QStringLiteral("FILE"));
    EXPECT_FALSE(polecenie->opis.isEmpty());

    EXPECT_EQ(polecenie->uruchom({icd10File(QStringLiteral("probka.claml.xml"))}), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM V_ROZPOZNANIE WHERE IMPORT = 1")).toInt(), 7);
    // A refused file returns 1 and a missing argument 2. The closing count has no IMPORT filter,
    // so 7 there means that neither failed call left a row of any kind in the table.
    EXPECT_EQ(polecenie->uruchom({icd10File(QStringLiteral("uciety.claml.xml"))}), 1);
    EXPECT_EQ(polecenie->uruchom({}), 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ROZPOZNANIE")).toInt(), 7);
}

} // namespace
} // namespace kalvora::test
