// The database's pieces as the program calls them, on the database named in a real setup.ini of the
// program's folder: the command-line creation and upgrade, the login of the first account afterwards,
// the upgrade after a login and the first start.
#include "core/baza.h"
#include "core/program_folder.h"
#include "core/seams.h"
#include "core/ustawienia.h"
#include "core/zapytania.h"
#include "database/aktualizacje.h"
#include "database/first_start.h"
#include "database/headless.h"
#include "database/support/fresh_database.h"
#include "database/upgrade_steps.h"
#include "platform/text/ini.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>

using namespace kalvora;

namespace
{

// Fixture that points the program at a temporary folder whose setup.ini names a local database
// file that does not exist yet. Each test creates that file in its own way and then logs in
// through core::TBaza, so both ways of creation are followed by the same login and upgrade path.
class ProgramSetup : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        previousFolder = core::programFolder();
        // Has to come before setup.ini is created, because the ini file belongs to the program
        // folder. Without it the test would write into the folder set before.
        core::setProgramFolder(folder.path());
        ASSERT_TRUE(core::utworz_setup_ini());
        ASSERT_TRUE(text::writeIniBool(core::sciezka_setup_ini(), "POLACZENIE", "Lokalne", true));
        ASSERT_TRUE(text::writeIniString(core::sciezka_setup_ini(), "POLACZENIE", "Baza_DB", databasePath()));
    }
    void TearDown() override
    {
        // The environment belongs to the whole process, so an account named by one test would
        // otherwise still be there for the next.
        for (const char *name : {"KALVORA_ADMIN_SURNAME", "KALVORA_ADMIN_FIRSTNAME", "KALVORA_ADMIN_LOGIN",
                                 "KALVORA_ADMIN_PASSWORD"})
            qunsetenv(name);
        core::setProgramFolder(previousFolder);
    }
    QString databasePath() const { return QDir(folder.path()).filePath(QStringLiteral("BAZA_KALVORA.FDB")); }

    // The command line works on a connection set up from setup.ini, as the program's own.
    template <typename Command> int onConfiguredDatabase(Command &&command)
    {
        // Both streams write into one text that is dropped on return; the command's exit code is
        // what the tests look at.
        QString text;
        QTextStream out(&text);
        QTextStream err(&text);
        // A new connection for each command, as with separate runs of the program, so the upgrade
        // must find the created file through setup.ini again.
        db::Connection connection;
        core::ustaw_polaczenie(connection);
        return command(connection, out, err);
    }

    // The first post-login task as the login runs it.
    static void upgradeAfterLogin()
    {
        // Works on the connection of core::Baza, so a test has to set that pointer and log in
        // before calling this.
        database::TF_Aktualizacje okno(core::Baza->IB_Baza);
        okno.Spr_aktualizacje();
    }

    QTemporaryDir folder;
    QString previousFolder;
};

TEST_F(ProgramSetup, CommandLineCreationThenUpgradeThenLoginWithTheFirstAccount)
{
    // These four variables describe the first account for the creation without windows. The Polish
    // letters in the password must survive until the login below.
    qputenv("KALVORA_ADMIN_SURNAME", "Zieliński");
    qputenv("KALVORA_ADMIN_FIRSTNAME", "Piotr");
    qputenv("KALVORA_ADMIN_LOGIN", "piotr");
    qputenv("KALVORA_ADMIN_PASSWORD", "Pierwsze hasło");
    ASSERT_EQ(onConfiguredDatabase(database::createDatabaseHeadless), 0);
    ASSERT_TRUE(QFileInfo::exists(databasePath()));
    // The creation alone leaves an older version; this run brings the file up to date, so the
    // upgrade after the login has nothing left to do.
    ASSERT_EQ(onConfiguredDatabase(database::runUpgradeHeadless), 0);

    core::TBaza baza;
    core::Baza = &baza;
    EXPECT_TRUE(baza.autoryzacja(QStringLiteral("piotr"), QStringLiteral("Pierwsze hasło")));
    // The account from the environment is the first row of a new database, hence key 1.
    EXPECT_EQ(baza.ID_login, 1);
    EXPECT_FALSE(baza.autoryzacja(QStringLiteral("piotr"), QStringLiteral("inne")));

    // The upgrade after a login on an up-to-date database shows nothing.
    core::ScriptedMessages boxes;
    upgradeAfterLogin();
    EXPECT_TRUE(boxes.shown.empty());
    // baza is local to the test, so the global pointer is cleared before it goes out of scope.
    core::Baza = nullptr;
}

TEST_F(ProgramSetup, TheFirstStartCreatesTheFileSetupIniNames)
{
    core::TBaza baza;
    core::Baza = &baza;
    const auto previous = database::setFirstAccountPrompt([](QWidget *) {
        return database::FirstAccount{QStringLiteral("Zielińska"), QStringLiteral("Ewa"),
                                      QStringLiteral("ewa"), QStringLiteral("haslo ewy")};
    });
    EXPECT_TRUE(database::firstStart(baza.IB_Baza));
    database::setFirstAccountPrompt(previous);
    EXPECT_TRUE(QFileInfo::exists(databasePath()));

    // The next login upgrades the new database to the current version.
    core::ScriptedMessages boxes;
    EXPECT_TRUE(baza.autoryzacja(QStringLiteral("ewa"), QStringLiteral("haslo ewy")));
    upgradeAfterLogin();
    EXPECT_TRUE(boxes.shown.empty());
    auto version =
        baza.select_baza(QStringLiteral("SELECT FIRST 1 NUMER_1 FROM WERSJA ORDER BY ID_WERSJA DESC"));
    EXPECT_EQ(version->field(QStringLiteral("NUMER_1")).toInt(), database::currentSchemaVersion);
    version.reset();
    core::Baza = nullptr;
}

} // namespace

namespace
{

TEST(TestDatabases, AProgramFolderOfItsOwnConnectsTheDataModuleToTheDatabase)
{
    const QString previous = core::programFolder();
    testdb::FreshDatabase database;
    database.makeProgramFolder();
    {
        core::TBaza baza;
        EXPECT_TRUE(baza.autoryzacja(QString::fromLatin1(testdb::testAdminLogin),
                                     QString::fromLatin1(testdb::testAdminPassword)));
        auto version =
            baza.select_baza(QStringLiteral("SELECT FIRST 1 NUMER_1 FROM WERSJA ORDER BY ID_WERSJA DESC"));
        EXPECT_EQ(version->field(QStringLiteral("NUMER_1")).toInt(), database::currentSchemaVersion);
    }
    core::setProgramFolder(previous);
}

} // namespace
