// setup.ini, the installation's secrets, the password cipher and the staff password forms.
#include "core/hasla.h"
#include "core/program_folder.h"
#include "core/secrets.h"
#include "core/ustawienia.h"
#include "core/zapytania.h"
#include "platform/db/connection.h"
#include "platform/db/db_error.h"
#include "platform/text/ini.h"
#include "program_folder_fixture.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace kalvora::core;
using kalvora::test::ProgramFolderTest;

namespace
{

using SetupIniTest = ProgramFolderTest;

TEST_F(SetupIniTest, FirstStartWritesTheSevenKeysInOrder)
{
    ASSERT_TRUE(utworz_setup_ini());
    // The file is compared byte for byte, so key order, CR LF endings, the blank line between the
    // sections and the encrypted password bytes all count. The database name is joined straight
    // onto programFolder(), which therefore has to end with a separator.
    const QByteArray expected = "[POLACZENIE]\r\n"
                                "Serwer=localhost\r\n"
                                "Login=sysdba\r\n"
                                "Haslo=\x96\xd3\x8f\xc0\xbe\xb5\xbc\xb4\xae\r\n"
                                "Baza_DB=" +
                                programFolder().toUtf8() +
                                "BAZA_KALVORA.FDB\r\n"
                                "Lokalne=1\r\n"
                                "\r\n"
                                "[ARCHIWUM]\r\n"
                                "Automatyczna=0\r\n"
                                "Stare=30\r\n";
    EXPECT_EQ(bytesOf(QStringLiteral("setup.ini")), expected);
    // Qt reports the current user's rights next to the owner's, so the user bits are masked out
    // first. What remains must be read and write for the owner and nothing for group or others.
    EXPECT_EQ(QFile::permissions(sciezka_setup_ini()) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    // Reading back decrypts the password, and because Lokalne is 1 nazwa_bazy() is the bare path
    // without a server in front.
    const UstawieniaPolaczenia u = wczytaj_ustawienia_polaczenia();
    EXPECT_TRUE(u.lokalne);
    EXPECT_EQ(u.login, QStringLiteral("sysdba"));
    EXPECT_EQ(u.haslo, QStringLiteral("quillform"));
    EXPECT_EQ(u.nazwa_bazy(), home.filePath(QStringLiteral("BAZA_KALVORA.FDB")));
    EXPECT_FALSE(czy_kopia_automatyczna());
    EXPECT_EQ(podaj_dni_archiwum(), 30);

    // An existing file is never rewritten.
    ASSERT_TRUE(kalvora::text::writeIniBool(sciezka_setup_ini(), "ARCHIWUM", "Automatyczna", true));
    // The snapshot is taken after the edit. If the second call wrote the file again, Automatyczna
    // would return to 0 and the bytes would differ.
    const QByteArray changed = bytesOf(QStringLiteral("setup.ini"));
    ASSERT_TRUE(utworz_setup_ini());
    EXPECT_EQ(bytesOf(QStringLiteral("setup.ini")), changed);
    EXPECT_TRUE(czy_kopia_automatyczna());
}

TEST_F(SetupIniTest, ReadsServerAndMissingValues)
{
    // No setup.ini exists at this point, so both calls have to answer with their defaults.
    EXPECT_FALSE(czy_kopia_automatyczna());
    EXPECT_EQ(podaj_dni_archiwum(), 30);
    QFile f(sciezka_setup_ini());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Login is absent, Haslo is present but empty, and the ARCHIWUM section is missing altogether.
    // The first two both read as empty text, and the days fall back to 30.
    f.write("[POLACZENIE]\r\nLokalne=0\r\nSerwer=srv\r\nBaza_DB=D:\\Dane\\BAZA.FDB\r\nHaslo=\r\n");
    f.close();
    const UstawieniaPolaczenia u = wczytaj_ustawienia_polaczenia();
    // With Lokalne=0 the server and a colon go in front: "srv" and "D:\Dane\BAZA.FDB" give
    // "srv:D:\Dane\BAZA.FDB".
    EXPECT_EQ(u.nazwa_bazy(), QStringLiteral("srv:D:\\Dane\\BAZA.FDB"));
    EXPECT_EQ(u.haslo, QString());
    EXPECT_EQ(u.login, QString());
    EXPECT_EQ(podaj_dni_archiwum(), 30);
}

TEST_F(SetupIniTest, AnEmptyFileIsWrittenAfreshWhole)
{
    // What a full disk left of an earlier first start.
    QFile(sciezka_setup_ini()).open(QIODevice::WriteOnly);
    // The temporary QFile above closes at the end of its statement, leaving a file of zero bytes.
    ASSERT_TRUE(QFile::exists(sciezka_setup_ini()));
    // An empty file is treated like a missing one, although a file with content is left alone.
    // Otherwise the program would go on with a setup.ini that has no keys.
    ASSERT_TRUE(utworz_setup_ini());
    EXPECT_TRUE(bytesOf(QStringLiteral("setup.ini")).startsWith("[POLACZENIE]\r\nSerwer=localhost\r\n"));
    EXPECT_TRUE(bytesOf(QStringLiteral("setup.ini")).endsWith("Stare=30\r\n"));
    EXPECT_TRUE(wczytaj_ustawienia_polaczenia().lokalne);
}

TEST_F(SetupIniTest, ASettingsFileThatNamesNoDatabaseIsRefusedNamingTheFileAndTheKey)
{
    // The cases are a database key with no value, a file without the connection section, and a
    // remote setup without a server. The key field is the name the error message must mention.
    struct Case {
        QByteArray content;
        QString key;
    } cases[] = {
        {"[POLACZENIE]\r\nLokalne=1\r\nBaza_DB=\r\n", QStringLiteral("Baza_DB")},
        {"[ARCHIWUM]\r\nStare=30\r\n", QStringLiteral("Baza_DB")},
        {"[POLACZENIE]\r\nLokalne=0\r\nBaza_DB=/srv/BAZA.FDB\r\n", QStringLiteral("Serwer")},
    };
    for (const Case &c : cases) {
        // WriteOnly truncates, so each case replaces the content of the one before.
        QFile f(sciezka_setup_ini());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.content);
        f.close();
        kalvora::db::Connection connection;
        try {
            // The refusal has to come while the connection is being configured. Reaching the next
            // line means the settings were accepted, which is reported as a failure for that case.
            ustaw_polaczenie(connection);
            ADD_FAILURE() << "accepted " << c.content.toStdString();
        } catch (const kalvora::db::DbError &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("setup.ini"))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(c.key)) << e.message().toStdString();
        }
    }
}

