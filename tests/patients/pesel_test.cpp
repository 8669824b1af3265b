// TPesel: the check digit, the five centuries of the month code, month lengths
// with the Gregorian leap year, sex, and refusal of text that is not digits.
#include "patients/pesel.h"

#include <QDate>
#include <gtest/gtest.h>

namespace
{

struct ValidCase {
    const char *number;
    QDate date;
    int sex;
};

// Every century the month code can carry, its first and last days, month
// ends, and 29 February in the years the leap rule turns on.
const ValidCase kValid[] = {
    {"85031512344", QDate(1985, 3, 15), 0},  {"02270803624", QDate(2002, 7, 8), 0},
    {"99810122257", QDate(1899, 1, 1), 1},   {"05411233386", QDate(2105, 1, 12), 0},
    {"17620199933", QDate(2217, 2, 1), 1},   {"00222945617", QDate(2000, 2, 29), 1},
    {"70101055500", QDate(1970, 10, 10), 0}, // weighted sum ends in 0
    {"04022901231", QDate(1904, 2, 29), 1},  {"04422901233", QDate(2104, 2, 29), 1},
    {"00022801236", QDate(1900, 2, 28), 1},  {"00810101232", QDate(1800, 1, 1), 1},
    {"99923101237", QDate(1899, 12, 31), 1}, {"00210101234", QDate(2000, 1, 1), 1},
    {"04833101239", QDate(1804, 3, 31), 1},  {"04013101233", QDate(1904, 1, 31), 1},
    {"04043001239", QDate(1904, 4, 30), 1},  {"99043001235", QDate(1999, 4, 30), 1},
    {"70123101232", QDate(1970, 12, 31), 1}, {"23523101230", QDate(2123, 12, 31), 1},
    {"99723101231", QDate(2299, 12, 31), 1},
};

TEST(TPesel, ValidNumbersGiveDateAndSex)
{
    for (const ValidCase &c : kValid) {
        SCOPED_TRACE(c.number);
        TPesel pesel(QString::fromLatin1(c.number));
        ASSERT_TRUE(pesel.PeselValidator());
        EXPECT_EQ(pesel.getdate(), c.date);
        EXPECT_EQ(pesel.getBirthYear(), c.date.year());
        EXPECT_EQ(pesel.getBirthMonth(), c.date.month());
        EXPECT_EQ(pesel.getBirthDay(), c.date.day());
        EXPECT_EQ(pesel.getPlec_integer(), c.sex);
        EXPECT_EQ(pesel.getSex(), c.sex == 1 ? QStringLiteral("Mezczyzna") : QStringLiteral("Kobieta"));
    }
}

TEST(TPesel, DigitsAreStoredInReadingOrder)
{
    TPesel pesel(QStringLiteral("85031512344"));
    ASSERT_TRUE(pesel.PeselValidator());
    EXPECT_EQ(pesel.digits(), (TPesel::Digits{8, 5, 0, 3, 1, 5, 1, 2, 3, 4, 4}));
    EXPECT_EQ(pesel.text(), QStringLiteral("85031512344"));
}

// Each of these has the right check digit, so only the date rules refuse it.
TEST(TPesel, ImpossibleDatesAreInvalid)
{
    const char *const numbers[] = {
        "85001512341", "85131512347", "85931512341",                // month codes 00, 13, 93
        "85201501237", "85331501233", "85401501233", "85531501239", // 20, 33, 40, 53
        "85601501239", "85731501235", "85801501235", "85991501237", // 60, 73, 80, 99
        "00022945611",                                              // 29 February 1900
        "00422901235",                                              // 29 February 2100
        "00822901237",                                              // 29 February 1800
        "02622901235",                                              // 29 February 2202
        "00622901231",                                              // 29 February 2200
        "04223011113",                                              // 30 February 2004
        "04023001237",                                              // 30 February 1904
        "04043101236",                                              // 31 April
        "05063101235",                                              // 31 June
        "23113101237",                                              // 31 November 1923
        "85020001239",                                              // day 00
        "85013201239",                                              // day 32
    };
    for (const char *number : numbers) {
        SCOPED_TRACE(number);
        TPesel pesel(QString::fromLatin1(number));
        EXPECT_FALSE(pesel.PeselValidator());
    }
}

TEST(TPesel, EveryOtherCheckDigitIsInvalid)
{
    for (const ValidCase &c : kValid) {
        const QString valid = QString::fromLatin1(c.number);
        for (char digit = '0'; digit <= '9'; ++digit) {
            QString changed = valid;
            changed[10] = QLatin1Char(digit);
            if (changed == valid)
                continue;
            SCOPED_TRACE(changed.toStdString());
            TPesel pesel(changed);
            EXPECT_FALSE(pesel.PeselValidator());
        }
    }
}

TEST(TPesel, TheTenthDigitAloneDecidesTheSex)
{
    // The same birth date and serial, the tenth digit running 0..9.
    const char *const numbers[] = {"85031512306", "85031512313", "85031512320", "85031512337", "85031512344",
                                   "85031512351", "85031512368", "85031512375", "85031512382", "85031512399"};
    for (int d9 = 0; d9 < 10; ++d9) {
        SCOPED_TRACE(numbers[d9]);
        TPesel pesel(QString::fromLatin1(numbers[d9]));
        ASSERT_TRUE(pesel.PeselValidator());
        EXPECT_EQ(pesel.getPlec_integer(), d9 % 2);
        EXPECT_EQ(pesel.getSex(), d9 % 2 ? QStringLiteral("Mezczyzna") : QStringLiteral("Kobieta"));
    }
}

TEST(TPesel, WrongLengthIsInvalidWithoutReadingDigits)
{
    const QString texts[] = {QString(),
                             QStringLiteral("8503151234"),
                             QStringLiteral("850315123445"),
                             QStringLiteral("85031512344 "),
                             QStringLiteral("abc"),
                             QStringLiteral("8503151234x5")};
    for (const QString &text : texts) {
        SCOPED_TRACE(text.toStdString());
        TPesel pesel(text);
        EXPECT_FALSE(pesel.PeselValidator());
        EXPECT_EQ(pesel.digits(), TPesel::Digits{});
        EXPECT_EQ(pesel.text(), text);
    }
}

TEST(TPesel, NonDigitCharacterThrowsNamingTheInput)
{
    struct Case {
        QString text;
        int position;
        QString shown; // how the message names the text
    };
    const QString nul = QString(QChar(0)) + QStringLiteral("8503151234");
    const Case cases[] = {
        {QStringLiteral("8503151234x"), 11, QStringLiteral("8503151234x")},
        {QStringLiteral(" 8503151234"), 1, QStringLiteral(" 8503151234")},
        {QStringLiteral("85031-12344"), 6, QStringLiteral("85031-12344")},
        {QStringLiteral("+8503151234"), 1, QStringLiteral("+8503151234")},
        {QString::fromUtf8("850315\xEF\xBC\x91"
                           "2344"),
         7,
         QString::fromUtf8("850315\xEF\xBC\x91"
                           "2344")},
        {QString::fromUtf8("85031512\xD9\xA3"
                           "44"),
         9,
         QString::fromUtf8("85031512\xD9\xA3"
                           "44")},
        // A control character would cut the message short or vanish from it.
        {nul, 1, QStringLiteral("<U+0000>8503151234")},
        // Placeholders in the text stay text.
        {QStringLiteral("%3%3%3%3%3x"), 1, QStringLiteral("%3%3%3%3%3x")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        TPesel pesel(c.text);
        try {
            pesel.PeselValidator();
            ADD_FAILURE() << "no error for a non-digit";
        } catch (const kalvora::patients::PeselError &e) {
            EXPECT_EQ(e.input(), c.text);
            EXPECT_EQ(QString::fromUtf8(e.what()), e.message());
            EXPECT_TRUE(e.message().contains(QLatin1Char('"') + c.shown + QLatin1Char('"'))) << e.what();
            EXPECT_TRUE(e.message().endsWith(QStringLiteral("na pozycji %1 nie jest cyfrą.").arg(c.position)))
                << e.what();
        }
        // Nothing was stored from a text that was refused.
        EXPECT_EQ(pesel.digits(), TPesel::Digits{});
    }
}

TEST(TPesel, GettersAfterARefusalReadTheStoredDigits)
{
    // Month codes of no century, just outside the ranges' bounds: the month
    // and year come back raw, and there is no date to build.
    struct Outside {
        const char *number;
        int monthCode;
    };
    const Outside outsides[] = {{"85001512341", 0},  {"85131512347", 13}, {"85201501237", 20},
                                {"85331501233", 33}, {"85801501235", 80}, {"85931512341", 93}};
    for (const Outside &o : outsides) {
        SCOPED_TRACE(o.number);
        TPesel outside(QString::fromLatin1(o.number));
        EXPECT_FALSE(outside.PeselValidator());
        EXPECT_EQ(outside.getBirthMonth(), o.monthCode);
        EXPECT_EQ(outside.getBirthYear(), 85);
        EXPECT_EQ(outside.getBirthDay(), 15);
        EXPECT_THROW(outside.getdate(), kalvora::patients::PeselError);
    }

    // 29 February 1900 decodes, but is no date.
    TPesel notLeap(QStringLiteral("00022945611"));
    EXPECT_FALSE(notLeap.PeselValidator());
    EXPECT_EQ(notLeap.getBirthYear(), 1900);
    try {
        (void)notLeap.getdate();
        ADD_FAILURE() << "no error for 29 February 1900";
    } catch (const kalvora::patients::PeselError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("00022945611"))) << e.what();
    }

    // Never validated: all digits zero, month 0, no date.
    TPesel unread(QStringLiteral("85031512344"));
    EXPECT_EQ(unread.digits(), TPesel::Digits{});
    EXPECT_THROW(unread.getdate(), kalvora::patients::PeselError);
}

} // namespace
