// The command line of the program.
#include "app/opcje.h"

#include <gtest/gtest.h>

using kalvora::app::czytaj_opcje;

namespace
{

TEST(CommandLineTest, HomeFolderCommandsAndQtOptions)
{
    const QStringList commands{QStringLiteral("--create-database"), QStringLiteral("--upgrade-database")};
    struct Case {
        QStringList args;
        QString home, command, error;
        QStringList rest;
    } cases[] = {
        {{}, {}, {}, {}, {}},
        {{"--home", "/srv/kalvora"}, "/srv/kalvora", {}, {}, {}},
        {{"--home=/srv/k v"}, "/srv/k v", {}, {}, {}},
        {{"-platform", "offscreen", "--home", "/h"}, "/h", {}, {}, {"-platform", "offscreen"}},
        {{"--home", "/h", "--create-database"}, "/h", "--create-database", {}, {}},
        {{"--upgrade-database", "--create-database"}, {}, "--upgrade-database", {}, {"--create-database"}},
        {{"--home"}, {}, {}, "--home needs a folder", {}},
        {{"--home="}, {}, {}, "--home needs a folder", {}},
        {{"--drop-everything"}, {}, {}, {}, {"--drop-everything"}},
    };
    for (const Case &c : cases) {
        const auto o = czytaj_opcje(c.args, commands);
        EXPECT_EQ(o.home, c.home) << c.args.join(' ').toStdString();
        EXPECT_EQ(o.polecenie, c.command) << c.args.join(' ').toStdString();
        EXPECT_EQ(o.blad, c.error) << c.args.join(' ').toStdString();
        if (c.error.isEmpty()) {
            EXPECT_EQ(o.reszta, c.rest) << c.args.join(' ').toStdString();
        }
    }
}

} // namespace
