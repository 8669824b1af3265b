// What a load keeps shares large blocks: texts must still behave as strings of their own,
// and loaded nodes must mix with nodes made and deleted by hand.
#include "xml_dump.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace
{

// Enough elements to fill several blocks of texts and of nodes, a text too long to share a
// block, references, character data and an attribute on every element.
QString manyElements(int count, QString &longText)
{
    longText = QString(5000, u'ł');
    QString doc = QStringLiteral("<r>");
    for (int i = 0; i < count; ++i)
        doc += QStringLiteral("<e n=\"a%1\">v%1 &amp; &#1;</e>").arg(i);
    doc += QStringLiteral("<long>") + longText + QStringLiteral("</long><c><![CDATA[<x>]]></c></r>");
    return doc;
}

struct Encoding {
    const char *name;
    bool unicode;
};

class XmlPieces : public testing::TestWithParam<Encoding>
{
protected:
    bool load(TlqXML &doc, const QString &text)
    {
        if (GetParam().unicode)
            return doc.LoadFromString(text, true);
        QByteArray bytes = text.toUtf8();
        bytes.replace("\xC5\x82", "\xB3"); // ł in Windows-1250
        return doc.LoadFromBytes(bytes);
    }
};

TEST_P(XmlPieces, TextsChangeAloneAndOutliveTheirDocument)
{
    constexpr int count = 3000;
    QString longText;
    std::vector<QString> values, names;
    {
        auto doc = std::make_unique<TlqXML>();
        ASSERT_TRUE(load(*doc, manyElements(count, longText)));
        TlqXMLNode *r = doc->NodeByName(QStringLiteral("r"));
        ASSERT_EQ(r->Count(), count + 2);
        for (int i = 0; i < count; ++i) {
            const TlqXMLNode *e = r->NodeByIndex(i);
            values.push_back(e->ValueRAW());
            names.push_back(e->Attr().AttrByIndex(0)->ValueRAW());
            // Every text ends where a string ends, for whoever reads it up to its '\0'.
            ASSERT_EQ(e->ValueRAW().utf16()[e->ValueRAW().size()], u'\0');
        }
        // Changing a copy changes neither its neighbours nor the tree.
        values[0].append(QStringLiteral("+more"));
        values[1][0] = u'w';
        EXPECT_EQ(r->NodeByIndex(0)->ValueRAW(), QStringLiteral("v0 &amp; &#1;"));
        EXPECT_EQ(r->NodeByIndex(1)->ValueRAW(), QStringLiteral("v1 &amp; &#1;"));
        EXPECT_EQ(r->NodeByIndex(2)->Value(), QStringLiteral("v2 & \x01"));
        EXPECT_EQ(r->NodeByName(QStringLiteral("long"))->Value(), longText);
        EXPECT_EQ(r->NodeByName(QStringLiteral("c"))->CData(), QStringLiteral("<x>"));
    }
    EXPECT_EQ(values[0], QStringLiteral("v0 &amp; &#1;+more"));
    EXPECT_EQ(values[1], QStringLiteral("w1 &amp; &#1;"));
    for (int i = 2; i < count; ++i) {
        ASSERT_EQ(values[size_t(i)], QStringLiteral("v%1 &amp; &#1;").arg(i));
        ASSERT_EQ(names[size_t(i)], QStringLiteral("a%1").arg(i));
    }
}

TEST_P(XmlPieces, LoadedTreeTakesNodesMadeAndDeletedByHand)
{
    QString longText;
    TlqXML doc(true);
    ASSERT_TRUE(load(doc, QStringLiteral("<r><a x=\"1\"/><b>t</b><c/></r>")));
    TlqXMLNode *r = doc.NodeByName(QStringLiteral("r"));
    r->Delete(1);
    r->NodeByIndex(0)->Attr().Delete(0);
    r->NodeByIndex(0)->Attr().Add(new TlqXMLAttr(QStringLiteral("y"), u"2"));
    r->Add(new TlqXMLNode(QStringLiteral("d"), nNormal));
    r->Append(QStringLiteral("e"), QStringView(u"u"));
    r->NodeByIndex(1)->Clear();
    EXPECT_EQ(dumpChildren(*doc.MainNode()), QStringLiteral("r(a~[y=2] c~ d~ e~=\"u\")"));

    // A second load replaces the tree, hand-made nodes and all.
    ASSERT_TRUE(load(doc, manyElements(500, longText)));
    EXPECT_EQ(doc.NodeByName(QStringLiteral("r"))->Count(), 502);
    ASSERT_TRUE(load(doc, QStringLiteral("<z/>")));
    EXPECT_EQ(dumpChildren(*doc.MainNode()), QStringLiteral("z~"));
}

INSTANTIATE_TEST_SUITE_P(Xml, XmlPieces,
                         testing::Values(Encoding{"Utf16", true}, Encoding{"Windows1250", false}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
