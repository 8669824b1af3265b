// The first start: a program folder without its database gets one, and its first account can log in.
#include "app/hooks.h"
#include "app/start.h"
#include "app/subsystems.h"
#include "core/baza.h"
#include "core/ustawienia.h"
#include "database/first_start.h"
#include "platform/text/ini.h"
#include "program_folder_fixture.h"

#include <QFileInfo>
#include <gtest/gtest.h>

using namespace kalvora;

namespace
{

class FirstStartTest : public test::ProgramFolderTest
{
protected:
    database::FirstAccountPrompt previousPrompt;
    int asked = 0;
    std::optional<database::FirstAccount> account;

    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        app::hooks() = {};
        app::zainstaluj_podsystemy();
        previousPrompt = database::setFirstAccountPrompt([this](QWidget *) {
            ++asked;
            return account;
        });
    }
    void TearDown() override
    {
        database::setFirstAccountPrompt(previousPrompt);
        app::hooks() = {};
        core::Baza = nullptr;
        ProgramFolderTest::TearDown();
    }
};

TEST_F(FirstStartTest, MissingLocalDatabaseIsCreatedWithItsFirstAccount)
{
    core::TBaza baza; // writes setup.ini naming BAZA_KALVORA.FDB in the program's folder
    core::Baza = &baza;
    const QString path = core::wczytaj_ustawienia_polaczenia().baza_db;
    ASSERT_FALSE(QFileInfo::exists(path));

    account = std::nullopt; // the user cancels: nothing is made, the next start asks again
    EXPECT_FALSE(app::pierwsze_uruchomienie(nullptr));
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(QFileInfo::exists(path));

    account = database::FirstAccount{QStringLiteral("Kowalski"), QStringLiteral("Jan"), QStringLiteral("jan"),
                                     QStringLiteral("pierwsze-hasło")};
    EXPECT_TRUE(app::pierwsze_uruchomienie(nullptr));
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_TRUE(baza.autoryzacja(QStringLiteral("jan"), QStringLiteral("pierwsze-hasło")));
    EXPECT_EQ(baza.ID_login, 1);

    // Once it exists, or for a database on a server, nothing is asked.
    EXPECT_FALSE(app::pierwsze_uruchomienie(nullptr));
    ASSERT_TRUE(text::writeIniBool(core::sciezka_setup_ini(), "POLACZENIE", "Lokalne", false));
    ASSERT_TRUE(text::writeIniString(core::sciezka_setup_ini(), "POLACZENIE", "Baza_DB",
                                     file(QStringLiteral("X.FDB"))));
    EXPECT_FALSE(app::pierwsze_uruchomienie(nullptr));
    EXPECT_EQ(asked, 2);
}

} // namespace
