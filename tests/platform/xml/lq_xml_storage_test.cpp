// Object storage: every property kind written as text and read back, what is skipped,
// and the objects that store a part of themselves.
#include "platform/xml/lq_xml.h"
#include "platform/xml/lq_xml_storage.h"

#include <QMap>
#include <gtest/gtest.h>

namespace
{

using Kind = TlqXMLPropertyKind;

// A property bag standing for a class with published properties.
class Bag : public TlqXMLPersistent
{
public:
    // For Enumeration and Set the position of an identifier is its meaning: clBlue has ordinal 2,
    // and fsUnderline is bit 2, worth 4. Reordering these lists changes what stored numbers stand
    // for.
    std::vector<TlqXMLPropertyInfo> storedProperties() const override
    {
        return {{QStringLiteral("Count"), Kind::Integer, {}},
                {QStringLiteral("Big"), Kind::Int64, {}},
                {QStringLiteral("Letter"), Kind::Char, {}},
                TlqXMLPropertyInfo::boolean(QStringLiteral("Active")),
                {QStringLiteral("Colour"), Kind::Enumeration, {"clRed", "clGreen", "clBlue"}},
                {QStringLiteral("Ratio"), Kind::Single, {}},
                {QStringLiteral("Price"), Kind::Double, {}},
                {QStringLiteral("Name"), Kind::String, {}},
                {QStringLiteral("Styles"), Kind::Set, {"fsBold", "fsItalic", "fsUnderline"}},
                {QStringLiteral("Any"), Kind::Variant, {}},
                {QStringLiteral("OnClick"), Kind::Event, {}},
                {QStringLiteral("Child"), Kind::Object, {}}};
    }
    // A name without an entry gives an invalid QVariant; OnClick never gets one in these tests.
    QVariant storedValue(const QString &name) const override { return values.value(name); }
    void setStoredValue(const QString &name, const QVariant &value) override { values[name] = value; }
    TlqXMLPersistent *storedObject(const QString &name) override
    {
        return name == QLatin1StringView("Child") ? child : nullptr;
    }

    QMap<QString, QVariant> values;
    // Not owned: the object must outlive the writing or reading that uses it.
    Bag *child = nullptr;
};

// Stores its own mark as an attribute and lets a flag decide whether the declared Title is handled
// as well, so a test can tell the two paths apart.
class Framed : public TlqXMLStorageObject
{
public:
    std::vector<TlqXMLPropertyInfo> storedProperties() const override
    {
        return {{QStringLiteral("Title"), Kind::String, {}}};
    }
    // The name can be ignored because Title is the sole property.
    QVariant storedValue(const QString &) const override { return title; }
    void setStoredValue(const QString &, const QVariant &v) override { title = v.toString(); }
    bool StorePropertiesInXML() override { return storeProperties; }
    void SaveToXMLNode(TlqXMLNode *node) override
    {
        node->Attr().GetByName(QStringLiteral("own"))->setValue(u"1");
    }
    void LoadFromXMLNode(TlqXMLNode *node) override
    {
        own = node->Attr().AttrValueDf(QStringLiteral("own"), "");
    }

