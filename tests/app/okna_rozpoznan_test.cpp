// The diagnoses in the program: "kalvora --import-icd10 FILE" imports into the database setup.ini names.
#include "app/hooks.h"
#include "app/subsystems.h"
#include "platform/widgets/data_grid.h"
#include "support/gui.h"
#include "support/windows.h"
#include "visits/diagnoses_fixture.h"

#include <QTest>

namespace kalvora::test
{
namespace
{

// Runs a console command through the hook table, in the test's own process. SetUp empties
// app::hooks() and lets zainstaluj_podsystemy fill it, command() finds an entry by its option
// text, and the test calls that entry's uruchom and counts rows in the database. The table is
// global, so TearDown empties it again before the base fixture is torn down.
class OknaRozpoznanTest : public DiagnosesTest
{
protected:
    void SetUp() override
    {
        DiagnosesTest::SetUp();
        app::hooks() = {};
        app::zainstaluj_podsystemy();
    }
    void TearDown() override
    {
        app::hooks() = {};
        DiagnosesTest::TearDown();
    }
    KeptWindows kept;

    const app::Hooks::Polecenie *command(const QString &option)
    {
        for (const auto &p : app::hooks().polecenia)
            if (p.opcja == option)
                return &p;
        return nullptr;
    }
};

TEST_F(OknaRozpoznanTest, ImportCommandWorksOnTheConfiguredDatabase)
{
    const app::Hooks::Polecenie *polecenie = command(QStringLiteral("--import-icd10"));
    ASSERT_NE(polecenie, nullptr);
    EXPECT_EQ(polecenie->argumenty, QStringLiteral("FILE"));
    EXPECT_FALSE(polecenie->opis.isEmpty());

    EXPECT_EQ(polecenie->uruchom({icd10File(QStringLiteral("probka.claml.xml"))}), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM V_ROZPOZNANIE WHERE IMPORT = 1")).toInt(), 7);
    // The second file returns 1 and an empty argument list 2; the count of 7 below shows that
    // neither run added or removed a diagnosis.
    EXPECT_EQ(polecenie->uruchom({icd10File(QStringLiteral("uciety.claml.xml"))}), 1);
    EXPECT_EQ(polecenie->uruchom({}), 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ROZPOZNANIE")).toInt(), 7);
}

} // namespace
} // namespace kalvora::test
