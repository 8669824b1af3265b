// The upgrade run of the command line killed (SIGKILL) at many points of a run from version 131 on a
// database with data, then run again: it always ends at the current version with the whole schema and the
// same rows.
#include "app/program_process.h"
#include "app/upgrade_data.h"
#include "database/support/fresh_database.h"
#include "database/support/schema_text.h"
#include "database/support/sql.h"
#include "database/upgrade_run.h"
#include "database/upgrade_steps.h"

#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

using namespace kalvora;

namespace
{

// An upgrade broken off at any chosen moment must end, after one more run, just like an upgrade
// that was never disturbed. The fixture fills a database at version 131 and first upgrades a
// duplicate of it in this process, keeping the digest of its rows as the reference. killedAt then
// runs the real program and kills it at a point counted from a line it prints, and
// expectWholeAfterRerun runs it again and compares schema, rows and version records. One test
// kills once at each listed point, the other kills repeatedly on the same database.
struct KillPoint {
    int afterStep; // killed once "Krok <afterStep>: OK" is printed; 0 for the start of the run
    int delayMs;   // ... and this long after it
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// KillPoint; without it a failure would show the parameter as raw bytes.
void PrintTo(const KillPoint &p, std::ostream *os)
{
    *os << "after step " << p.afterStep << " + " << p.delayMs << " ms";
}

class InterruptedUpgrade : public ::testing::Test
{
protected:
    void SetUp() override
    {
        {
            // The inner block drops the connection before the database file is copied for the
            // reference.
            auto connection = database.connect();
            test::fillVersion131(*connection);
        }
        database.makeProgramFolder();
        reference = referenceDigest();
    }

    // The same data upgraded in one go, without interruption.
    QString referenceDigest() const
    {
        const QString copy = database.folder() + QStringLiteral("/WZORZEC.FDB");
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns one.
        EXPECT_TRUE(QFile::copy(database.path(), copy));
        db::Connection connection;
        testdb::configureConnection(connection, copy);
        connection.open();
        database::UpgradeRun run(connection);
        run.setPauseMilliseconds(0);
        run.run();
        const QString digest = test::rowsDigest(connection);
        connection.close();
        QFile::remove(copy);
        return digest;
    }

    QStringList upgradeArguments() const
    {
        return {QStringLiteral("--home"), database.folder(), QStringLiteral("--upgrade-database")};
    }

    // If the trigger line never comes, or the program ends during the delay, nothing is
    // interrupted and the result shows a normal exit.
    test::ProgramResult killedAt(const KillPoint &point)
    {
        const QString trigger = point.afterStep == 0 ? QStringLiteral("Wersja bazy:")
                                                     : QStringLiteral("Krok %1: OK").arg(point.afterStep);
        return test::watchProgram(upgradeArguments(), [&](QProcess &process, const QString &line) {
            if (line.startsWith(trigger)) {
                // Only the test sleeps; the program works on meanwhile. So {136, 2} aims 2 ms past
                // the end of step 136, at the work of step 137.
                QThread::msleep(point.delayMs);
                process.kill();
            }
        });
    }

    // The run after the interruption finishes the upgrade; the result is what a whole run gives.
    void expectWholeAfterRerun()
    {
        const test::ProgramResult rerun = test::runProgram(upgradeArguments());
        ASSERT_TRUE(rerun.finished);
        EXPECT_EQ(rerun.exitCode, 0) << rerun.out.toStdString() << rerun.err.toStdString();
        auto connection = database.connect();
        const QString difference =
            testdb::schemaDifference(testdb::expectedSchema(), testdb::describeSchema(*connection));
        EXPECT_TRUE(difference.isEmpty()) << difference.toStdString();
        const QStringList rows = test::rowsDigest(*connection).split(QLatin1Char('\n'));
        const QStringList expected = reference.split(QLatin1Char('\n'));
        // Going up to the longer list, with value(i) giving an empty string past the end of the
        // shorter one, reports missing and surplus rows too.
        for (qsizetype i = 0; i < std::max(rows.size(), expected.size()); ++i) {
            const QString got = rows.value(i), want = expected.value(i);
            if (got != want) {
                ADD_FAILURE() << "rows differ at line " << i << ":\n  got  " << got.toStdString()
                              << "\n  want " << want.toStdString();
                break;
            }
        }
        // Each version above 131 must be recorded, and DISTINCT counts a version once however many
        // rows it has. If the current version were 170, 39 would be expected.
        EXPECT_EQ(testdb::scalar(*connection, QStringLiteral("SELECT COUNT(DISTINCT NUMER_1) FROM WERSJA "
                                                             "WHERE MODUL = 'BAZA' AND NUMER_1 > 131"))
                      .toInt(),
                  database::currentSchemaVersion - 131);
        EXPECT_EQ(
            testdb::scalar(*connection, QStringLiteral("SELECT COUNT(*) FROM WERSJA WHERE MODUL <> 'BAZA'"))
                .toInt(),
            0);
    }

    testdb::FreshDatabase database{131};
    QString reference;
};

class KilledOnce : public InterruptedUpgrade, public ::testing::WithParamInterface<KillPoint>
{
};

TEST_P(KilledOnce, TheNextRunEndsWithTheWholeSchemaAndTheSameRows)
{
    const test::ProgramResult killed = killedAt(GetParam());
    // The exit status is not checked: a run that ended before its kill must still pass the same
    // comparison.
    ASSERT_TRUE(killed.finished);
    expectWholeAfterRerun();
}

// Inside the steps that commit part-way (138, 140, 142, 144, 146, 148, 156, 158, 161, 169), in the
// quadratic patient update of 137 and at the start.
INSTANTIATE_TEST_SUITE_P(Points, KilledOnce,
                         ::testing::Values(KillPoint{0, 0}, KillPoint{0, 40}, KillPoint{136, 2},
                                           KillPoint{137, 0}, KillPoint{137, 15}, KillPoint{137, 30},
                                           KillPoint{139, 5}, KillPoint{139, 20}, KillPoint{141, 10},
                                           KillPoint{143, 10}, KillPoint{145, 15}, KillPoint{147, 10},
                                           KillPoint{155, 10}, KillPoint{157, 10}, KillPoint{160, 10},
                                           KillPoint{165, 3}, KillPoint{168, 4}),
                         [](const ::testing::TestParamInfo<KillPoint> &info) {
                             // Test names must be unique and may hold only letters, digits and
                             // underscores; {137, 15} becomes step137_15ms.
                             return "step" + std::to_string(info.param.afterStep) + "_" +
                                    std::to_string(info.param.delayMs) + "ms";
                         });

TEST_F(InterruptedUpgrade, KilledAgainAndAgainItStillEndsWhole)
{
    int rounds = 0;
    // The kill comes after 25 ms, then 50, 75 and so on. The database is not reset between rounds,
    // so each run carries on from what the earlier ones left.
    for (int delay = 25;; delay += 25) {
        ASSERT_LT(++rounds, 80) << "the run never got to the end";
        const test::ProgramResult run = killedAt({0, delay});
        ASSERT_TRUE(run.finished);
        // A normal exit means that this run ended before its kill.
        if (run.status == QProcess::NormalExit) {
            EXPECT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
            break;
        }
    }
    // At least three runs must have been killed before the one that finished, otherwise the test
    // would show little about repeated interruption.
    EXPECT_GT(rounds, 3);
    expectWholeAfterRerun();
}

} // namespace