    bool storeProperties = true;
    QString title;
    QString own;
};

// The values are picked to show the conversions: Big needs more than 32 bits, Name needs escaping,
// and Styles 5 is 1 + 4, so fsBold and fsUnderline without fsItalic.
Bag filled()
{
    Bag b;
    b.values = {{"Count", -42},
                {"Big", qlonglong(1) << 40},
                {"Letter", QVariant::fromValue(QChar(u'ż'))},
                {"Active", 1},
                {"Colour", 2},
                {"Ratio", 0.1},
                {"Price", 1.0 / 3},
                {"Name", QStringLiteral("A & <B>")},
                {"Styles", 5u},
                {"Any", QStringLiteral("v")}};
    return b;
}

TEST(XmlStorage, WritesEveryKindAsTextAndReadsItBack)
{
    Bag inner;
    inner.values = {{"Name", QStringLiteral("inner")}};
    Bag source = filled();
    source.child = &inner;
    TlqXMLNode node;
    node.WriteObject(&source);

    // Single is written in its short form, 0.1, and Double with 15 significant digits, so a third
    // loses its tail.
    const QMap<QString, QString> texts{{"Count", "-42"},
                                       {"Big", "1099511627776"},
                                       {"Letter", "ż"},
                                       {"Active", "True"},
                                       {"Colour", "clBlue"},
                                       {"Ratio", "0.1"},
                                       {"Price", "0.333333333333333"},
                                       {"Name", "A & <B>"},
                                       {"Styles", "[fsBold,fsUnderline]"},
                                       {"Any", "v"}};
    for (auto it = texts.begin(); it != texts.end(); ++it)
        EXPECT_EQ(node.NodeValueDf(it.key(), "?"), it.value()) << it.key().toStdString();
    // Events have no text form and leave no node behind.
    EXPECT_EQ(node.NodeByName(QStringLiteral("OnClick")), nullptr);
    EXPECT_EQ(node.NodeByPath(QStringLiteral("Child\\Name"))->Value(), QStringLiteral("inner"));

    Bag innerBack;
    Bag back;
    // Set before reading, because the reader fills the object that storedObject returns.
    back.child = &innerBack;
    node.ReadObject(&back);
    EXPECT_EQ(back.values["Count"].toInt(), -42);
    EXPECT_EQ(back.values["Big"].toLongLong(), qlonglong(1) << 40);
    EXPECT_EQ(back.values["Letter"].value<QChar>(), QChar(u'ż'));
    EXPECT_EQ(back.values["Active"].toInt(), 1);
    EXPECT_EQ(back.values["Colour"].toInt(), 2);
    EXPECT_FLOAT_EQ(float(back.values["Ratio"].toDouble()), 0.1f);
    // Compared with the 15 digits that were written, not with 1.0 / 3.
    EXPECT_DOUBLE_EQ(back.values["Price"].toDouble(), 0.333333333333333);
    EXPECT_EQ(back.values["Name"].toString(), QStringLiteral("A & <B>"));
    EXPECT_EQ(back.values["Styles"].toUInt(), 5u);
    EXPECT_EQ(innerBack.values["Name"].toString(), QStringLiteral("inner"));
}

TEST(XmlStorage, ReadingToleratesWhatItCanAndRefusesABadNumber)
{
    TlqXML doc;
    ASSERT_TRUE(doc.LoadFromString(
        QStringLiteral("<o><Count>x</Count><Letter/><Active>TRUE</Active><Colour>clPink</Colour>"
                       "<Styles>[ fsItalic , fsNone,fsBold]</Styles></o>")));
    // Starts from a filled bag, so a value that was left alone can be told from one that was
    // overwritten.
    Bag b = filled();
    doc.NodeByName(QStringLiteral("o"))->ReadObject(&b);
    // Unreadable text for an Integer becomes 0 and replaces the old -42, unlike the Price below,
    // which throws.
    EXPECT_EQ(b.values["Count"].toInt(), 0);
    EXPECT_TRUE(b.values["Letter"].value<QChar>().isNull());
    EXPECT_EQ(b.values["Active"].toInt(), 1);
    EXPECT_EQ(b.values["Colour"].toInt(), 2) << "an unknown identifier leaves the value";
    // Spaces around identifiers are dropped and the unknown fsNone is skipped: fsItalic is 2 and
    // fsBold 1, so 3 replaces the earlier 5.
    EXPECT_EQ(b.values["Styles"].toUInt(), 3u);
    EXPECT_EQ(b.values["Name"].toString(), QStringLiteral("A & <B>")) << "a missing node leaves the value";

    ASSERT_TRUE(doc.LoadFromString(QStringLiteral("<o><Price>1.5x</Price></o>")));
    // Text after the number is refused for a Double, not cut off.
    EXPECT_THROW(doc.NodeByName(QStringLiteral("o"))->ReadObject(&b), TlqXMLError);
}

TEST(XmlStorage, StorageObjectsGetTheirOwnCallFirst)
{
    for (const bool store : {true, false}) {
        Framed f;
        f.storeProperties = store;
        f.title = QStringLiteral("T");
        TlqXMLNode node;
        node.WriteObject(&f);
        // The object's own call runs whether or not its properties are stored.
        EXPECT_EQ(node.Attr().AttrValueDf(QStringLiteral("own"), ""), QStringLiteral("1"));
        EXPECT_EQ(node.NodeByName(QStringLiteral("Title")) != nullptr, store);

        // With store false the write left no Title, so this makes one; reading must then ignore it
        // and leave the title empty.
        node.GetByName(QStringLiteral("Title"))->setValue(u"changed");
        Framed back;
        back.storeProperties = store;
        node.ReadObject(&back);
        EXPECT_EQ(back.own, QStringLiteral("1"));
        EXPECT_EQ(back.title, store ? QStringLiteral("changed") : QString());
    }
}

TEST(XmlStorage, StringListsAddToWhatIsThere)
{
    TlqXMLNode node;
    node.WriteStrings({QStringLiteral("a"), QStringLiteral("b&c")});
    // The second write goes into the same Items node: one child under node, with 2 + 1 entries.
    node.WriteObject(QStringList{QStringLiteral("d")});
    EXPECT_EQ(node.Count(), 1);
    EXPECT_EQ(node.NodeByName(QStringLiteral("Items"))->Count(), 3);
    // Entries are named i and counted from 0, so >1 is the second; the raw value keeps its
    // escaping.
    EXPECT_EQ(node.NodeByPath(QStringLiteral("Items\\i>1"))->ValueRAW(), QStringLiteral("b&amp;c"));

    QStringList list{QStringLiteral("kept")};
    node.ReadStrings(list);
    // Reading appends to the list and does not clear it first.
    EXPECT_EQ(list, QStringList({"kept", "a", "b&c", "d"}));

    TlqXMLNode empty;
    QStringList none;
    empty.ReadObject(none);
    EXPECT_TRUE(none.isEmpty());
    // Reading a node without Items creates that node as a side effect, while the list stays empty.
    EXPECT_NE(empty.NodeByName(QStringLiteral("Items")), nullptr);
}

} // namespace
