// The program's command line as a script meets it: the usage on --help, the version on --version, a
// misspelled option or a stray argument refused with the usage and exit status 2 before anything else
// happens, and the manual page that describes every option the usage names.
#include "app/program_process.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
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

TEST(ProgramCommandLine, VersionPrintsTheVersionThePackageCarries)
{
    const test::ProgramResult run = test::runProgram({QStringLiteral("--version")});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, QStringLiteral("kalvora " KALVORA_VERSION "\n"));
}

TEST(ProgramCommandLine, TheManualPageDescribesEveryOptionOfTheUsage)
{
    QFile page(QStringLiteral(KALVORA_SOURCE_DIR "/packaging/kalvora.1"));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly)) << page.fileName().toStdString();
    const QString manual = QString::fromUtf8(page.readAll());
    const test::ProgramResult help = test::runProgram({QStringLiteral("--help")});
    QSet<QString> options;
    for (const auto &match : QRegularExpression(QStringLiteral("--[a-z0-9-]+")).globalMatch(help.out))
        options.insert(match.captured());
    EXPECT_GE(options.size(), 12);
    for (const QString &option : options) {
        // The page writes each hyphen as the escape troff prints as a hyphen-minus.
        QString escaped = option;
        escaped.replace(QLatin1Char('-'), QStringLiteral("\\-"));
        EXPECT_TRUE(manual.contains(QStringLiteral(".B ") + escaped) ||
                    manual.contains(QStringLiteral(".BI ") + escaped) ||
                    manual.contains(QStringLiteral(".BR ") + escaped))
            << option.toStdString() << " is not described in packaging/kalvora.1";
    }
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
