// The cipher key of an installation: a new one (the first start in an empty program folder) makes a
// random key of its own in sekrety.ini, readable by its owner only, and setup.ini's password is
// enciphered with it; an installation that already has its settings keeps the key it has.
#include "app/program_process.h"
#include "core/hasla.h"
#include "core/program_folder.h"
#include "core/secrets.h"
#include "core/ustawienia.h"
#include "database/support/fresh_database.h"
#include "platform/text/ini.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace kalvora;

namespace
{

int modeOf(const QString &path)
{
    struct stat st {
    };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

TEST(OwnKey, ANewInstallationMakesARandomKeyOfItsOwnAndEnciphersWithIt)
{
    qunsetenv(core::cipherKeyVariable);
    QStringList keys;
    for (int run = 0; run < 2; ++run) {
        QTemporaryDir home;
        const test::ProgramResult created =
            test::runProgram({QStringLiteral("--home"), home.path(), QStringLiteral("--create-database")},
                             test::firstAdministrator());
        ASSERT_EQ(created.exitCode, 0) << created.err.toStdString();
        const QString secrets = QDir(home.path()).filePath(QStringLiteral("sekrety.ini"));
        EXPECT_EQ(modeOf(secrets), 0600);
        const auto key = text::readIniBytes(secrets, "SEKRETY", "Klucz");
        ASSERT_TRUE(key.has_value());
        EXPECT_GE(key->size(), 32);
        EXPECT_NE(*key, QByteArray(core::shippedCipherKey));
        keys << QString::fromLatin1(*key);

        // The program reads setup.ini's password back with the key: the settings are whole.
        core::setProgramFolder(home.path());
        EXPECT_EQ(core::cipherKey(), *key);
        const QByteArray stored =
            text::readIniBytes(core::sciezka_setup_ini(), "POLACZENIE", "Haslo").value_or(QByteArray());
        EXPECT_FALSE(stored.isEmpty());
        EXPECT_EQ(core::odszyfruj_bajty(stored), core::defaultAdminPassword());
        const test::ProgramResult again =
            test::runProgram({QStringLiteral("--home"), home.path(), QStringLiteral("--upgrade-database")});
        EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
        EXPECT_EQ(text::readIniBytes(secrets, "SEKRETY", "Klucz"), key) << "the key stays once made";
        core::setProgramFolder({});
    }
    EXPECT_NE(keys[0], keys[1]);
}

TEST(OwnKey, AnInstallationWithItsSettingsKeepsItsKey)
{
    qunsetenv(core::cipherKeyVariable);
    testdb::FreshDatabase database;
    database.makeProgramFolder();
    const QByteArray before =
        text::readIniBytes(core::sciezka_setup_ini(), "POLACZENIE", "Haslo").value_or(QByteArray());
    for (const char *command : {"--create-database", "--demo-data", "--upgrade-database"})
        test::runProgram({QStringLiteral("--home"), database.folder(), QLatin1String(command)},
                         test::firstAdministrator());
    EXPECT_FALSE(QFile::exists(QDir(database.folder()).filePath(QStringLiteral("sekrety.ini"))));
    EXPECT_EQ(text::readIniBytes(core::sciezka_setup_ini(), "POLACZENIE", "Haslo").value_or(QByteArray()),
              before);
}

} // namespace
