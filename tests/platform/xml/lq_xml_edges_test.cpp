// The parser and the writer take runs of text several units at a time, and the parser keeps
// the names it has seen: every length around those widths, with a letter outside ASCII anywhere
// in it, must give the same tree in both encodings and be written back as it was; names alike
// in their length and ends must stay apart; and the shared names and texts must outlive the
// document.
#include "xml_dump.h"

#include "platform/text/win1250.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <vector>

namespace
{

struct Encoding {
    const char *name;
    bool unicode;
};

class XmlEdges : public testing::TestWithParam<Encoding>
{
protected:
    bool load(TlqXML &doc, const QString &text)
    {
        if (GetParam().unicode)
            return doc.LoadFromString(text, true);
        return doc.LoadFromBytes(kalvora::text::toWin1250(text));
    }
};

// `length` units of `chars` in turn, with 'ł' in place of the unit at `odd` (none when negative).
QString run(qsizetype length, qsizetype odd, QStringView chars)
{
    QString s;
    for (qsizetype i = 0; i < length; ++i)
        s += i == odd ? QChar(u'ł') : chars[i % chars.size()];
    return s;
}

// The pieces one after another.
QString glue(std::initializer_list<QStringView> pieces)
{
    QString s;
    for (const QStringView piece : pieces)
        s += piece;
    return s;
}

constexpr QStringView nameChars = u"ns2:status_cwu-odp.0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
// Values and texts hold the delimiters of names and tags; a double-quoted value no quote.
constexpr QStringView valueChars = u"v =/>&amp;?!x\t-";
constexpr QStringView textChars = u"t=x/>\"'&lt;;:!";
constexpr QStringView spaceChars = u" \n\t\r";

TEST_P(XmlEdges, EveryLengthAroundTheReadWidthsGivesTheSameTree)
{
    for (qsizetype length = 1; length <= 40; ++length) {
        for (qsizetype odd = -1; odd < length; ++odd) {
            SCOPED_TRACE(testing::Message() << "length " << length << ", odd unit at " << odd);
            const QString name = run(length, odd, nameChars);
            const QString other = name + u'b';
            const QString value = run(length, odd, valueChars);
            const QString text = run(length, odd, textChars);
            const QString spaces = run(length, -1, spaceChars);

            TlqXML doc;
            // The second element closes in the other case and with spaces before '>'.
            const QString upper = other.toUpper();
            ASSERT_TRUE(
                load(doc, glue({u"<r><", name,   u" a=\"", value,  u"\">", text,  u"</",   name,
                                u"><",   name,   u"/>",    spaces, u"<",   other, u" x='", value,
                                u"'>",   spaces, text,     spaces, u"</",  upper, spaces,  u"></r>"})));
            EXPECT_EQ(dumpChildren(*doc.MainNode()),
                      glue({u"r(", name, u"[a=", value, u"]=\"", text, u"\" ", name, u"~ ", other, u"[x=",
                            value, u"]=\"", text, u"\")"}));

            // A closing tag that differs in its last unit is a stray one.
            const QString wrong = name.chopped(1) + (name.back() == u'x' ? u'y' : u'x');
            EXPECT_FALSE(load(doc, glue({u"<r><", name, u">", text, u"</", wrong, u"></r>"})));
        }
    }
}

TEST_P(XmlEdges, WritingEveryLengthAroundTheWriteWidthGivesTheTextInItsEncoding)
{
    for (qsizetype length = 1; length <= 40; ++length) {
        for (qsizetype odd = -1; odd < length; ++odd) {
            SCOPED_TRACE(testing::Message() << "length " << length << ", odd unit at " << odd);
            const QString name = run(length, odd, nameChars);
            const QString value = run(length, odd, u"v =/x;-");
            TlqXML doc(true);
            doc.setUnicode(GetParam().unicode);
            doc.Append(name, QStringView(value))->Attr().Append(name, QStringView(value));
            const QString text =
                glue({u"<", name, u" ", name, u"=\"", value, u"\">", value, u"</", name, u">"});
            const QByteArray expected =
                GetParam().unicode ? QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2)
                                   : kalvora::text::toWin1250(text);
            EXPECT_EQ(doc.SaveToBytes(true), expected);
        }
    }
}

