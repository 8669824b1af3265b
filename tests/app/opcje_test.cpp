// The command line of the program.
#include "app/opcje.h"

#include <gtest/gtest.h>

using kalvora::app::czytaj_opcje;
using kalvora::app::Hooks;
using kalvora::app::tekst_uzycia;

namespace
{

// Checks the command line reader and the usage text by their return values alone, without starting
// the program. The table built here drives both: in a synopsis a bare word is a required argument,
// brackets make it optional, and a bracketed --name is an option with a value that is known only
// after its own command. The function to run is left empty in these entries, since the tests only
// read and print them.
std::vector<Hooks::Polecenie> commands()
{
    return {
        {"--create-database", "", "create the database", {}},
        {"--upgrade-database", "", "upgrade the database", {}},
        {"--restore", "FILE", "restore a backup copy", {}},
        {"--backup", "[FILE]", "make a backup copy", {}},
        {"--audit-log", "[--pesel PESEL] [--from DATE] [--to DATE] [FILE]", "the log as CSV", {}},
    };
}

TEST(CommandLineTest, HomeFolderCommandsArgumentsAndQtOptions)
{
    // A row holds the arguments, then the expected home folder, command, error, command arguments
    // and Qt options. A Qt option keeps its value: -platform offscreen is passed on as two words,
    // -style=fusion as one. For --audit-log the options come first in the order typed and the file
    // goes last, so log.csv --to 2027-01-31 becomes --to 2027-01-31 log.csv. A misspelt option is
    // quoted in the error just as it was typed.
    struct Case {
        QStringList args;
        QString home, command, error;
        QStringList arguments, qt;
    } cases[] = {
        {{}, {}, {}, {}, {}, {}},
        {{"--home", "/srv/kalvora"}, "/srv/kalvora", {}, {}, {}, {}},
        {{"--home=/srv/k v"}, "/srv/k v", {}, {}, {}, {}},
        {{"-platform", "offscreen", "--home", "/h"}, "/h", {}, {}, {}, {"-platform", "offscreen"}},
        {{"-style=fusion", "-reverse"}, {}, {}, {}, {}, {"-style=fusion", "-reverse"}},
        {{"--home", "/h", "--create-database"}, "/h", "--create-database", {}, {}, {}},
        {{"--restore", "/k/a.fbk"}, {}, "--restore", {}, {"/k/a.fbk"}, {}},
        {{"--restore", "/k/a.fbk", "--home", "/h"}, "/h", "--restore", {}, {"/k/a.fbk"}, {}},
        {{"--backup"}, {}, "--backup", {}, {}, {}},
        {{"--backup", "b.fbk"}, {}, "--backup", {}, {"b.fbk"}, {}},
        {{"--home"}, {}, {}, "--home wymaga folderu", {}, {}},
        {{"--home="}, {}, {}, "--home wymaga folderu", {}, {}},
        {{"--upgrade-databse"}, {}, {}, "nieznana opcja --upgrade-databse", {}, {}},
        {{"-x"}, {}, {}, "nieznana opcja -x", {}, {}},
        {{"stray"}, {}, {}, "nadmiarowy argument stray", {}, {}},
        {{"--upgrade-database", "now"}, {}, {}, "nadmiarowy argument now", {}, {}},
        {{"--backup", "a", "b"}, {}, {}, "nadmiarowy argument b", {}, {}},
        {{"--restore"}, {}, {}, "--restore wymaga argumentu FILE", {}, {}},
        {{"--upgrade-database", "--create-database"},
         {},
         {},
         "tylko jedno polecenie naraz: --upgrade-database i --create-database",
         {},
         {}},
        {{"-style"}, {}, {}, "-style wymaga wartości", {}, {}},
        {{"--audit-log", "log.csv", "--to", "2027-01-31", "--pesel", "44051401458"},
         {},
         "--audit-log",
         {},
         {"--to", "2027-01-31", "--pesel", "44051401458", "log.csv"},
         {}},
        {{"--audit-log", "--from"}, {}, {}, "--from wymaga wartości", {}, {}},
        {{"--pesel", "1", "--audit-log"}, {}, {}, "nieznana opcja --pesel", {}, {}},
        {{"--backup", "--pesel", "1"}, {}, {}, "nieznana opcja --pesel", {}, {}},
        {{"--audit-log", "a.csv", "b.csv"}, {}, {}, "nadmiarowy argument b.csv", {}, {}},
    };
    for (const Case &c : cases) {
        const auto o = czytaj_opcje(c.args, commands());
        const std::string line = c.args.join(' ').toStdString();
        EXPECT_EQ(o.blad, c.error) << line;
        // For a row with an error only its text is compared; the other fields are left open, so
        // callers should look at blad before using them.
        if (!c.error.isEmpty())
            continue;
        EXPECT_EQ(o.home, c.home) << line;
        EXPECT_EQ(o.polecenie, c.command) << line;
        EXPECT_EQ(o.argumenty, c.arguments) << line;
        EXPECT_EQ(o.qt, c.qt) << line;
        EXPECT_FALSE(o.pomoc) << line;
    }
}

TEST(CommandLineTest, HelpWinsOverEverythingElse)
{
    EXPECT_TRUE(czytaj_opcje({"--help"}, commands()).pomoc);
    // Without its FILE, --restore is an error by itself, and here --help stands where FILE would
    // be. It must still be read as the request for help, with no error left beside it.
    const auto o = czytaj_opcje({"--restore", "--help"}, commands());
    EXPECT_TRUE(o.pomoc);
    EXPECT_TRUE(o.blad.isEmpty());
}

TEST(CommandLineTest, UsageListsEveryCommandWithItsSynopsis)
{
    const QString usage = tekst_uzycia(commands());
    EXPECT_TRUE(usage.startsWith(QStringLiteral("Użycie: kalvora"))) << usage.toStdString();
    // The pieces are looked for anywhere in the text, so their order and layout are free to
    // change. The last one is a description, not a synopsis, which shows that both are printed.
    for (const char *line : {"--home DIR", "--help", "--create-database", "--upgrade-database",
                             "--restore FILE", "--backup [FILE]", "restore a backup copy"})
        EXPECT_TRUE(usage.contains(line)) << line << "\n" << usage.toStdString();
}

} // namespace
