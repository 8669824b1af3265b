// The window and the command-line jobs on one local database at the same time: a nightly copy and the
// check of a copy while another program holds the database open, both programs' rows in the copy, and
// the holder still working on a whole database afterwards.
#include "app/database_holder.h"
#include "app/program_process.h"
#include "database/support/fresh_database.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace kalvora;

namespace
{

TEST(LocalHolder, KeepsTheDatabaseOpen)
{
    test::DatabaseHolder::runInChild();
}

constexpr const char *holderCase = "LocalHolder.KeepsTheDatabaseOpen";

QStringList copiesIn(const QString &folder)
{
    return QDir(QDir(folder).filePath(QStringLiteral("KOPIE")))
        .entryList({QStringLiteral("*.fdb")}, QDir::Files);
}

TEST(LocalProcesses, BackupAndItsCheckRunWhileAnotherProgramHoldsTheDatabaseOpen)
{
    testdb::FreshDatabase database;
    database.makeProgramFolder();
    test::DatabaseHolder holder(database.folder(), QString::fromLatin1(holderCase));
    ASSERT_TRUE(holder.ready()) << holder.output().toStdString();
    ASSERT_TRUE(holder.addPatient(QStringLiteral("PRZED_KOPIA")));

    const QStringList home{QStringLiteral("--home"), database.folder()};
    const test::ProgramResult backup = test::runProgram(home + QStringList{QStringLiteral("--backup")});
    ASSERT_TRUE(backup.finished);
    EXPECT_EQ(backup.status, QProcess::NormalExit);
    ASSERT_EQ(backup.exitCode, 0) << backup.out.toStdString() << backup.err.toStdString();
    EXPECT_TRUE(backup.out.contains(QStringLiteral("OK - KOPIA WYKONANA POMYŚLNIE")))
        << backup.out.toStdString();
    const QStringList copies = copiesIn(database.folder());
    ASSERT_EQ(copies.size(), 1) << copies.join(' ').toStdString();

    // Written by the holder while the copy was made and after: the database file stays whole for both.
    ASSERT_TRUE(holder.addPatient(QStringLiteral("PO_KOPII")));
    const QString copy = QDir(database.folder()).filePath(QStringLiteral("KOPIE/") + copies[0]);
    const test::ProgramResult check =
        test::runProgram(home + QStringList{QStringLiteral("--verify-backup"), copy});
    ASSERT_TRUE(check.finished);
    EXPECT_EQ(check.status, QProcess::NormalExit);
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString() << check.err.toStdString();
    EXPECT_TRUE(check.out.contains(QStringLiteral("PACJENT: 1\n")))
        << "the holder's committed row is in the copy\n"
        << check.out.toStdString();
    EXPECT_TRUE(check.out.contains(QStringLiteral("Kopia jest prawidłowa."))) << check.out.toStdString();

    EXPECT_EQ(holder.patients(), 2) << holder.output().toStdString();
    ASSERT_TRUE(holder.finish()) << holder.output().toStdString();
    // Both programs used the one lock folder of the program's folder.
    EXPECT_TRUE(QFileInfo(QDir(database.folder()).filePath(QStringLiteral("FIREBIRD/lock"))).isDir());
}

} // namespace
