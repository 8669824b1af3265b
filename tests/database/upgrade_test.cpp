// The upgrade run: from every version it reaches the same schema, what it records, how a failing
// step stops the run and a later run resumes at it, and the window that shows it.
#include "core/seams.h"
#include "database/aktualizacje.h"
#include "database/support/fresh_database.h"
#include "database/support/schema_text.h"
#include "database/support/sql.h"
#include "database/upgrade_run.h"
#include "database/upgrade_steps.h"
#include "platform/db/db_error.h"

#include <QProgressBar>
#include <gtest/gtest.h>

using namespace kalvora;
using testdb::exec;
using testdb::scalar;

namespace
{

// What a run told its observer.
struct Seen {
    // The -1 values mean "never told": a run with nothing to do leaves startedWith at -1, which
    // differs from the 0 reported for a database without a version record.
    int startedWith = -1;
    int count = -1;
    std::vector<int> recorded;
    std::vector<int> failed;
    std::vector<QString> messages;
    int done = 0;
    int pauses = 0;
    int pauseMs = -1;
};

// Runs the upgrade up to `target` and writes what the observer hears into `seen`. The callbacks
// add to the lists and counters without clearing them, so each run needs a Seen of its own. The
// callbacks hold references to `seen`, which is fine because the run ends before this function
// returns.
database::UpgradeResult runUpgrade(db::Connection &connection, Seen &seen,
                                   int target = database::currentSchemaVersion)
{
    database::UpgradeRun run(connection);
    run.setPauseMilliseconds(0);
    run.setTargetVersion(target);
    database::UpgradeObserver observer;
    observer.started = [&](int version, int count) {
        seen.startedWith = version;
        seen.count = count;
    };
    observer.stepRecorded = [&](int step) { seen.recorded.push_back(step); };
    observer.stepFailed = [&](int step, const QString &message, const QString &) {
        seen.failed.push_back(step);
        seen.messages.push_back(message);
    };
    observer.stepDone = [&](int) { ++seen.done; };
    // Pauses are counted and their length noted, without any waiting here; the run was given a
    // pause of 0 above.
    observer.pause = [&](int ms) {
        ++seen.pauses;
        seen.pauseMs = ms;
    };
    run.setObserver(observer);
    return run.run();
}

// Both ends are included: range(132, 134) is 132, 133, 134. When `from` is above `to` the list is
// empty.
std::vector<int> range(int from, int to)
{
    std::vector<int> steps;
    for (int s = from; s <= to; ++s)
        steps.push_back(s);
    return steps;
}

class FromEveryVersion : public ::testing::TestWithParam<int>
{
};

// Splits the upgrade into two runs at the parameter. With 140, the first run must end at 140 and
// the second must start from 140 and record 141 up to the current version. The schema is then
// compared with the kept one, so a step that relies on something left over from the same run would
// show up here.
TEST_P(FromEveryVersion, StoppingAtAVersionAndRunningAgainEndsInTheSameSchema)
{
    const int stopAt = GetParam();
    testdb::FreshDatabase database(131);
    auto connection = database.connect();

    // With the parameter 131 this run has no step to do, yet versionAfter must still be 131.
    Seen first;
    const auto partial = runUpgrade(*connection, first, stopAt);
    EXPECT_TRUE(first.failed.empty());
    EXPECT_EQ(partial.versionAfter, stopAt);

    Seen second;
    const auto full = runUpgrade(*connection, second);
    EXPECT_TRUE(second.failed.empty()) << (second.messages.empty() ? "" : second.messages[0].toStdString());
    EXPECT_EQ(second.startedWith, stopAt);
    EXPECT_EQ(second.recorded, range(stopAt + 1, database::currentSchemaVersion));
    EXPECT_EQ(full.versionAfter, database::currentSchemaVersion);

    const QString difference =
        testdb::schemaDifference(testdb::expectedSchema(), testdb::describeSchema(*connection));
    EXPECT_TRUE(difference.isEmpty()) << difference.toStdString();
}

// Range leaves out its end, so the stops are 131 to 165. A stop has to lie below the current
// version: a run with nothing left never calls `started`, and startedWith would then be -1 instead
// of the stop.
INSTANTIATE_TEST_SUITE_P(Versions, FromEveryVersion, ::testing::Range(131, 166));

TEST(UpgradeRun, RecordsEveryStepWithGrowingKeysAndTheVersionOfItsKind)
{
    testdb::FreshDatabase database(131);
    auto connection = database.connect();
    Seen seen;
    runUpgrade(*connection, seen);
    // One count, one stepDone and one pause are expected for each step after 131, so a run to 140
    // would give 9 of each.
    EXPECT_EQ(seen.count, database::currentSchemaVersion - 131);
    EXPECT_EQ(seen.done, database::currentSchemaVersion - 131);
    EXPECT_EQ(seen.pauses, database::currentSchemaVersion - 131);

    const auto rows =
        testdb::allRows(*connection, QStringLiteral("SELECT ID_WERSJA, PELNY_NUMER, NUMER_1, "
                                                    "DATA_AKTUALIZACJI FROM WERSJA ORDER BY ID_WERSJA"));
    // The delivered record and the steps from 132 on make (current - 131) + 1 rows. This is an
    // ASSERT because the checks below depend on the rows lining up with the steps.
    ASSERT_EQ(rows.size(),
              std::size_t(database::currentSchemaVersion - 130)); // the delivered record and one per step
    for (std::size_t i = 1; i < rows.size(); ++i) {
        // Row 0 is the delivered record, so row 1 belongs to step 132. Row 9 is step 140 and still
        // has "140" as PELNY_NUMER; row 10 is step 141 and has "201702", while NUMER_1 goes on
        // holding the step number.
        const int step = 131 + int(i);
        EXPECT_GT(rows[i][0].toInt(), rows[i - 1][0].toInt());
        EXPECT_EQ(rows[i][2].toInt(), step);
        EXPECT_EQ(rows[i][1].toString(), step <= 140 ? QString::number(step) : QStringLiteral("201702"));
    }
    // Records written after step 142 added the column carry the day of the upgrade.
    EXPECT_FALSE(rows.back()[3].isNull());
}

// With WERSJA empty the run starts from version 0 and writes a first record with key 1 and version
// 1. The steps are then counted from 1, so both the count and the steps done equal the current
// version.
TEST(UpgradeRun, ADatabaseWithoutARecordGetsTheFirstOneAndRunsEveryStep)
{
    testdb::FreshDatabase database(131);
    auto connection = database.connect();
    exec(*connection, QStringLiteral("DELETE FROM WERSJA"));

    Seen seen;
    const auto result = runUpgrade(*connection, seen);
    EXPECT_EQ(result.versionBefore, 0);
    EXPECT_EQ(seen.startedWith, 0);
    EXPECT_EQ(seen.count, database::currentSchemaVersion);
    EXPECT_EQ(seen.done, database::currentSchemaVersion);
    // Steps up to 131 are counted as done but not reported as recorded; the recorded ones begin at
    // 132, although the run began at 0.
    EXPECT_EQ(seen.recorded, range(132, database::currentSchemaVersion));
    EXPECT_EQ(scalar(*connection, QStringLiteral("SELECT NUMER_1 FROM WERSJA WHERE ID_WERSJA = 1")).toInt(),
              1);
    EXPECT_EQ(result.versionAfter, database::currentSchemaVersion);
}

// A database already at the current version must not be reported as started and must not gain a
// record, so the row count of WERSJA is compared before and after.
TEST(UpgradeRun, AtTheCurrentVersionNothingHappens)
{
    testdb::FreshDatabase database;
    auto connection = database.connect();
    const int before = scalar(*connection, QStringLiteral("SELECT COUNT(*) FROM WERSJA")).toInt();
    Seen seen;
    const auto result = runUpgrade(*connection, seen);
    EXPECT_FALSE(result.ranSteps);
    EXPECT_EQ(seen.startedWith, -1);
    EXPECT_EQ(seen.done, 0);
    EXPECT_EQ(scalar(*connection, QStringLiteral("SELECT COUNT(*) FROM WERSJA")).toInt(), before);
}

TEST(UpgradeRun, TheCurrentVersionIsTheRecordWithTheGreatestKey)
{
    testdb::FreshDatabase database;
    auto connection = database.connect();
    // A record with a greater version but a smaller key does not count.
    exec(*connection, QStringLiteral("INSERT INTO WERSJA (ID_WERSJA, MODUL, PELNY_NUMER, NUMER_1) "
                                     "VALUES (2, 'BAZA', 'x', 200)"));
    database::UpgradeRun run(*connection);
    EXPECT_EQ(run.currentVersion(), database::currentSchemaVersion);
    // This record has version 100 and a key 1000 further along the generator, but its MODUL is
    // 'INNY' and not 'BAZA'; it must leave the current version as it was.
    exec(*connection, QStringLiteral("INSERT INTO WERSJA (ID_WERSJA, MODUL, PELNY_NUMER, NUMER_1) "
                                     "VALUES (GEN_ID(GEN_GRUPA_KRWI, 1000), 'INNY', 'x', 100)"));
    EXPECT_EQ(run.currentVersion(), database::currentSchemaVersion);
}

TEST(UpgradeRun, AFailingStepStopsTheRunUnrecordedAndTheNextRunResumesAtIt)
{
    testdb::FreshDatabase database(131);
    auto connection = database.connect();
    Seen toStep134;
    runUpgrade(*connection, toStep134, 134);
    // Step 135 creates an index of this name itself, so having it here already makes the step fail
    // on the duplicate.
    exec(*connection, QStringLiteral("CREATE INDEX IDX_WIZYTA_R_W ON WIZYTA_ROZPOZNANIE (WIZYTA_ID)"));

    Seen seen;
    const auto result = runUpgrade(*connection, seen);
    // An ASSERT, since the next line reads messages[0] and must not be reached with an empty list.
    ASSERT_EQ(seen.failed, std::vector<int>{135});
    EXPECT_TRUE(seen.messages[0].contains(QStringLiteral("IDX_WIZYTA_R_W")))
        << seen.messages[0].toStdString();
    EXPECT_EQ(result.failedSteps, std::vector<int>{135});
    EXPECT_TRUE(seen.recorded.empty());
    EXPECT_EQ(result.versionAfter, 134);
    // stepDone is called for the failed step too, so one step counts as done although none was
    // recorded.
    EXPECT_EQ(seen.done, 1);
    // The step was rolled back as a whole: its other two indexes are not there.
    EXPECT_EQ(scalar(*connection, QStringLiteral("SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME IN "
                                                 "('IDX_WIZYTA_R_R', 'IDX_WIZYTA_R_LP')"))
                  .toInt(),
              0);

    // With the obstacle gone, the second run must take up step 135 again and not skip to 136. The
    // schema comparison at the end shows that the failed attempt left nothing behind that changes
    // the result.
    exec(*connection, QStringLiteral("DROP INDEX IDX_WIZYTA_R_W"));
    Seen again;
    const auto resumed = runUpgrade(*connection, again);
    EXPECT_TRUE(again.failed.empty());
    EXPECT_EQ(again.recorded, range(135, database::currentSchemaVersion));
    EXPECT_EQ(resumed.versionAfter, database::currentSchemaVersion);
    const QString difference =
        testdb::schemaDifference(testdb::expectedSchema(), testdb::describeSchema(*connection));
    EXPECT_TRUE(difference.isEmpty()) << difference.toStdString();
}

TEST(UpgradeRun, AFailingScriptKeepsItsCommittedPartsAndTheRerunGoesOnAfterThem)
{
    testdb::FreshDatabase database(131);
    auto connection = database.connect();
    Seen toStep158;
    runUpgrade(*connection, toStep158, 158);
    // Step 159 creates LEKI_SKLADNIKI and commits before it adds the foreign insurers; refuse those.
    exec(*connection, QStringLiteral("CREATE EXCEPTION TEST_ODMOWA 'odmowa'"));
    // Each exec commits, so the exception already exists when the trigger that raises it is
    // created. From here on an insert into SL_KASA_CHORYCH fails, while other statements of the
    // step are not affected.
    exec(*connection, QStringLiteral("CREATE TRIGGER TEST_ODMOWA_KASY FOR SL_KASA_CHORYCH BEFORE INSERT AS "
                                     "BEGIN EXCEPTION TEST_ODMOWA; END"));

    Seen seen;
    const auto result = runUpgrade(*connection, seen, 160);
    // The target is 160, but the run stops at 159: step 160 appears neither among the failed steps
    // nor among the recorded ones.
    EXPECT_EQ(seen.failed, std::vector<int>{159});
    EXPECT_TRUE(seen.recorded.empty());
    EXPECT_EQ(result.versionAfter, 158);
    EXPECT_TRUE(connection->isOpen());
    // The table made before the commit line survives the failure, although the step as a whole is
    // unrecorded and the version stays at 158.
    EXPECT_EQ(scalar(*connection, QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS "
                                                 "WHERE RDB$RELATION_NAME = 'LEKI_SKLADNIKI'"))
                  .toInt(),
              1);
    EXPECT_EQ(scalar(*connection, QStringLiteral("SELECT COUNT(*) FROM SL_KASA_CHORYCH")).toInt(), 16);
    // The work after the commit line was rolled back with the step.
    EXPECT_EQ(
        scalar(*connection, QStringLiteral("SELECT COUNT(*) FROM SL_KASA_CHORYCH WHERE KRAJOWY = 1")).toInt(),
        0);

