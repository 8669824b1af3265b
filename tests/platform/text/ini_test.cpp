// INI files: byte-exact reading and rewriting with the profile functions' matching rules.
#include "platform/text/ini.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kalvora::text;

namespace
{

// gtest builds a new fixture for each test, so each starts with an empty directory and a path
// where no file exists yet. dir has to stay declared above path, because the initializer of path
// calls it.
class IniFileTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("setup.ini"));

    // WriteOnly truncates, so a second put() in one test replaces the whole file. Without the Text
    // flag Qt leaves line breaks alone, which byte-exact comparisons need. The QFile closes on
    // return, before the code under test opens the path.
    void put(const QByteArray &bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Uses EXPECT_TRUE because gtest's ASSERT macros return without a value and do not compile in
    // a function that returns one.
    QByteArray bytes()
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
};

TEST_F(IniFileTest, ReadsValuesWithProfileMatchingRules)
{
    // Spaces around a key and its case do not matter, but spaces in the value stay: "  SERWER =
    // srv=1 " yields " srv=1 ". The later "Serwer=second" must lose to it, and a line may end in
    // LF alone.
    put("; comment=not a key\r\n"
        "orphan=before any section\r\n"
        "[Polaczenie]\r\n"
        "  SERWER = srv=1 \r\n"
        "Empty=\r\n"
        "lf=unix\n"
        "bare line\r\n"
        "Serwer=second\r\n"
        "[Other]\r\n"
        "Serwer=other\r\n"
        "[POLACZENIE]\r\n"
        "late=never\r\n"
        "last=no newline");
    struct Case {
        const char *section, *key;
        // nullopt means no such key, while "Empty=" gives a present but empty value; the two must
        // not be merged.
        std::optional<QByteArray> expected;
    } cases[] = {
        {"POLACZENIE", "serwer", QByteArray(" srv=1 ")}, // rest of the line after the first '='
        {" polaczenie ", "Serwer", QByteArray(" srv=1 ")},
        {"POLACZENIE", "Empty", QByteArray("")},
        {"POLACZENIE", "lf", QByteArray("unix")},
        {"Other", "SERWER", QByteArray("other")},
        {"POLACZENIE", "orphan", std::nullopt},
        {"POLACZENIE", "; comment", std::nullopt},
        {"POLACZENIE", "bare line", std::nullopt},
        {"POLACZENIE", "late", std::nullopt}, // only the first section of a name counts
        {"Missing", "Serwer", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(readIniBytes(path, c.section, c.key), c.expected) << c.section << "/" << c.key;
}

TEST_F(IniFileTest, MissingFileGivesFallbacks)
{
    EXPECT_EQ(readIniBytes(path, "A", "b"), std::nullopt);
    EXPECT_EQ(readIniString(path, "A", "b", QStringLiteral("x")), QStringLiteral("x"));
    EXPECT_EQ(readIniInt(path, "A", "b", 30), 30);
    EXPECT_FALSE(readIniBool(path, "A", "b", false));
    EXPECT_TRUE(readIniBool(path, "A", "b", true));
    // Reading must not create the file as a side effect.
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(IniFileTest, NumbersAndBooleans)
{
    // " 7 " still parses as a number despite its spaces, while "abc" and an empty value give the
    // fallback 5.
    put("[S]\r\nzero=0\r\none=1\r\nseven= 7 \r\nneg=-2\r\ntext=abc\r\nempty=\r\n");
    EXPECT_EQ(readIniInt(path, "S", "seven", 0), 7);
    EXPECT_EQ(readIniInt(path, "S", "neg", 0), -2);
    EXPECT_EQ(readIniInt(path, "S", "text", 5), 5);
    EXPECT_EQ(readIniInt(path, "S", "empty", 5), 5);
    // Each fallback is the opposite of the expected result, so a pass proves the value came from
    // the file.
    EXPECT_FALSE(readIniBool(path, "S", "zero", true));
    EXPECT_TRUE(readIniBool(path, "S", "one", false));
    EXPECT_TRUE(readIniBool(path, "S", "seven", false)); // any integer but 0 is true
    EXPECT_TRUE(readIniBool(path, "S", "neg", false));
}

TEST_F(IniFileTest, WritesANewFileInCallOrderWithCrLf)
{
    ASSERT_TRUE(writeIniString(path, "POLACZENIE", "Serwer", QStringLiteral("localhost")));
    ASSERT_TRUE(writeIniString(path, "POLACZENIE", "Login", QStringLiteral("sysdba")));
    ASSERT_TRUE(writeIniBool(path, "ARCHIWUM", "Automatyczna", false));
    ASSERT_TRUE(writeIniInt(path, "ARCHIWUM", "Stare", 30));
    // The section already exists above ARCHIWUM, so the key must land after Login and not at the
    // end of the file.
    ASSERT_TRUE(writeIniBool(path, "POLACZENIE", "Lokalne", true));
    // A blank line goes before a new section, except when it opens the file.
    EXPECT_EQ(bytes(), QByteArray("[POLACZENIE]\r\nSerwer=localhost\r\nLogin=sysdba\r\nLokalne=1\r\n"
                                  "\r\n[ARCHIWUM]\r\nAutomatyczna=0\r\nStare=30\r\n"));
}

TEST_F(IniFileTest, RewritingKeepsEveryOtherByte)
{
    // Mixed line endings, odd key case and trailing blank lines are deliberate: a writer that
    // normalised any of them would fail the comparison.
    const QByteArray original = "; Kalvora\r\n"
                                "[POLACZENIE]\n"
                                "SeRwEr = old value\r\n"
                                "\r\n"
                                "[ARCHIWUM]\r\n"
                                "Stare=30\r\n"
                                "\r\n"
                                "\r\n";
    put(original);
    // Only the text after '=' is replaced, its leading space included: "SeRwEr = old value"
    // becomes "SeRwEr =new", with the file's own spelling of the key.
    ASSERT_TRUE(writeIniBytes(path, "polaczenie", "SERWER", "new"));
    EXPECT_EQ(bytes(), QByteArray(original).replace(" old value", "new"));

    // A new key goes after the section's last key, before the blank lines that follow it.
    ASSERT_TRUE(writeIniBytes(path, "Archiwum", "Automatyczna", "1"));
    EXPECT_EQ(bytes(), QByteArray("; Kalvora\r\n[POLACZENIE]\nSeRwEr =new\r\n\r\n"
                                  "[ARCHIWUM]\r\nStare=30\r\nAutomatyczna=1\r\n\r\n\r\n"));

    // Writing the same value again changes nothing.
    const QByteArray before = bytes();
    ASSERT_TRUE(writeIniBytes(path, "ARCHIWUM", "stare", "30"));
    EXPECT_EQ(bytes(), before);
}

TEST_F(IniFileTest, AppendsToALastLineWithoutBreak)
{
    put("[A]\r\nx=1");
    // The unfinished line "x=1" must first get its CR LF, otherwise the new key would run on as
    // "x=1y=2".
    ASSERT_TRUE(writeIniBytes(path, "A", "y", "2"));
    EXPECT_EQ(bytes(), QByteArray("[A]\r\nx=1\r\ny=2\r\n"));
    put("[A]\r\nx=1");
    ASSERT_TRUE(writeIniBytes(path, "B", "y", "2"));
    EXPECT_EQ(bytes(), QByteArray("[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n"));
}

TEST_F(IniFileTest, EveryByteValueOfAValueRoundTrips)
{
    QByteArray all;
    // 0, CR and LF are left out because the writer refuses them, as a later test shows; the other
    // 253 values must come back unchanged.
    for (int b = 1; b < 256; ++b)
        if (b != '\r' && b != '\n')
            all += char(b);
    ASSERT_TRUE(writeIniBytes(path, "S", "k", all));
    EXPECT_EQ(readIniBytes(path, "S", "k"), all);

    const QString polish = QStringLiteral("Zażółć gęślą jaźń ĄĘŚ");
    ASSERT_TRUE(writeIniString(path, "S", "pl", polish));
    EXPECT_EQ(readIniString(path, "S", "pl"), polish);
    // The string functions store Windows-1250, one byte a letter: "ż" is BF and "ó" is F3.
    EXPECT_TRUE(bytes().contains("pl=Za\xbf\xf3\xb3\xe6 g\xea\x9cl\xb9 ja\x9f\xf1 \xa5\xca\x8c\r\n"));
}

TEST_F(IniFileTest, RefusesWhatCouldNotBeReadBack)
{
    put("[S]\r\nk=keep\r\n");
    // The explicit length 3 keeps the zero byte inside the value; without it the literal would end
    // after "a".
    for (QByteArray bad :
         {QByteArray("a\r\nb"), QByteArray("a\nb"), QByteArray("a\rb"), QByteArray("a\0b", 3)})
        EXPECT_FALSE(writeIniBytes(path, "S", "k", bad));
    // A blank name, a ']' in a section or a '=' in a key would make the written line parse as
    // something else.
    EXPECT_FALSE(writeIniBytes(path, "", "k", "v"));
    EXPECT_FALSE(writeIniBytes(path, "S", " ", "v"));
    EXPECT_FALSE(writeIniBytes(path, "S]", "k", "v"));
    EXPECT_FALSE(writeIniBytes(path, "S", "k=", "v"));
    // A refused write leaves the existing value as it was.
    EXPECT_EQ(bytes(), QByteArray("[S]\r\nk=keep\r\n"));
    EXPECT_FALSE(writeIniBytes(dir.filePath(QStringLiteral("no/such/dir/x.ini")), "S", "k", "v"));
}

TEST_F(IniFileTest, AFileThatCannotBeReadIsNotRewritten)
{
    put("[S]\r\nk=keep\r\nother=1\r\n");
    // Write-only permission lets the file be opened for writing but not for reading. A writer that
    // took the failed read for an empty file would wipe both existing keys.
    ASSERT_TRUE(QFile::setPermissions(path, QFile::WriteOwner));
    // A user such as root can read the file anyway, so the case cannot be set up; permissions are
    // restored before skipping.
    if (QFile f(path); f.open(QIODevice::ReadOnly)) {
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        GTEST_SKIP() << "this user reads files whatever their permissions";
    }
    EXPECT_FALSE(writeIniBytes(path, "S", "new", "v"));
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    EXPECT_EQ(bytes(), QByteArray("[S]\r\nk=keep\r\nother=1\r\n"));
}

} // namespace
