// A full disk (a file-size limit of the child process, RLIMIT_FSIZE, where nothing can be mounted) at
// the first start from the command line and during the upgrade: a clear message, no empty settings
// file or database left behind, and a normal start once there is room again.
#include "app/program_process.h"
#include "app/upgrade_data.h"
#include "database/support/fresh_database.h"
#include "database/support/schema_text.h"
#include "database/support/sql.h"
#include "database/upgrade_steps.h"
#include "platform/text/ini.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kalvora;

namespace
{

// Room for the engine's lock files (1 MB each, in their own folder) but not for a new database.
constexpr long long roomForLocksOnly = 1100 * 1024;

TEST(FullDisk, FirstStartFromTheCommandLineSaysSoAndLeavesNothingHalfMade)
{
    QTemporaryDir home;
    const QString setup = QDir(home.path()).filePath(QStringLiteral("setup.ini"));
    const QString database = QDir(home.path()).filePath(QStringLiteral("BAZA_KALVORA.FDB"));
    const QStringList create{QStringLiteral("--home"), home.path(), QStringLiteral("--create-database")};

    // No room even for setup.ini.
    test::ProgramResult noRoom = test::runProgram(create, test::firstAdministrator(), 120000, {0});
    ASSERT_TRUE(noRoom.finished);
    EXPECT_EQ(noRoom.status, QProcess::NormalExit);
    EXPECT_NE(noRoom.exitCode, 0);
    EXPECT_TRUE(noRoom.err.contains(QStringLiteral("setup.ini"))) << noRoom.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(setup));
    EXPECT_EQ(QDir(home.path()).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString(), "");

    // Room for setup.ini, not for the database.
    test::ProgramResult full =
        test::runProgram(create, test::firstAdministrator(), 120000, {roomForLocksOnly});
    ASSERT_TRUE(full.finished);
    EXPECT_EQ(full.status, QProcess::NormalExit);
    EXPECT_EQ(full.exitCode, 1) << full.out.toStdString() << full.err.toStdString();
    EXPECT_TRUE(full.err.contains(QStringLiteral("Brak miejsca na dysku"))) << full.err.toStdString();
    EXPECT_GT(QFileInfo(setup).size(), 0);
    EXPECT_FALSE(QFileInfo::exists(database));
    // The new installation has its own cipher key already.
    EXPECT_EQ(QDir(home.path()).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString(),
              "sekrety.ini setup.ini");

    // Room again: a normal first start.
    test::ProgramResult room = test::runProgram(create, test::firstAdministrator());
    EXPECT_EQ(room.exitCode, 0) << room.err.toStdString();
    ASSERT_TRUE(QFileInfo::exists(database));
    db::Connection connection;
    testdb::configureConnection(connection, database);
    connection.open();
    EXPECT_EQ(testdb::scalar(connection, QStringLiteral("SELECT NAZWA FROM PERSONEL WHERE ID_PERSONEL = 1"))
                  .toString(),
              QStringLiteral("jan"));
}

TEST(FullDisk, TheUpgradeStopsAtTheStepThatFoundNoRoomAndResumesOnceThereIs)
{
    testdb::FreshDatabase database(131);
    {
        auto connection = database.connect();
        test::fillVersion131(*connection);
    }
    database.makeProgramFolder();
    const QStringList upgrade{QStringLiteral("--home"), database.folder(),
                              QStringLiteral("--upgrade-database")};

    const long long size = QFileInfo(database.path()).size();
    test::ProgramResult full = test::runProgram(upgrade, {}, 120000, {size + 64 * 1024});
    ASSERT_TRUE(full.finished);
    EXPECT_EQ(full.status, QProcess::NormalExit);
    EXPECT_EQ(full.exitCode, 1) << full.out.toStdString() << full.err.toStdString();
    EXPECT_TRUE(full.err.contains(QStringLiteral("zatrzymana na kroku"))) << full.err.toStdString();
    EXPECT_TRUE(full.err.contains(QStringLiteral("Brak miejsca na dysku"))) << full.err.toStdString();
    EXPECT_FALSE(full.out.contains(QStringLiteral("Krok %1: OK").arg(database::currentSchemaVersion)));

    test::ProgramResult room = test::runProgram(upgrade);
    EXPECT_EQ(room.exitCode, 0) << room.out.toStdString() << room.err.toStdString();
    auto connection = database.connect();
    const QString difference =
        testdb::schemaDifference(testdb::expectedSchema(), testdb::describeSchema(*connection));
    EXPECT_TRUE(difference.isEmpty()) << difference.toStdString();
    EXPECT_EQ(testdb::scalar(*connection, QStringLiteral("SELECT COUNT(*) FROM PACJENT")).toInt(), 200);
}

} // namespace