    // Once the insurers are let in, the step goes on after the part that created LEKI_SKLADNIKI,
    // which would fail if it ran again.
    exec(*connection, QStringLiteral("DROP TRIGGER TEST_ODMOWA_KASY"));
    Seen again;
    const auto resumed = runUpgrade(*connection, again, 160);
    EXPECT_TRUE(again.failed.empty()) << (again.messages.empty() ? "" : again.messages[0].toStdString());
    EXPECT_EQ(again.recorded, (std::vector<int>{159, 160}));
    EXPECT_EQ(resumed.versionAfter, 160);
    // The 16 insurers that were there and the 29 that the step adds make 45. A part of the step
    // run twice would raise the number, and a skipped one would leave it at 16.
    EXPECT_EQ(scalar(*connection, QStringLiteral("SELECT COUNT(*) FROM SL_KASA_CHORYCH")).toInt(), 16 + 29);
    // Once the resumed run has ended, WERSJA may hold no record of a MODUL other than 'BAZA'.
    EXPECT_EQ(
        scalar(*connection, QStringLiteral("SELECT COUNT(*) FROM WERSJA WHERE MODUL <> 'BAZA'")).toInt(), 0);
}

TEST(UpgradeRun, CreatesTheMissingSearchIndexesEvenAtTheCurrentVersion)
{
    testdb::FreshDatabase database;
    auto connection = database.connect();
    exec(*connection, QStringLiteral("DROP INDEX IDX_PACJENT_NAZWISKO_IMIE"));
    exec(*connection, QStringLiteral("DROP INDEX IDX_WIZYTA_PACJENT_ID"));
    exec(*connection, QStringLiteral("DROP INDEX IDX_WIZYTA_PACJENT_WIZYTA"));
    exec(*connection, QStringLiteral("DROP INDEX IDX_WIZYTA_SKIEROWANIE_WIZYTA"));
    // An index of the practice's own on the same leading columns stands in for one of them.
    exec(*connection, QStringLiteral("CREATE INDEX MOJ_INDEKS ON WIZYTA_PACJENT (ID_PACJENT, WIZYTA_ID)"));
    const int records = scalar(*connection, QStringLiteral("SELECT COUNT(*) FROM WERSJA")).toInt();

    Seen seen;
    const auto result = runUpgrade(*connection, seen);
    // The indexes are made although no step ran, so the number of records in WERSJA must stay the
    // same.
    EXPECT_FALSE(result.ranSteps);
    EXPECT_EQ(scalar(*connection, QStringLiteral("SELECT COUNT(*) FROM WERSJA")).toInt(), records);
    EXPECT_EQ(
        scalar(*connection, QStringLiteral("SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME IN "
                                           "('IDX_PACJENT_NAZWISKO_IMIE', 'IDX_WIZYTA_PACJENT_ID', "
                                           "'IDX_WIZYTA_PACJENT_WIZYTA', 'IDX_WIZYTA_SKIEROWANIE_WIZYTA')"))
            .toInt(),
        3);
    // The engine pads the names in its system tables with blanks, so the value is trimmed before
    // it is compared.
    EXPECT_EQ(scalar(*connection, QStringLiteral("SELECT RDB$RELATION_NAME FROM RDB$INDICES "
                                                 "WHERE RDB$INDEX_NAME = 'IDX_PACJENT_NAZWISKO_IMIE'"))
                  .toString()
                  .trimmed(),
              QStringLiteral("PACJENT"));
}

