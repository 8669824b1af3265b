// Finding nodes by name, path and attributes, and reshaping the child list.
#include "xml_dump.h"

#include <gtest/gtest.h>

namespace
{

// Each test gets a fresh tree: r holds two a nodes and an empty c, in that order, so r has three
// children at positions 0 to 2.
class XmlLookup : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(doc.LoadFromString(QStringLiteral(
            "<r><a k=\"1\" v=\"x\"><b>0</b></a><a k=\"2\" v=\"Y&amp;\"><b>1</b><b>2</b></a><c/></r>")));
    }
    TlqXML doc;
};

TEST_F(XmlLookup, PathStepsByNameAndNumber)
{
    // A backslash separates steps and >n picks the n-th node of that name, counted from 0 and
    // ignoring case: R\A>1\B>1 takes the second a, then its second b, and gives 2. A number that
    // cannot be read counts as 0 and a trailing backslash is ignored, but an empty step in the
    // middle finds nothing.
    const struct {
        const char16_t *path;
        const char16_t *value; // nullptr: nothing found
    } cases[] = {
        {u"r\\a\\b", u"0"},   {u"r\\a>1\\b", u"1"},    {u"r\\a>1\\b\\", u"1"}, {u"R\\A>1\\B>1", u"2"},
        {u"r\\a>x\\b", u"0"}, {u"r\\a>2\\b", nullptr}, {u"r\\z", nullptr},     {u"r\\\\a", nullptr},
    };
    for (const auto &c : cases) {
        TlqXMLNode *n = doc.NodeByPath(QString::fromUtf16(c.path));
        if (c.value) {
            ASSERT_NE(n, nullptr) << QString::fromUtf16(c.path).toStdString();
            EXPECT_EQ(n->Value(), QString::fromUtf16(c.value));
        } else {
            EXPECT_EQ(n, nullptr) << QString::fromUtf16(c.path).toStdString();
        }
    }
    EXPECT_EQ(doc.NodeByPath(QString()), doc.MainNode());
}

TEST_F(XmlLookup, PathCreatesMissingSteps)
{
    TlqXMLNode *made = doc.NodeByPath(QStringLiteral("r\\a>1\\n\\m"), true);
    ASSERT_NE(made, nullptr);
    // Looking again without creation must reach the same node, not a twin.
    EXPECT_EQ(doc.NodeByPath(QStringLiteral("r\\a>1\\n\\m")), made);
    // The second a had two b children; n is the third.
    EXPECT_EQ(doc.NodeByPath(QStringLiteral("r\\a>1"))->Count(), 3);
    // A missing numbered step makes one node of that name whatever the number.
    TlqXMLNode *r = doc.NodeByName(QStringLiteral("r"));
    // There is one c, so number 4 is missing; a single node is appended at position 3, with no
    // filling up to the number.
    TlqXMLNode *fifth = r->NodeByName(QStringLiteral("c"), 4, true);
    EXPECT_EQ(r->FindIndex(fifth), 3);
    EXPECT_EQ(r->Count(), 4);
}

TEST_F(XmlLookup, AttributeSearchAndCreation)
{
    TlqXMLNode *r = doc.NodeByName(QStringLiteral("r"));
    const QStringList kv{QStringLiteral("K"), QStringLiteral("v")};
    // Names and values are compared without case, and values in unescaped form: y& matches the
    // stored Y&amp;.
    TlqXMLNode *second = r->NodeByAttr(QStringLiteral("a"), kv, {QStringLiteral("2"), QStringLiteral("y&")});
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(r->FindIndex(second), 1);
    // Two names with one value cannot be paired, so nothing is found and, despite the creation
    // flag, nothing is made.
    EXPECT_EQ(r->NodeByAttr(QStringLiteral("a"), kv, {QStringLiteral("2")}, true), nullptr);
    EXPECT_EQ(r->Count(), 3);
    EXPECT_EQ(r->NodeByAttr(QStringLiteral("a"), {}, {}), r->NodeByIndex(0));

    TlqXMLNode *made =
        r->NodeByAttr(QStringLiteral("a"), kv, {QStringLiteral("3"), QStringLiteral("<q>")}, true);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(dumpNode(*made), QStringLiteral("a~[K=3,v=&lt;q&gt;]"));

    // The last argument asks for a search below the direct children; b lies deeper than the main
    // node's own children.
    EXPECT_EQ(doc.MainNode()->FindNode(QStringLiteral("b"), {}, {}, false), nullptr);
    EXPECT_EQ(doc.MainNode()->FindNode(QStringLiteral("b"), {}, {}, true)->Value(), QStringLiteral("0"));
}

TEST_F(XmlLookup, ChildListEditsIgnoreBadPositions)
{
    TlqXMLNode *r = doc.NodeByName(QStringLiteral("r"));
    TlqXMLNode *c = r->NodeByName(QStringLiteral("c"));
    r->MoveToIndex(c, 0);
    // Position 9 does not exist and the stranger is no child of r, so c stays at 0.
    r->MoveToIndex(c, 9);
    TlqXMLNode stranger;
    r->MoveToIndex(&stranger, 1);
    EXPECT_EQ(r->FindIndex(c), 0);
    r->MoveToIndex(c, 2);
    EXPECT_EQ(r->FindIndex(c), 2);
    r->Delete(-1);
    r->Delete(3);
    // Removes the first a only, ignoring case; the one with k=2 remains.
    r->DeleteByName(QStringLiteral("A"));
    r->DeleteByName(QStringLiteral("nothing"));
    EXPECT_EQ(dumpChildren(*r), QStringLiteral("a[k=2,v=Y&amp;](b=\"1\" b=\"2\") c~"));
    EXPECT_EQ(r->FindIndex(QStringLiteral("b")), -1);
    EXPECT_EQ(r->NodeByIndex(0)->FindIndex(QStringLiteral("B"), 1), 1);
    EXPECT_EQ(r->NodeByIndex(5), nullptr);

    // Children and attributes go, the name stays.
    r->Clear();
    EXPECT_EQ(r->Count(), 0);
    EXPECT_EQ(r->Attr().Count(), 0);
    EXPECT_EQ(r->Name(), QStringLiteral("r"));
}

} // namespace
