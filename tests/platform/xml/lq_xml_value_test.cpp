// Values: the escaped form kept in the tree, the decoding rules, and the typed readings.
#include "platform/xml/lq_xml.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace
{

// A pair of texts; the second test uses it the other way round, with plain text in raw and the
// expected escaped form in decoded.
struct DecodeCase {
    const char16_t *raw;
    const char16_t *decoded;
};

TEST(XmlValue, DecodesEachReferenceOnce)
{
    // Decoding is a single pass: in "&amp;apos;" the first reference gives "&", and the "&apos;"
    // this forms is not read again. Names match in either case. Numeric references are decoded for
    // control characters such as 9 and 31, while 243, 32, 0 and the zero-padded 09 stay as
    // written, as does anything without its semicolon.
    const DecodeCase cases[] = {
        {u"plain", u"plain"},
        {u"&AMP;", u"&"},
        {u"&amp;apos;", u"&apos;"},
        {u"&amp;amp;", u"&amp;"},
        {u"&LT;&gt;&Quot;&apos;", u"<>\"'"},
        {u"&#9;&#10;&#13;&#31;&#1;", u"\t\n\r\x1f\x01"},
        {u"&#243;&#32;&#09;&#0;", u"&#243;&#32;&#09;&#0;"},
        {u"a & b &amp", u"a & b &amp"},
        {u"&#9", u"&#9"},
    };
    for (const DecodeCase &c : cases) {
        TlqXMLNode node;
        node.setValueRAW(QString::fromUtf16(c.raw));
        EXPECT_EQ(node.Value(), QString::fromUtf16(c.decoded)) << QString::fromUtf16(c.raw).toStdString();
    }
}

TEST(XmlValue, EscapesWhatItStoresAndGivesItBack)
{
    // The constructor takes plain text, so a value that already looks escaped is escaped again:
    // "&amp;" is stored as "&amp;amp;" and reads back unchanged. Polish letters are stored as they
    // are.
    const DecodeCase cases[] = {
        {u"a&b<c>\"'", u"a&amp;b&lt;c&gt;&quot;&apos;"},
        {u"x\ty", u"x&#9;y"},
        {u"\r\n\x1f", u"&#13;&#10;&#31;"},
        {u"&amp;", u"&amp;amp;"},
        {u"żółć", u"żółć"},
    };
    for (const DecodeCase &c : cases) {
        TlqXMLAttr attr(QStringLiteral("x"), QString::fromUtf16(c.raw));
        EXPECT_EQ(attr.ValueRAW(), QString::fromUtf16(c.decoded));
        EXPECT_EQ(attr.Value(), QString::fromUtf16(c.raw));
    }
}

TEST(XmlValue, TypedReadingsFallBackOnWhatDoesNotConvert)
{
    TlqXMLNode n;
    // 2147483648 is one above the largest int32_t, so the integer reading falls back to -1 while
    // the double reading holds it. Both "1.5" and "1,5" read as 1.5.
    const struct {
        const char16_t *raw;
        bool b;
        int32_t i;
        double e;
    } cases[] = {
        {u"t", true, -1, -1.0},   {u"TRUE", true, -1, -1.0},
        {u"f", false, -1, -1.0},  {u"False", false, -1, -1.0},
        {u"yes", true, -1, -1.0}, {u"42", true, 42, 42.0},
        {u"-7", true, -7, -7.0},  {u"2147483648", true, -1, 2147483648.0},
        {u"1.5", true, -1, 1.5},  {u"1,5", true, -1, 1.5},
        {u"", true, -1, -1.0},
    };
    for (const auto &c : cases) {
        n.setValueRAW(QString::fromUtf16(c.raw));
        // "yes" and numbers are no booleans: the default (true here) comes back.
        EXPECT_EQ(n.ValueDf(true), c.b) << QString::fromUtf16(c.raw).toStdString();
        // The type of the default picks the overload, hence the cast here and the -1.0 below.
        EXPECT_EQ(n.ValueDf(int32_t(-1)), c.i) << QString::fromUtf16(c.raw).toStdString();
        EXPECT_DOUBLE_EQ(n.ValueDf(-1.0), c.e) << QString::fromUtf16(c.raw).toStdString();
    }
    n.setValueRAW(QStringLiteral("junk"));
    EXPECT_FALSE(n.ValueBool());
    EXPECT_EQ(n.ValueInt(), 0);
    EXPECT_EQ(n.ValueExt(), 0.0);
}

TEST(XmlValue, TypedWritesFollowTheLocale)
{
    TlqXMLNode n;
    n.setValueBool(true);
    EXPECT_EQ(n.ValueRAW(), QStringLiteral("T"));
    n.setValueInt(-12);
    EXPECT_EQ(n.ValueRAW(), QStringLiteral("-12"));
    n.setValueExt(1.0 / 3);
    EXPECT_EQ(n.ValueRAW(), QStringLiteral("0.333333333333333"));

    // The default locale belongs to the whole process, so it is kept here and put back at the end;
    // otherwise later tests would write a decimal comma too.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    n.setValueExt(2.5);
    EXPECT_EQ(n.ValueRAW(), QStringLiteral("2,5"));
    // A decimal point is still read under a locale that writes a comma.
    n.setValueRAW(QStringLiteral("3.25"));
    EXPECT_DOUBLE_EQ(n.ValueExt(), 3.25);
    QLocale::setDefault(saved);
}

TEST(XmlValue, AttributeAndChildDefaults)
{
    TlqXML doc;
    ASSERT_TRUE(doc.LoadFromString(QStringLiteral("<r n=\"5\" s=\"a&amp;b\"><i>7</i><t>x&lt;y</t></r>")));
    // Names are found regardless of case: "R" finds r, and "N" below finds n.
    TlqXMLNode *r = doc.NodeByName(QStringLiteral("R"));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Attr().AttrValueDf(QStringLiteral("N"), int32_t(0)), 5);
    EXPECT_EQ(r->Attr().AttrValueDf(QStringLiteral("s"), "-"), QStringLiteral("a&b"));
    EXPECT_EQ(r->Attr().AttrValueDf(QStringLiteral("missing"), "-"), QStringLiteral("-"));
    EXPECT_EQ(r->NodeValueDf(QStringLiteral("i"), int32_t(0)), 7);
    EXPECT_EQ(r->NodeValueDf(QStringLiteral("t"), ""), QStringLiteral("x<y"));
    EXPECT_EQ(r->NodeValueDf(QStringLiteral("missing"), 2.5), 2.5);
    EXPECT_EQ(r->Count(), 2) << "reading defaults creates nothing";
}

} // namespace
