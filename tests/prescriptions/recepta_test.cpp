// TRecepta: the check digit (weights 7, 9, 1, 3, the remainder itself), the
// validation of the 22nd character, and the expansion of a bounded range.
#include "prescriptions/recepta.h"

#include <gtest/gtest.h>
#include <random>

using kalvora::prescriptions::PrescriptionNumberError;

namespace
{

TEST(TRecepta, CheckDigitIsTheWeightedSumModuloTen)
{
    struct Case {
        const char *input;
        const char *digit;
    };
    const Case cases[] = {
        {"", ""},
        {"0", "0"},
        {"1", "7"},
        {"3", "1"},  // 21: the remainder, not ten minus it
        {"19", "8"}, // 7 + 81
        {"123400000000000000015", "8"},
        {"85031512344", "0"}, // a PESEL for the bar code: all eleven digits count
        {"02270803624", "6"},
        {"99999999999999999999", "0"},
        {"999999999999999999999", "3"},
        // Only the first 21 characters are read, whatever follows.
        {"1234000000000000000158", "8"},
        {"123400000000000000015xyz", "8"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(TRecepta::cyfra_kontrolna(QString::fromLatin1(c.input)), QString::fromLatin1(c.digit));
    }
    // Callers that want only the check digit make an object of two empty strings.
    const TRecepta forBarCode{QString(), QString()};
    EXPECT_EQ(forBarCode.cyfra_kontrolna(QStringLiteral("02270803624")), QStringLiteral("6"));
}

TEST(TRecepta, ValidationComparesThe22ndCharacter)
{
    struct Case {
        const char *input;
        bool valid;
    };
    const Case cases[] = {
        {"1234000000000000000158", true},
        {"1234000000000000000157", false},
        {"1234000000000000000150", false},
        {"", false},
        {"123400000000000000015", false}, // 21 digits: no 22nd character
        {"1234000000000000000158999", true},
        {"1234000000000000000158x", true}, // after the 22nd nothing is read
        {"123400000000000000015x", false},
        {"0000999999999999999900", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(TRecepta::sprawdz_poprawnosc(QString::fromLatin1(c.input)), c.valid);
    }
}

TEST(TRecepta, NonDigitWhereADigitIsReadThrowsNamingTheInput)
{
    struct Case {
        QString input;
        int position;
    };
    const Case cases[] = {
        {QStringLiteral("x234000000000000000158"), 1},  {QStringLiteral("1234 00000000000000158"), 5},
        {QStringLiteral("12340000000000000001-8"), 21}, {QStringLiteral("1234%1%2%3"), 5},
        {QString::fromUtf8("1234\xEF\xBC\x90"), 5}, // a full-width 0
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        for (const bool validating : {false, true}) {
            try {
                validating ? (void)TRecepta::sprawdz_poprawnosc(c.input)
                           : (void)TRecepta::cyfra_kontrolna(c.input);
                ADD_FAILURE() << "no error for a non-digit";
            } catch (const PrescriptionNumberError &e) {
                EXPECT_EQ(e.input(), c.input);
                EXPECT_TRUE(e.message().contains(QLatin1Char('"') + c.input + QLatin1Char('"'))) << e.what();
                EXPECT_TRUE(
                    e.message().endsWith(QStringLiteral("na pozycji %1 nie jest cyfrą.").arg(c.position)))
                    << e.what();
            }
        }
    }
}

TEST(TRecepta, NumbersAreCutTo22Characters)
{
    const TRecepta r(QStringLiteral("1234000000000000000158999"), QStringLiteral("12340000000000000003"));
    EXPECT_EQ(r.start(), QStringLiteral("1234000000000000000158"));
    EXPECT_EQ(r.stop(), QStringLiteral("12340000000000000003"));
    EXPECT_EQ(TRecepta(QString(), QString()).start(), QString());
}

TEST(TRecepta, RangeTakesPrefixAndFixedDigitFromTheFirstNumber)
{
    struct Case {
        const char *start;
        const char *stop;
        QStringList expected;
    };
    const Case cases[] = {
        // The last number's prefix 9999 and 21st digit 3 appear nowhere.
        {"1234000000000000000158",
         "9999000000000000000339",
         {"1234000000000000000158", "1234000000000000000251", "1234000000000000000354"}},
        // Only the last number's counter is read, even from a shorter text.
        {"1234000000000000000158",
         "12340000000000000003",
         {"1234000000000000000158", "1234000000000000000251", "1234000000000000000354"}},
        {"1234000000000000000158", "1234000000000000000158", {"1234000000000000000158"}},
        // Counter 10 after 9 keeps the length of 22.
        {"4321000000000000000976",
         "4321000000000000001070",
         {"4321000000000000000976", "4321000000000000001070"}},
        // The largest counters: no overflow, no seventeenth digit.
        {"0000999999999999999807",
         "0000999999999999999900",
         {"0000999999999999999807", "0000999999999999999900"}},
        // A last counter one below the first: nothing to add.
        {"1234000000000000000251", "1234000000000000000158", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.start) + " .. " + c.stop);
        const TLista_recept numbers =
            TRecepta(QString::fromLatin1(c.start), QString::fromLatin1(c.stop)).podaj_numery_recepty();
        EXPECT_EQ(numbers, c.expected);
        for (const QString &n : numbers)
            EXPECT_TRUE(TRecepta::sprawdz_poprawnosc(n)) << n.toStdString();
    }
}

TEST(TRecepta, RangeOfTheLargestAllowedSize)
{
    const TLista_recept numbers =
        TRecepta(QStringLiteral("1234000000000000050050"), QStringLiteral("1234000000000010049958"))
            .podaj_numery_recepty();
    ASSERT_EQ(numbers.size(), TRecepta::maxRangeCount);
    EXPECT_EQ(numbers.front(), QStringLiteral("1234000000000000050050"));
    EXPECT_EQ(numbers.back(), QStringLiteral("1234000000000010049958"));
    for (qsizetype i = 1; i < numbers.size(); ++i) {
        ASSERT_EQ(numbers[i].size(), TRecepta::numberLength);
        ASSERT_LT(numbers[i - 1], numbers[i]);
        ASSERT_TRUE(TRecepta::sprawdz_poprawnosc(numbers[i])) << numbers[i].toStdString();
    }
}

TEST(TRecepta, RangesThatCannotBeExpandedAreRefused)
{
    struct Case {
        QString start;
        QString stop;
        QString named; // the text the message must quote
        const char *why;
    };
    const QString first = QStringLiteral("1234000000000000000558");
    const Case cases[] = {
        {first, QStringLiteral("1234000000000000000300"), first, "last counter two below the first"},
        {first, QStringLiteral("1234000000000010000500"), first, "100,001 numbers"},
        {QStringLiteral("1234000000000000000054"), QStringLiteral("1234999999999999999900"),
         QStringLiteral("1234999999999999999900"), "every counter there is"},
        {first, QStringLiteral("1234"), QStringLiteral("1234"), "the last number has no counter"},
        {first, QString(), QString(), "the last number is empty"},
        {first, QStringLiteral("12340000000x0000000300"), QStringLiteral("0000000x00000003"),
         "the last counter is not a number"},
        {first, QStringLiteral("1234+000000000000000300"), QStringLiteral("+000000000000000"),
         "a sign is not a digit"},
        {QStringLiteral("12340000000000000005"), first, QStringLiteral("12340000000000000005"),
         "the first number lacks its 21st digit"},
        {QString(), first, QString(), "the first number is empty"},
        {QStringLiteral("123400000000000000x558"), first, QStringLiteral("123400000000000000x558"),
         "the first counter is not a number"},
        {QStringLiteral("12340000000000000005x8"), first, QStringLiteral("12340000000000000005x8"),
         "the 21st character is not a digit"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        try {
            const TLista_recept numbers = TRecepta(c.start, c.stop).podaj_numery_recepty();
            ADD_FAILURE() << "expanded to " << numbers.size() << " numbers";
        } catch (const PrescriptionNumberError &e) {
            EXPECT_TRUE(e.message().contains(QLatin1Char('"') + c.named + QLatin1Char('"'))) << e.what();
        }
    }
}

// Whatever is typed into the two fields, the expansion either gives well-formed
// numbers or refuses with our error; nothing else escapes and nothing is read
// past the end of a short text.
TEST(TRecepta, AnyPairOfTextsGivesWellFormedNumbersOrOurError)
{
    std::mt19937 rng(5022);
    const auto below = [&rng](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    // Mostly digits, now and then a space, a letter or a sign.
    const QString stray = QStringLiteral(" x-+");
    const auto randomText = [&](int length) {
        QString s;
        for (int i = 0; i < length; ++i)
            s += below(150) == 0 ? stray.at(below(4)) : QChar(u'0' + below(10));
        return s;
    };
    int expanded = 0;
    for (int round = 0; round < 4000; ++round) {
        const QString start = randomText(below(3) == 0 ? below(26) : 22);
        QString stop = randomText(below(3) == 0 ? below(26) : 22);
        // Often a last counter near the first, so that some ranges expand.
        if (below(2) == 0)
            stop = start.left(16) + randomText(6);
        SCOPED_TRACE(start.toStdString() + " .. " + stop.toStdString());
        try {
            const TLista_recept numbers = TRecepta(start, stop).podaj_numery_recepty();
            ASSERT_LE(numbers.size(), TRecepta::maxRangeCount);
            for (qsizetype i = 0; i < numbers.size(); ++i) {
                const QString &n = numbers[i];
                ASSERT_EQ(n.size(), TRecepta::numberLength);
                ASSERT_EQ(n.left(4), start.left(4));
                ASSERT_EQ(n.at(20), start.at(20));
                ASSERT_TRUE(TRecepta::sprawdz_poprawnosc(n)) << n.toStdString();
                if (i > 0) {
                    ASSERT_EQ(n.mid(4, 16).toLongLong(), numbers[i - 1].mid(4, 16).toLongLong() + 1);
                }
            }
            expanded += numbers.isEmpty() ? 0 : 1;
        } catch (const PrescriptionNumberError &) {
        }
    }
    EXPECT_GT(expanded, 200) << "too few ranges expanded to mean anything";
}

} // namespace
