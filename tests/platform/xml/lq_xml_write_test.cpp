// The writer: golden documents, which empty nodes and attributes are left out, the
// declaration it keeps first, byte data, and files written and read back.
#include "xml_dump.h"

#include "platform/text/win1250.h"
#include "support/fixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

// Uses EXPECT because ASSERT cannot be used in a function that returns a value; a file that does
// not open yields an empty text, and the caller's comparison then fails as well.
QString golden(const QString &name)
{
    QFile f(kalvora::test::sourceFile(QStringLiteral("insurance/golden/") + name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    return QString::fromUtf8(f.readAll());
}

TEST(XmlWrite, DefaultDocumentMatchesGolden)
{
    TlqXML doc;
    TlqXMLNode *a = doc.Append(QStringLiteral("a"));
    a->Attr().Append(QStringLiteral("x"), int32_t(1));
    a->Append(QStringLiteral("b"), "t");
    const QByteArray bytes = doc.SaveToBytes();
    // Has to hold before going on, since the next line skips these two bytes and reads the rest as
    // UTF-16 units, which relies on a little-endian machine.
    ASSERT_TRUE(bytes.startsWith("\xFF\xFE"));
    const QString text(reinterpret_cast<const QChar *>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    EXPECT_EQ(text, golden(QStringLiteral("default_document.xml")));
    EXPECT_EQ(doc.SaveToString(), QChar(0xFEFF) + text);
}

TEST(XmlWrite, SingleByteDocumentMatchesGolden)
{
    TlqXML doc;
    doc.setUnicode(false);
    doc.Append(QString(), "note", nComment);
    TlqXMLNode *w = doc.Append(QStringLiteral("wizyta"), "Zażółć & <gęślą>");
    w->Attr().Append(QStringLiteral("id"), int32_t(7));
    w->Attr().Append(QStringLiteral("empty"));
    // The text holds both the closing and the opening mark of a CDATA section, so it cannot simply
    // be wrapped in one.
    w->Append(QStringLiteral("opis"))->setCData(QStringLiteral("a]]>b<![cdata[c"));
    w->Append(QStringLiteral("pusty"));
    w->Append(QStringLiteral("atr"))->Attr().Append(QStringLiteral("x"));
    TlqXMLNode *list = w->Append(QStringLiteral("lista"));
    list->WriteStrings({QStringLiteral("1"), QStringLiteral("tab\there")});
    // WriteStrings puts the items under "Items": lift them up to keep the golden small.
    TlqXMLNode *items = list->NodeByName(QStringLiteral("Items"));
    // Deleting item 0 moves the next one to the front, so index 0 is right on each turn and the
    // loop ends when none are left. Value() hands over decoded text because Append escapes it
    // again; the raw form would end up escaped twice.
    while (items->Count()) {
        TlqXMLNode *i = items->NodeByIndex(0);
        list->Append(i->Name(), i->Value());
        items->Delete(0);
    }
    list->DeleteByName(QStringLiteral("Items"));

    const QByteArray bytes = doc.SaveToBytes();
    EXPECT_EQ(kalvora::text::fromWin1250(bytes), golden(QStringLiteral("ansi_document.xml")));
    // In UTF-8 the same letter would be the two bytes C5 BC.
    EXPECT_EQ(bytes.count('\xBF'), 1) << "ż is one Windows-1250 byte";
}

TEST(XmlWrite, EmptyNodesAndAttributesFollowTheConfiguration)
{
    // With the short form on and both save switches off, a node whose only attribute is empty
    // loses the attribute and then vanishes itself. With the short form off, an empty node is
    // written as a start and end tag even though SaveEmptyNode is off.
    const struct {
        const char *name;
        bool useShort, saveEmptyNode, saveEmptyAttr;
        const char *attr; // nullptr: no attribute
        const char16_t *written;
    } cases[] = {
        {"NothingToShow", true, false, false, nullptr, u""},
        {"LongForm", false, false, false, nullptr, u"<e></e>\r\n"},
        {"SavedEmpty", true, true, false, nullptr, u"<e/>\r\n"},
        {"OnlyEmptyAttribute", true, false, false, "", u""},
        {"EmptyAttributeSaved", true, false, true, "", u"<e x=\"\"/>\r\n"},
        {"Attribute", true, false, false, "1", u"<e x=\"1\"/>\r\n"},
        {"EmptyAttributeLeftOutOfLongForm", false, false, false, "", u"<e></e>\r\n"},
    };
    for (const auto &c : cases) {
        TlqXMLBuildConfig config;
        config.UseShortNode = c.useShort;
        config.SaveEmptyNode = c.saveEmptyNode;
        config.SaveEmptyAttr = c.saveEmptyAttr;
        TlqXMLNode e(QStringLiteral("e"), nNormal);
        // Tests the pointer, not the text: "" still adds an attribute with an empty value.
        if (c.attr)
            e.Attr().Append(QStringLiteral("x"), c.attr);
        EXPECT_EQ(e.SaveToString(config, QString()), QString::fromUtf16(c.written)) << c.name;
    }
}

TEST(XmlWrite, SmallOutputHasNoLayoutAndNoDeclaration)
{
    TlqXML doc(true);
    TlqXMLNode *a = doc.Append(QStringLiteral("a"));
    a->Append(QStringLiteral("b"), "t");
    a->Append(QStringLiteral("c"), int32_t(0));
    EXPECT_EQ(doc.SaveToString(true), QStringLiteral("<a><b>t</b><c>0</c></a>"));
    // Writing leaves the tree alone: no declaration node has been added to it.
    EXPECT_EQ(doc.Count(), 1);
}

TEST(XmlWrite, DeclarationIsMovedFirstAndSurvivesAReload)
{
    TlqXML doc;
    doc.Append(QStringLiteral("r"));
    // Added after r on purpose: the dump below must show it first, with its own version attribute
    // kept and encoding and parser added behind it.
    TlqXMLNode *decl = doc.Append(QStringLiteral("XML"), nSpec);
    decl->Attr().Append(QStringLiteral("version"), "1.0");
    doc.NodeByName(QStringLiteral("r"))->Append(QStringLiteral("v"), "x");

    // UTF-16 without the mark: the declaration says the single-byte code page.
    const QByteArray bytes = doc.SaveToBytes(true);
    EXPECT_FALSE(bytes.startsWith("\xFF\xFE"));
    TlqXML back;
    ASSERT_TRUE(back.LoadFromBytes(bytes, true));
    EXPECT_EQ(dumpChildren(*back.MainNode()),
              QStringLiteral("?XML~[version=1.0,encoding=WINDOWS-1250,parser=Kalvora lqXML "
                             "https://kalvora.example/lqxml] r(v=\"x\")"));

    // With the mark, and in a fresh document: exactly the two attributes.
    TlqXML fresh;
    fresh.Append(QStringLiteral("r"), "x");
    // Loading replaces the earlier tree. The declaration left from the previous load had three
    // attributes, so the count of two below would fail if it were still in front.
    ASSERT_TRUE(back.LoadFromBytes(fresh.SaveToBytes()));
    TlqXMLNode *first = back.NodeByIndex(0);
    ASSERT_EQ(first->NodeType(), nSpec);
    EXPECT_EQ(first->Attr().Count(), 2);
    EXPECT_EQ(first->Attr().AttrValueDf(QStringLiteral("encoding"), ""), QStringLiteral("UTF-16"));
    EXPECT_FALSE(first->Attr().AttrValueDf(QStringLiteral("parser"), "").isEmpty());
}

TEST(XmlWrite, ByteDataRoundTripsInBothEncodings)
{
    for (const bool unicode : {true, false}) {
        // The lengths are given because the data starts with a zero byte, where a plain C string
        // would end. The second sample contains the bytes of "</", so a reader that looked for the
        // end tag would stop too early, and its odd length shifts whatever follows by one byte in
        // a two-byte encoding.
        for (const QByteArray &data : {QByteArray("\x00\x01\xFF<a>", 6), QByteArray("\x00\x3C\x2F", 3)}) {
            TlqXML doc;
            doc.setUnicode(unicode);
            TlqXMLNode *r = doc.Append(QStringLiteral("r"));
            r->Append(QStringLiteral("bin"), nByteData)->ByteStream()->write(data);
            // A sibling behind the data shows that parsing picks up again at the right byte.
            r->Append(QStringLiteral("after"), "ok");
            TlqXML back;
            ASSERT_TRUE(back.LoadFromBytes(doc.SaveToBytes())) << unicode << data.size();
            TlqXMLNode *bin = back.NodeByPath(QStringLiteral("r\\bin"));
            ASSERT_NE(bin, nullptr);
            EXPECT_EQ(bin->NodeType(), nByteData);
            // The stream is handed over rewound, so a caller can read from the start at once.
            EXPECT_EQ(bin->ByteStream()->pos(), 0);
            EXPECT_EQ(bin->ByteStream()->buffer(), data);
            EXPECT_EQ(back.NodeByPath(QStringLiteral("r\\after"))->Value(), QStringLiteral("ok"));
        }
    }
}

TEST(XmlWrite, RawOutputNodeIsCopiedAsItStands)
{
    TlqXML doc(true);
    doc.setUnicode(false);
    TlqXMLNode *raw = doc.Append(QStringLiteral("raw"), nOutputXMLRawData);
    // The lone "&" would have to be escaped in a normal value; here the bytes land between the
    // tags untouched.
    raw->ByteStream()->write("<x>&</x>");
    EXPECT_EQ(doc.SaveToBytes(), QByteArray("<raw><x>&</x></raw>"));
}

TEST(XmlWrite, FilesAreWrittenIntoNewFoldersAndReadBack)
{
    QTemporaryDir dir;
    TlqXML doc;
    doc.Append(QStringLiteral("a"), "ą&b");
    // Neither x nor y exists yet, so the writer has to create both levels.
    const QString plain = dir.filePath(QStringLiteral("x/y/plain.xml"));
    const QString buffered = dir.filePath(QStringLiteral("z/buffered.xml"));
    doc.SaveToFile(plain);
    doc.SaveToFile_Buffered(buffered);
    QFile p(plain), b(buffered);
    ASSERT_TRUE(p.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_EQ(p.readAll(), b.readAll());

    TlqXML back;
    ASSERT_TRUE(back.LoadFromFile(plain));
    EXPECT_TRUE(back.Unicode());
    EXPECT_EQ(back.NodeByName(QStringLiteral("a"))->Value(), QStringLiteral("ą&b"));
    ASSERT_TRUE(back.LoadFromFile_Buffered(buffered));
    // The declaration and a. The same object has now been loaded twice, so this also shows that
    // the second load did not add to the first.
    EXPECT_EQ(back.Count(), 2);

    // Large enough to go out in several pieces: the streamed file equals the text built at once.
    TlqXMLNode *list = doc.Append(QStringLiteral("lista"));
    for (int i = 0; i < 20000; ++i)
        list->Append(QStringLiteral("pozycja"), int32_t(i))->Attr().Append(QStringLiteral("n"), "ż");
    doc.SaveToFile(plain);
    QFile large(plain);
    ASSERT_TRUE(large.open(QIODevice::ReadOnly));
    const QByteArray streamed = large.readAll();
    // Guards the test itself: below 512 KiB (524288 bytes) the comparison might no longer cover
    // output in several pieces.
    EXPECT_GT(streamed.size(), 1 << 19);
    EXPECT_EQ(streamed, doc.SaveToBytes());
    ASSERT_TRUE(back.LoadFromFile(plain));
    // The number after ">" counts from zero: item i holds the value i, so 19999 is the last of the
    // 20000.
    EXPECT_EQ(back.NodeByPath(QStringLiteral("lista\\pozycja>19999"))->ValueInt(), 19999);

    // A file standing where a folder should be: the error reaches the caller.
    EXPECT_THROW(doc.SaveToFile(plain + QStringLiteral("/inside.xml")), TlqXMLError);
}

} // namespace
