// The tolerant parser: what tree each input gives, in which encoding, and when a load fails.
#include "xml_dump.h"

#include "support/fixtures.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

// The tree is expected even where loads is false, because a failed load can leave the part built
// so far.
struct ParseCase {
    const char *name;
    const char16_t *input;
    bool trim;
    bool allowNoEndTag;
    bool loads;
    const char16_t *tree;
};

// In the expected trees ~ follows a node that got no closing tag of its own: self-closed, left
// open, a comment or a declaration. Square brackets hold attributes, round ones children and curly
// ones CDATA. With repair, <r><a><b>x</r> gives r(a~ b~="x"): the closing r ends the open a and b,
// and b moves up beside a instead of staying inside it.
const ParseCase parseCases[] = {
    {"EmptyElement", u"<a/>", true, false, true, u"a~"},
    {"AttributesInOrderWithDuplicates", u"<a x=\"1\" y='2' x = \"3\"/>", true, false, true,
     u"a~[x=1,y=2,x=3]"},
    {"TextAfterEmptyTagBelongsToIt", u"<a>t<b/>u</a>", true, false, true, u"a=\"t\"(b~=\"u\")"},
    {"TrimmedText", u"<a> t </a>", true, false, true, u"a=\"t\""},
    {"UntrimmedText", u"<a> t </a>", false, false, true, u"a=\" t \""},
    {"WhitespaceAfterChildIsNotValue", u"<a>x <b>y</b> z</a>", false, false, true, u"a=\"x z\"(b=\"y\")"},
    {"ClosingTagInOtherCase", u"<Ab>x</aB >", true, false, true, u"Ab=\"x\""},
    {"StrayClosingTagFails", u"<a><b></c></a>", true, false, false, u"a~(b~)"},
    {"EndsInsideTwoElements", u"<a><b>x", true, false, true, u"a~(b~=\"x\")"},
    {"SecondCDataWins", u"<a><![CDATA[one]]><![cdata[t<w>o]]></a>", true, false, true, u"a{t<w>o}"},
    {"UnterminatedCDataIsEmpty", u"<a><![CDATA[one", true, false, true, u"a~"},
    {"CommentIsTrimmed", u"<a><!--  hi  -->x</a>", true, false, true, u"a=\"x\"(#~=\"hi\")"},
    {"UnterminatedComment", u"<a><!-- hi there", true, false, true, u"a~(#~)"},
    {"ApostropheEndsDoubleQuotedValue", u"<a x=\"it's\">", true, false, true, u"a~[x=it,s\"=]"},
    {"QuotedTokenIsNamelessValue", u"<a 'v w'>", true, false, true, u"a~['v=,w'=]"},
    {"QuotedTokenWithoutSpace", u"<a \"vw\">", true, false, true, u"a~[=vw]"},
    {"ValueIsKeptEscapedAndUntrimmed", u"<a x=\" &amp;lt; \">&AMP;</a>", true, false, true,
     u"a[x= &amp;lt; ]=\"&AMP;\""},
    {"Declaration", u"<?xml version=\"1.0\"?>\r\n<r/>", true, false, true, u"?xml~[version=1.0] r~"},
    {"DocumentType", u"<!DOCTYPE html SYSTEM \"x\"><r/>", true, false, true,
     u"!DOCTYPE~[html=,SYSTEM=,=x] r~"},
    {"TopLevelTextGoesToRoot", u"lead<a/>tail", true, false, true, u"a~=\"tail\""},
    {"UnquotedValueFails", u"<a x=1>", true, false, false, u""},
    {"SlashWithoutCloseFails", u"<a/ >", true, false, false, u""},
    {"UnclosedQuoteFails", u"<a x=\"1>", true, false, false, u""},
    {"QuestionMarkWithoutCloseFails", u"<?xml ? >", true, false, false, u""},
    {"ShortMarkupDeclarationFails", u"<!ab>", true, false, false, u""},
    {"ShortCommentAtTheEndFails", u"<a><!--x-->", true, false, false, u"a~"},
    {"RepairClosesByAncestor", u"<r><a><b>x</r>", true, true, true, u"r(a~ b~=\"x\")"},
    {"WithoutRepairAncestorCloseFails", u"<r><a><b>x</r>", true, false, false, u"r~(a~(b~=\"x\"))"},
    {"RepairAfterFailureStillHandsChildrenUp", u"<r><a></q></r>", true, true, false, u"r~ a~"},
};

class Parse : public testing::TestWithParam<ParseCase>
{
};

TEST_P(Parse, BuildsTheExpectedTree)
{
    const ParseCase &c = GetParam();
    TlqXML doc;
    // Both options steer the parser, so they are set before the load.
    doc.setTrimData(c.trim);
    doc.setAllowNoEndTag(c.allowNoEndTag);
    // EXPECT rather than ASSERT, so that the tree is compared as well when the result is wrong.
    EXPECT_EQ(doc.LoadFromString(QString::fromUtf16(c.input), true), c.loads);
    EXPECT_EQ(dumpChildren(*doc.MainNode()), QString::fromUtf16(c.tree));
}

// The case name becomes part of the test name, where GoogleTest accepts no spaces or punctuation
// and needs each name to be unique.
INSTANTIATE_TEST_SUITE_P(Xml, Parse, testing::ValuesIn(parseCases),
                         [](const auto &info) { return std::string(info.param.name); });