TEST(UpgradeWindow, ShowsAProgressBarOfTheStepsLeftAndABoxForAFailedStep)
{
    testdb::FreshDatabase database(131);
    auto connection = database.connect();
    Seen toStep134;
    runUpgrade(*connection, toStep134, 134);
    exec(*connection, QStringLiteral("CREATE INDEX IDX_WIZYTA_R_W ON WIZYTA_ROZPOZNANIE (WIZYTA_ID)"));

    // Collects the message boxes of both windows below, so it has to be created before the first
    // of them runs. Its list is not cleared in between: one box after the first window, two after
    // the second.
    core::ScriptedMessages boxes;
    database::TF_Aktualizacje window(*connection);
    window.setPauseMilliseconds(0);
    EXPECT_EQ(window.size(), QSize(400, 77));
    EXPECT_FALSE(window.Spr_aktualizacje());
    EXPECT_TRUE(window.wasShown());
    // The bar's maximum is the number of steps left after 134, and its value ends at 1 because the
    // failed step counts as done, just as in the run without a window.
    EXPECT_EQ(window.lastMaximum(), database::currentSchemaVersion - 134);
    EXPECT_EQ(window.progressBar()->value(), 1);
    EXPECT_FALSE(window.isVisible());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(boxes.shown[0].text.contains(QStringLiteral("IDX_WIZYTA_R_W")));
    EXPECT_TRUE(boxes.shown[0].text.contains(QStringLiteral("zatrzymana na kroku 135")));

    // Still at 134: the next login tries step 135 again.
    database::TF_Aktualizacje again(*connection);
    again.setPauseMilliseconds(0);
    EXPECT_FALSE(again.Spr_aktualizacje());
    EXPECT_EQ(again.lastMaximum(), database::currentSchemaVersion - 134);
    EXPECT_EQ(boxes.shown.size(), 2u);
}