TEST_F(SetupIniTest, ASettingsFileThatCannotBeReadIsNamed)
{
    ASSERT_TRUE(utworz_setup_ini());
    QFile::setPermissions(sciezka_setup_ini(), QFileDevice::WriteOwner);
    // Root reads files whatever their permission bits say, so the condition under test can't be
    // set up there and the test is skipped.
    if (QFileInfo(sciezka_setup_ini()).isReadable())
        GTEST_SKIP() << "the file stays readable to this user (root)";
    kalvora::db::Connection connection;
    EXPECT_THROW(
        {
            try {
                ustaw_polaczenie(connection);
            } catch (const kalvora::db::DbError &e) {
                // The message is checked in an inner handler and the exception is thrown on,
                // because EXPECT_THROW verifies the type but gives no access to the object.
                EXPECT_TRUE(e.message().contains(QStringLiteral("setup.ini"))) << e.message().toStdString();
                throw;
            }
        },
        kalvora::db::DbError);
}

using SecretsTest = ProgramFolderTest;

TEST_F(SecretsTest, EnvironmentThenPrivateFileThenShippedValues)
{
    // SetUp has cleared both variables and the folder is new, so neither source exists and the
    // shipped values apply.
    EXPECT_EQ(cipherKey(), QByteArray("%^&TROMBALIX)(!~"));
    EXPECT_EQ(defaultAdminPassword(), QStringLiteral("quillform"));

    ASSERT_TRUE(writeSecretsFile("0123456789abcdef", QStringLiteral("tajne-hasło")));
    const QFileDevice::Permissions perms = QFile::permissions(file(QString::fromLatin1(secretsFileName)));
    EXPECT_EQ(perms & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(cipherKey(), QByteArray("0123456789abcdef"));
    EXPECT_EQ(defaultAdminPassword(), QStringLiteral("tajne-hasło"));

    // The secrets file is still in place, so these checks show that the environment goes before
    // it.
    qputenv(cipherKeyVariable, "envkey");
    qputenv(adminPasswordVariable, "envpass");
    EXPECT_EQ(cipherKey(), QByteArray("envkey"));
    EXPECT_EQ(defaultAdminPassword(), QStringLiteral("envpass"));
    // A key with a control byte is refused, and the answer is then the shipped key. The lookup
    // does not go on to the secrets file, which still holds a usable key here.
    qputenv(cipherKeyVariable, "bad\x01key");
    EXPECT_EQ(cipherKey(), QByteArray("%^&TROMBALIX)(!~"));
    // Both variables have to go, or they would hide what the permission change below does to the
    // file's values.
    qunsetenv(cipherKeyVariable);
    qunsetenv(adminPasswordVariable);

    // A secrets file others can read is not trusted.
    ASSERT_TRUE(
        QFile::setPermissions(file(QString::fromLatin1(secretsFileName)),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
    EXPECT_EQ(cipherKey(), QByteArray("%^&TROMBALIX)(!~"));
    EXPECT_EQ(defaultAdminPassword(), QStringLiteral("quillform"));
}

TEST_F(SecretsTest, NewSetupIniUsesTheConfiguredSecrets)
{
    // The secrets have to be in place before setup.ini is made, because the default password is
    // encrypted into the file at that moment.
    ASSERT_TRUE(writeSecretsFile("AAAAAAAAAAAAAAAA", QStringLiteral("abc")));
    ASSERT_TRUE(utworz_setup_ini());
    // Each password byte is raised by the key byte at its place. With a key made of "A" (0x41),
    // "a" (0x61) becomes 0xA2, "b" 0xA3 and "c" 0xA4.
    EXPECT_EQ(kalvora::text::readIniBytes(sciezka_setup_ini(), "POLACZENIE", "Haslo"),
              QByteArray("\xa2\xa3\xa4"));
    EXPECT_EQ(wczytaj_ustawienia_polaczenia().haslo, QStringLiteral("abc"));
}

using CipherTest = ProgramFolderTest;

TEST_F(CipherTest, ShiftsCodePageBytesAndRoundTrips)
{
    // This result depends on the shipped key, which the fixture ensures by clearing the
    // environment and starting with an empty folder.
    EXPECT_EQ(szyfruj_bajty(QStringLiteral("quillform")), QByteArray("\x96\xd3\x8f\xc0\xbe\xb5\xbc\xb4\xae"));
    EXPECT_EQ(szyfruj_haslo(QString()), QString());
    EXPECT_EQ(odszyfruj_haslo(QString()), QString());
    // Longer than the key, every Polish letter, bytes that wrap past 255.
    const QString texts[] = {QStringLiteral("quillform"), QStringLiteral("Zażółć gęślą jaźń ĄĆĘŁŃÓŚŹŻ"),
                             QStringLiteral("\u0163\u02d9~~~~~~~~~~~~~~~~~~~~~~~~~~~"), QStringLiteral("a")};
    for (const QString &t : texts) {
        // The text form and the byte form are separate pairs of functions, and each has to undo
        // itself.
        EXPECT_EQ(odszyfruj_haslo(szyfruj_haslo(t)), t) << t.toStdString();
        EXPECT_EQ(odszyfruj_bajty(szyfruj_bajty(t)), t) << t.toStdString();
        // One byte comes out for each character, which holds because all the samples fit the
        // single-byte code page.
        EXPECT_EQ(szyfruj_bajty(t).size(), t.size());
    }
    // Outside the code page the text cannot come back; it becomes what the conversion gives.
    EXPECT_EQ(odszyfruj_haslo(szyfruj_haslo(QStringLiteral("€ж"))), QStringLiteral("€?"));
}

TEST(StaffPasswordTest, LegacyDigestCoversHalfThePassword)
{
    // The digest takes as many bytes as the password has characters, but each character fills two.
    // For "abcd" that is four bytes, "a", 0, "b", 0, so "abxy" gives the same digest.
    struct Case {
        QString password;
        const char *digest;
    } cases[] = {
        {QString(), "D41D8CD98F00B204E9800998ECF8427E"},
        {QStringLiteral("ab"), "4144E195F46DE78A3623DA7364D04F11"}, // 'a' and a zero byte
        {QStringLiteral("abcd"), "AA3A791E273BCE9CF4A2A7CAA9028B36"},
        {QStringLiteral("abxy"), "AA3A791E273BCE9CF4A2A7CAA9028B36"},
        {QStringLiteral("Zażółć"), "41EF9E915D3AFDA0801FCEEC19C454CA"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(skrot_md5(c.password), QLatin1String(c.digest)) << c.password.toStdString();

    const QString stored = skrot_md5(QStringLiteral("abcd"));
    EXPECT_TRUE(checkStaffPassword(stored, QStringLiteral("abcd")).matches);
    // A match against the old form also asks for a rehash, so the caller can tell which stored
    // values still need replacing.
    EXPECT_TRUE(checkStaffPassword(stored, QStringLiteral("abcd")).needsRehash);
    // Three characters give the three bytes "a", 0, "b", one fewer than for "abcd", so the digests
    // differ.
    EXPECT_FALSE(checkStaffPassword(stored, QStringLiteral("abc")).matches);
    EXPECT_FALSE(checkStaffPassword(stored.toLower(), QStringLiteral("abcd")).matches); // case-sensitive
    // An empty stored value matches nothing, not even an empty password, although skrot_md5 does
    // give a digest for empty text.
    EXPECT_FALSE(checkStaffPassword(QString(), QString()).matches);
}

TEST(StaffPasswordTest, NewPasswordsAreSaltedArgon2idThatFitTheColumn)
{
    const QString a = hashStaffPassword(QStringLiteral("abcd"));
    const QString b = hashStaffPassword(QStringLiteral("abcd"));
    EXPECT_TRUE(a.startsWith(QLatin1String("$argon2id$")));
    EXPECT_LE(a.size(), staffPasswordColumnLength);
    EXPECT_NE(a, b); // salted
    // The encoded hash has to fit the column for a long password with Polish letters too, not only
    // for a short one.
    const QString polish = hashStaffPassword(QStringLiteral("Zażółć gęślą jaźń, and a long tail of words"));
    EXPECT_LE(polish.size(), staffPasswordColumnLength);

    EXPECT_EQ(checkStaffPassword(a, QStringLiteral("abcd")).matches, true);
    EXPECT_EQ(checkStaffPassword(a, QStringLiteral("abcd")).needsRehash, false);
    // "abxy" would pass against the old digest of "abcd"; here the second half of the password
    // counts as well.
    for (const QString &wrong :
         {QStringLiteral("abxy"), QStringLiteral("ABCD"), QString(), QStringLiteral("abcde")})
        EXPECT_FALSE(checkStaffPassword(a, wrong).matches) << wrong.toStdString();
    EXPECT_TRUE(
        checkStaffPassword(polish, QStringLiteral("Zażółć gęślą jaźń, and a long tail of words")).matches);
}

} // namespace