// QString counts 16-bit units, hence two bytes for each. The units are copied in the machine's
// byte order, so the result is little-endian on a little-endian machine.
QByteArray utf16le(const QString &s)
{
    return QByteArray(reinterpret_cast<const char *>(s.utf16()), s.size() * 2);
}

TEST(XmlLoad, ChoosesTheEncodingFromTheBytes)
{
    TlqXML doc;
    // Byte-order mark: UTF-16 after it.
    ASSERT_TRUE(doc.LoadFromBytes(QByteArray("\xFF\xFE", 2) + utf16le(QStringLiteral("<a>żółć</a>"))));
    EXPECT_TRUE(doc.Unicode());
    EXPECT_EQ(doc.NodeByName(QStringLiteral("a"))->Value(), QStringLiteral("żółć"));

    // No mark: Windows-1250 bytes.
    ASSERT_TRUE(doc.LoadFromBytes(QByteArray("<a>\xBF\xF3\xB3\xE6</a>")));
    EXPECT_FALSE(doc.Unicode());
    EXPECT_EQ(doc.NodeByName(QStringLiteral("a"))->Value(), QStringLiteral("żółć"));

    // UTF-16 without a mark and not forced is read byte by byte: the tree is wrong.
    doc.LoadFromBytes(utf16le(QStringLiteral("<a>x</a>")));
    // Read bytewise, each ASCII letter is followed by a zero byte, so no node is named plain a.
    EXPECT_FALSE(doc.Unicode());
    EXPECT_EQ(doc.NodeByName(QStringLiteral("a")), nullptr);

    // Forced: UTF-16 from the first byte, an odd last byte ignored.
    ASSERT_TRUE(doc.LoadFromBytes(utf16le(QStringLiteral("<a>x</a>")) + 'z', true));
    // The text is 8 characters, or 16 bytes; the added z makes 17 and leaves half a unit at the
    // end.
    EXPECT_TRUE(doc.Unicode());
    EXPECT_EQ(dumpChildren(*doc.MainNode()), QStringLiteral("a=\"x\""));
}

TEST(XmlLoad, EmptiesTheTreeAndRefusesTooLittleInput)
{
    TlqXML doc;
    // Text after the closed element belongs to the root, so there is both a child and a root value
    // for the next load to clear.
    ASSERT_TRUE(doc.LoadFromString(QStringLiteral("<a x=\"1\">t</a>top")));
    // A single byte is too short to parse, yet the old tree is gone afterwards.
    EXPECT_FALSE(doc.LoadFromBytes(QByteArray("<")));
    EXPECT_EQ(doc.Count(), 0);
    EXPECT_TRUE(doc.MainNode()->ValueRAW().isEmpty());

    QBuffer stream;
    stream.setData("<a/>");
    stream.open(QIODevice::ReadOnly);
    // Moves past the four bytes, so a read from the current position gets nothing.
    stream.seek(4);
    EXPECT_FALSE(doc.LoadFromStream(&stream));

    QTemporaryDir dir;
    EXPECT_FALSE(doc.LoadFromFile(dir.filePath(QStringLiteral("missing.xml"))));
    EXPECT_FALSE(doc.LoadFromFile_Buffered(dir.filePath(QStringLiteral("missing.xml"))));
}

TEST(XmlLoad, CallbackCanDropNodesAndStopTheLoad)
{
    TlqXML doc;
    QStringList seen;
    // The callback runs once a node is complete, so children come before their parent: c is seen
    // before b, and r last. Dropping b then takes c with it.
    const auto dropB = [&](TlqXML *, TlqXMLNode *node, bool &deleteNode, bool &) {
        seen << node->Name();
        deleteNode = node->Name() == QLatin1StringView("b");
    };
    ASSERT_TRUE(doc.LoadFromString(QStringLiteral("<r><a/><b><c/></b><d/></r>"), true, dropB));
    EXPECT_EQ(seen, QStringList({"a", "c", "b", "d", "r"}));
    EXPECT_EQ(dumpChildren(*doc.MainNode()), QStringLiteral("r(a~ d~)"));

    // Stopping at b means d is never read. The node b is finished and has its child, while r is
    // still open and so shows ~ in the dump.
    const auto stopAtB = [&](TlqXML *, TlqXMLNode *node, bool &, bool &breakParsing) {
        breakParsing = node->Name() == QLatin1StringView("b");
    };
    // Repair is on, but a stop by the callback still leaves a and b nested under r instead of
    // handing them up.
    doc.setAllowNoEndTag(true);
    EXPECT_FALSE(doc.LoadFromString(QStringLiteral("<r><a/><b><c/></b><d/></r>"), true, stopAtB));
    EXPECT_EQ(dumpChildren(*doc.MainNode()), QStringLiteral("r~(a~ b(c~))"));
}

TEST(XmlLoad, DeepNestingFailsInsteadOfExhaustingTheStack)
{
    QString deep;
    // Opens 100000 levels that are never closed; the load must return false rather than recurse
    // that far.
    for (int i = 0; i < 100000; ++i)
        deep += QStringLiteral("<a>");
    TlqXML doc;
    EXPECT_FALSE(doc.LoadFromString(deep));
    QString fine;
    // 500 open levels must still load, as elements left open at the end of the input are
    // tolerated; any depth limit has to lie between the two sizes.
    for (int i = 0; i < 500; ++i)
        fine += QStringLiteral("<a>");
    EXPECT_TRUE(doc.LoadFromString(fine));
}

} // namespace
