// The desk program that tests of several desks run as processes of their own: alone on a database it
// prints its prescriptions from the default pool, each on a number of its own, attached to its drug.
#include "prescriptions/prescriptions_fixture.h"

#include <QProcess>

namespace kalvora::test
{
namespace
{

using DeskTest = PrescriptionsTest;

TEST_F(DeskTest, ADeskProcessPrintsEachPrescriptionOnANumberOfItsOwn)
{
    setNumbered(true);
    const int pula = addPool(QStringLiteral("Pula"), 1, 10);
    addDrug(QStringLiteral("Apap"));
    // The embedded engine lets one process at a time open the file: this one lets it go first.
    baza->IB_Baza.close();
    QProcess desk;
    desk.start(QStringLiteral(KALVORA_DESK_PROGRAM),
               {database->path(), QString::number(wizyta), QStringLiteral("4"), home.path()});
    ASSERT_TRUE(desk.waitForFinished(120000));
    EXPECT_EQ(desk.exitCode(), 0) << desk.readAllStandardError().toStdString();
    EXPECT_TRUE(desk.readAllStandardOutput().contains("printed 4 errors 0"));
    EXPECT_EQ(count(QStringLiteral("WIZYTA_LEKI"), QStringLiteral("RECEPTA_ID IS NOT NULL")), 4);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(DISTINCT RECEPTA_ID) FROM WIZYTA_LEKI")).toInt(), 4);
    EXPECT_EQ(count(QStringLiteral("RECEPTA"), QStringLiteral("WYSTAWIONA = 'T' AND ID_RECEPTA IN (SELECT "
                                                              "RECEPTA_ID FROM WIZYTA_LEKI)")),
              4);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT ILE FROM V_RECEPTY_PULA WHERE ID_RECEPTY_PULA = %1").arg(pula)).toInt(),
        6);
}

} // namespace
} // namespace kalvora::test
