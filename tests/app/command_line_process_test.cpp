// The program's command line as a script meets it: the usage on --help, and a misspelled option or a
// stray argument refused with the usage and exit status 2 before anything else happens.
#include "app/program_process.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kalvora;

namespace
{

TEST(ProgramCommandLine, HelpPrintsTheUsageOfEveryCommand)
{
    const test::ProgramResult help = test::runProgram({QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.startsWith(QStringLiteral("Użycie: kalvora"))) << help.out.toStdString();
    for (const char *line : {"--home DIR", "--help", "--create-database", "--upgrade-database",
                             "--backup [FILE]", "--restore FILE", "--verify-backup FILE"})
        EXPECT_TRUE(help.out.contains(QLatin1String(line))) << line;
}

TEST(ProgramCommandLine, UnknownOptionsAndStrayArgumentsAreRefusedBeforeAnythingStarts)
{
    QTemporaryDir home;
    for (const QStringList &args :
         {QStringList{"--upgrade-databse"}, QStringList{"--upgrade-database", "teraz"},
          QStringList{"plik.fdb"}, QStringList{"-x"}}) {
        const test::ProgramResult run =
            test::runProgram(QStringList{"--home", home.path()} + args, {}, 30000);
        ASSERT_TRUE(run.finished) << args.join(' ').toStdString();
        EXPECT_EQ(run.exitCode, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(run.err.startsWith(QStringLiteral("kalvora: "))) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("Użycie: kalvora"))) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty());
    }
    // Nothing was set up in the folder: not even setup.ini.
    EXPECT_TRUE(QDir(home.path()).isEmpty(QDir::Files | QDir::Hidden));
}

} // namespace