// Without WERSJA the version cannot be read. The error must reach the caller as a DbError, not as
// a message box or a false result, and it must come before the window is shown.
TEST(UpgradeWindow, ReadingTheVersionOfABrokenDatabaseEscapes)
{
    testdb::FreshDatabase database(131);
    auto connection = database.connect();
    exec(*connection, QStringLiteral("DROP TABLE WERSJA"));
    database::TF_Aktualizacje window(*connection);
    window.setPauseMilliseconds(0);
    EXPECT_THROW(window.Spr_aktualizacje(), db::DbError);
    EXPECT_FALSE(window.wasShown());
}

} // namespace

namespace
{

// Rows are put in at versions 136 and 160, and the run is carried on after each, so the later
// steps meet data and not just empty tables. The checks then follow one patient, two drugs and one
// visit drug.
TEST(UpgradeSteps, CarryTheDataOfAnOlderDatabaseAlong)
{
    testdb::FreshDatabase database(131);
    auto connection = database.connect();
    Seen toStep136;
    runUpgrade(*connection, toStep136, 136);
    exec(*connection,
         QStringLiteral("INSERT INTO PACJENT (ID_PACJENT, NAZWISKO, IMIE, UPRAWNIENIA_ID, KASA_CHORYCH, "
                        "GRUPA_KRWI_ID, UBEZPIECZENIE_ID, STAN) VALUES (1, 'żółkiewska', 'łucja', 1, 9, 1, "
                        "1, 'OK')"));
    exec(*connection,
         QStringLiteral("INSERT INTO LEKI (ID_LEK, NAZWA, REFUNDACJA, STAN) VALUES (1, 'Własny', '100%', "
                        "'OK')"));

    Seen toStep160;
    runUpgrade(*connection, toStep160, 160);
    // The name was inserted in lower case; by version 160 it must read in capitals, including the
    // Polish letters, which a conversion limited to ASCII would leave alone.
    EXPECT_EQ(scalar(*connection, QStringLiteral("SELECT NAZWISKO || ' ' || IMIE FROM PACJENT")).toString(),
              QStringLiteral("ŻÓŁKIEWSKA ŁUCJA"));
    // In SQL, joining with a null gives null, so "000" shows in one value that the three columns
    // are filled with 0 for a drug entered at version 136, before any of them was given a value.
    EXPECT_EQ(
        scalar(*connection, QStringLiteral("SELECT TYP || IMPORT_ID || ULUBIONY FROM LEKI WHERE ID_LEK = 1"))
            .toString(),
        QStringLiteral("000"));
    EXPECT_EQ(
        scalar(*connection, QStringLiteral("SELECT COUNT(*) FROM SL_KASA_CHORYCH WHERE KRAJOWY = 1")).toInt(),
        16);
    // A register entry and a visit drug of an older kind, as step 161 finds them.
    exec(*connection,
         QStringLiteral("INSERT INTO LEKI (ID_LEK, NAZWA, POSTAC, DAWKA, REFUNDACJA, STAN, TYP, KOD_EAN, "
                        "IMPORT_ID) VALUES (2, 'Rejestrowy', 'tabletki', '500 mg', '30%', 'OK', 1, "
                        "'5909990000000', 77)"));
    exec(*connection,
         QStringLiteral("INSERT INTO WIZYTA_LEKI (ID_WIZYTA, ID_LEK, NAZWA, REFUNDACJA) VALUES (1, 1, "
                        "'Własny', '100%')"));

    Seen rest;
    runUpgrade(*connection, rest);
    EXPECT_TRUE(rest.failed.empty());
    // Drug 2, with TYP 1, must have moved to LEKI_RPM with its values unchanged, and drug 1, with
    // TYP 0, must not be there.
    const auto moved =
        testdb::allRows(*connection, QStringLiteral("SELECT NAZWA, POSTAC, DAWKA, REFUNDACJA, KOD_EAN, "
                                                    "IMPORT_ID, TYP, STAN, OSOBA_ID FROM LEKI_RPM"));
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0][0].toString(), QStringLiteral("Rejestrowy"));
    EXPECT_EQ(moved[0][1].toString(), QStringLiteral("tabletki"));
    EXPECT_EQ(moved[0][2].toString(), QStringLiteral("500 mg"));
    EXPECT_EQ(moved[0][3].toString(), QStringLiteral("30%"));
    EXPECT_EQ(moved[0][4].toString(), QStringLiteral("5909990000000"));
    EXPECT_EQ(moved[0][5].toInt(), 77);
    EXPECT_EQ(moved[0][6].toInt(), 1);
    EXPECT_EQ(moved[0][7].toString(), QStringLiteral("OK"));
    // LIST joins the remaining keys with commas, so "1" means that drug 1 stayed and drug 2 was
    // taken out of LEKI; had both stayed, the text would name two keys.
    EXPECT_EQ(scalar(*connection, QStringLiteral("SELECT LIST(ID_LEK) FROM LEKI")).toString(),
              QStringLiteral("1"));
    EXPECT_EQ(scalar(*connection, QStringLiteral("SELECT TYP_LEKU FROM WIZYTA_LEKI")).toInt(), 0);
    // A null QVariant also converts to 0, so the check above would pass for an unfilled column;
    // this one tells the two apart.
    EXPECT_FALSE(scalar(*connection, QStringLiteral("SELECT TYP_LEKU FROM WIZYTA_LEKI")).isNull());
}

} // namespace