TEST_P(XmlEdges, LongTextsAreWholeAtTheEdgesOfTheirBlocks)
{
    for (const qsizetype length : {1023, 1024, 1025, 16382, 16383, 16384, 16385, 100000}) {
        SCOPED_TRACE(testing::Message() << "length " << length);
        const QString text = run(length, length - 1, u"ab cdęfgh");
        TlqXML doc;
        ASSERT_TRUE(load(doc, glue({u"<r><a>", text, u"</a><b x=\"", text, u"\"/><c>z</c></r>"})));
        const TlqXMLNode *r = doc.NodeByName(QStringLiteral("r"));
        ASSERT_EQ(r->Count(), 3);
        const QString &a = r->NodeByIndex(0)->ValueRAW();
        EXPECT_EQ(a, text);
        EXPECT_EQ(a.utf16()[a.size()], u'\0');
        EXPECT_EQ(r->NodeByIndex(1)->Attr().AttrByIndex(0)->ValueRAW(), text);
        EXPECT_EQ(r->NodeByIndex(2)->ValueRAW(), QStringLiteral("z"));
    }
}

TEST_P(XmlEdges, NamesAlikeInLengthAndEndsStayApart)
{
    // The same first and last sixteen units, the same length: only the middle tells them apart.
    QStringList names;
    for (int i = 0; i < 300; ++i)
        names << QStringLiteral("ns2:informacja_%1_dodatkowa_v5").arg(i, 3, 10, QChar(u'0'));
    // Short ones alike in their first or last units, and ones longer than any kept name.
    names << QStringLiteral("a") << QStringLiteral("b") << QStringLiteral("ab") << QStringLiteral("ac")
          << QStringLiteral("abc") << QStringLiteral("abd") << QStringLiteral("abcd1")
          << QStringLiteral("abcd2") << QStringLiteral("abcdefg") << QStringLiteral("abcdefh")
          << QStringLiteral("abcdefgh") << QStringLiteral("abcdefghi") << QString(70, u'n')
          << QString(71, u'n') << QString(70, u'ł');
    QString doc = QStringLiteral("<r>");
    QStringList expected;
    // Each name twice, the second time after all the others have been seen.
    for (int pass = 0; pass < 2; ++pass) {
        for (const QString &name : names) {
            doc += glue({u"<", name, u" ", name, u"=\"1\"/>"});
            expected << glue({name, u"~[", name, u"=1]"});
        }
    }
    TlqXML xml;
    ASSERT_TRUE(load(xml, doc + QStringLiteral("</r>")));
    EXPECT_EQ(dumpChildren(*xml.MainNode()), glue({u"r(", expected.join(u' '), u")"}));
}

TEST_P(XmlEdges, NamesSharedByManyElementsOutliveTheDocument)
{
    constexpr int count = 70000;
    QString text = QStringLiteral("<r>");
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("<e a=\"1\">ł</e>");
    std::vector<QString> names, values;
    {
        auto doc = std::make_unique<TlqXML>();
        ASSERT_TRUE(load(*doc, text + QStringLiteral("</r>")));
        const TlqXMLNode *r = doc->NodeByName(QStringLiteral("r"));
        ASSERT_EQ(r->Count(), count);
        for (int i = 0; i < count; ++i) {
            names.push_back(r->NodeByIndex(i)->Name());
            names.push_back(r->NodeByIndex(i)->Attr().AttrByIndex(0)->Name());
            values.push_back(r->NodeByIndex(i)->ValueRAW());
        }
        // A changed copy leaves the tree and the other copies as they were.
        names[0].append(u'x');
        values[0][0] = u'w';
        EXPECT_EQ(r->NodeByIndex(0)->Name(), QStringLiteral("e"));
        EXPECT_EQ(r->NodeByIndex(1)->Name(), QStringLiteral("e"));
        EXPECT_EQ(r->NodeByIndex(0)->ValueRAW(), QStringLiteral("ł"));
    }
    EXPECT_EQ(names[0], QStringLiteral("ex"));
    EXPECT_EQ(values[0], QStringLiteral("w"));
    for (size_t i = 1; i < names.size(); ++i)
        ASSERT_EQ(names[i], i % 2 ? QStringLiteral("a") : QStringLiteral("e")) << i;
    for (size_t i = 1; i < values.size(); ++i)
        ASSERT_EQ(values[i], QStringLiteral("ł")) << i;
}

INSTANTIATE_TEST_SUITE_P(Xml, XmlEdges,
                         testing::Values(Encoding{"Utf16", true}, Encoding{"Windows1250", false}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
