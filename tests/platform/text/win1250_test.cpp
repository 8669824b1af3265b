// Windows-1250: every byte survives a round trip, Polish letters sit where
// the code page puts them, and text outside it is replaced, never dropped.
#include "platform/text/win1250.h"

#include <gtest/gtest.h>

using namespace kalvora::text;

TEST(Win1250, EveryByteRoundTrips)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    const QString text = fromWin1250(all);
    // One character for each byte, zero included. This is asserted first because the round trip
    // and the loop below rest on it.
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(toWin1250(text), all);
    for (const QChar c : text)
        EXPECT_TRUE(isWin1250(c)) << int(c.unicode());
}

TEST(Win1250, PolishLettersAndUnassignedBytes)
{
    struct Case {
        unsigned char byte;
        char16_t character;
    };
    // The last five bytes have no letter in the code page and map to the control character of the
    // same number, 0x81 to U+0081, which is what keeps them reversible.
    const Case cases[] = {
        {0xA5, u'Ą'},      {0xB9, u'ą'},      {0xC6, u'Ć'},      {0xE6, u'ć'},      {0xCA, u'Ę'},
        {0xEA, u'ę'},      {0xA3, u'Ł'},      {0xB3, u'ł'},      {0xD1, u'Ń'},      {0xF1, u'ń'},
        {0xD3, u'Ó'},      {0xF3, u'ó'},      {0x8C, u'Ś'},      {0x9C, u'ś'},      {0x8F, u'Ź'},
        {0x9F, u'ź'},      {0xAF, u'Ż'},      {0xBF, u'ż'},      {0x80, u'€'},      {0x81, u'\u0081'},
        {0x83, u'\u0083'}, {0x88, u'\u0088'}, {0x90, u'\u0090'}, {0x98, u'\u0098'},
    };
    for (const Case &c : cases) {
        const char byte = static_cast<char>(c.byte);
        // The view is given length 1 since a lone char has no terminator. The int casts make a
        // failure print a number.
        EXPECT_EQ(fromWin1250(QByteArrayView(&byte, 1)), QString(QChar(c.character))) << int(c.byte);
        EXPECT_EQ(toWin1250(QString(QChar(c.character))), QByteArray(1, byte)) << int(c.byte);
    }
}

TEST(Win1250, CharactersOutsideTheCodePageAreReplaced)
{
    EXPECT_EQ(toWin1250(u"a\u0436b"), QByteArray("a?b"));
    // U+00E5 fits in one byte, but byte E5 is a different letter in Windows-1250, so copying the
    // low byte would be wrong.
    EXPECT_EQ(toWin1250(u"\u00e5", '_'), QByteArray("_"));
    EXPECT_FALSE(isWin1250(QChar(0x0436)));
    EXPECT_EQ(toWin1250(QString()), QByteArray());
}
