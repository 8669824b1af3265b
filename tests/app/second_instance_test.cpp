// A second program on a database file another program holds open through its embedded engine: the
// user reads, in Polish, that the database is open elsewhere and that several desks need the server.
#include "app/program_process.h"
#include "database/support/fresh_database.h"

#include <gtest/gtest.h>

using namespace kalvora;

namespace
{

TEST(SecondInstance, IsToldTheDatabaseIsOpenInAnotherProgramAndThatDesksNeedTheServer)
{
    testdb::FreshDatabase database;
    database.makeProgramFolder();
    auto first = database.connect(); // this process is the first program

    const test::ProgramResult second = test::runProgram(
        {QStringLiteral("--home"), database.folder(), QStringLiteral("--upgrade-database")}, {}, 60000);
    ASSERT_TRUE(second.finished);
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_TRUE(second.err.contains(QStringLiteral("jest otwarta w innym programie")))
        << second.err.toStdString();
    EXPECT_TRUE(second.err.contains(QStringLiteral("serwera bazy danych"))) << second.err.toStdString();

    first->close();
    const test::ProgramResult alone = test::runProgram(
        {QStringLiteral("--home"), database.folder(), QStringLiteral("--upgrade-database")}, {}, 60000);
    EXPECT_EQ(alone.exitCode, 0) << alone.err.toStdString();
}

} // namespace
