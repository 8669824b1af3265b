// The nodes and attributes of the program's own XML tree: names compared ignoring case,
// values kept in their escaped form and decoded only when asked for.
#pragma once

#include "platform/xml/lq_xml_list.h"

#include <QBuffer>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

class QIODevice;
class TlqXMLNode;
class TlqXMLPersistent;
// Defined in lq_xml_parser.cpp; declared here for the friend lines below.
template <typename Unit> class TlqXMLParserT;

// The parser chooses by what follows '<': '?' gives nSpec, '!--' nComment, '&' nByteData, another
// '!' that opens no CDATA section nSpecEx, and anything else nNormal. It never sets
// nOutputXMLRawData.
enum TlqXMLNodeType { nNormal, nSpec, nSpecEx, nComment, nByteData, nOutputXMLRawData };

struct TlqXMLBuildConfig {
    bool Unicode = true;
    QString IndentStr = QStringLiteral("\t");
    QString NewLineStr = QStringLiteral("\r\n");
    bool SaveEmptyNode = false;
    bool SaveEmptyAttr = false;
    bool UseShortNode = true;
    bool TrimData = true;
    bool AddInfoNode = true;
};

// The escaped form of values and the typed readings of it, shared by nodes and attributes.
namespace lqxml
{
QString escapeValue(QStringView text);
QString decodeValue(const QString &raw);
bool readBool(const QString &raw, bool df);
int32_t readInt(const QString &raw, int32_t df);
double readExt(const QString &raw, double df);
// What the three write functions return is stored as a raw value without passing through
// escapeValue, so it has to be valid escaped text already.
QString writeBool(bool v);
QString writeInt(int32_t v);
QString writeExt(double v);
} // namespace lqxml

// Typed access to one escaped value; nodes and attributes read and write the same way.
class TlqXMLValue
{
public:
    const QString &ValueRAW() const { return FValueRAW; }
    // No escaping happens here: plain text with markup characters belongs in setValue.
    void setValueRAW(const QString &raw) { FValueRAW = raw; }
    // Decoded anew on each call and not kept, so hold on to the result when it is needed
    // repeatedly.
    QString Value() const { return lqxml::decodeValue(FValueRAW); }
    void setValue(QStringView text) { FValueRAW = lqxml::escapeValue(text); }

    bool ValueBool() const { return lqxml::readBool(FValueRAW, false); }
    void setValueBool(bool v) { FValueRAW = lqxml::writeBool(v); }
    int32_t ValueInt() const { return lqxml::readInt(FValueRAW, 0); }
    void setValueInt(int32_t v) { FValueRAW = lqxml::writeInt(v); }
    double ValueExt() const { return lqxml::readExt(FValueRAW, 0.0); }
    void setValueExt(double v) { FValueRAW = lqxml::writeExt(v); }

    // The type of `df` chooses the reading: ValueDf(1) reads an integer, ValueDf(1.0) a double.
    bool ValueDf(bool df) const { return lqxml::readBool(FValueRAW, df); }
    int32_t ValueDf(int32_t df) const { return lqxml::readInt(FValueRAW, df); }
    double ValueDf(double df) const { return lqxml::readExt(FValueRAW, df); }
    bool GetValueBoolDf(bool df) const { return ValueDf(df); }
    int32_t GetValueIntDf(int32_t df) const { return ValueDf(df); }
    // The name fixes the type whatever is passed: GetValueExtDf(1) reads a double where ValueDf(1)
    // would read an integer.
    double GetValueExtDf(double df) const { return ValueDf(df); }

protected:
    // The only copy of the value, in escaped form; the parser puts slices of its input here
    // directly.
    QString FValueRAW;
};

class TlqXMLAttr : public TlqXMLValue
{
public:
    TlqXMLAttr() = default;
    // Takes plain text and escapes it, unlike setValueRAW.
    TlqXMLAttr(const QString &AName, QStringView AValue) : FName(AName) { setValue(AValue); }
    // Attributes a load made live in its arena; `delete` frees only those made with `new`.
    static void operator delete(TlqXMLAttr *attr, std::destroying_delete_t);

    const QString &Name() const { return FName; }
    void setName(const QString &n) { FName = n; }

private:
    friend class TlqXMLParser;
    template <typename> friend class TlqXMLParserT;
    QString FName;
    // Set by the parser alone, right after it builds the item in arena memory. A wrong true would
    // leak a heap item; a wrong false would free memory that belongs to the arena.
    bool FInArena = false;
};

// Owns its attributes and keeps them in the order they were added. Names may repeat, which is why
// lookups take a number.
class TlqXMLAttrs
{
public:
    void Clear() { FAttrList.clear(); }
    void Add(TlqXMLAttr *attr);
    void Delete(int index);
    void DeleteByName(const QString &AttrName);
    TlqXMLAttr *Append(const QString &AttrName);
    TlqXMLAttr *Append(const QString &AttrName, QStringView Value);
    // Without this overload a string literal would turn into the bool one, since a pointer
    // converts to bool ahead of any class conversion.
    TlqXMLAttr *Append(const QString &AttrName, const char *Value)
    {
        return Append(AttrName, QString::fromUtf8(Value));
    }
    TlqXMLAttr *Append(const QString &AttrName, bool Value);
    TlqXMLAttr *Append(const QString &AttrName, int32_t Value);
    TlqXMLAttr *Append(const QString &AttrName, double Value);
    int FindIndex(const QString &AttrName, unsigned AttrNumber = 0) const;
    int Count() const { return int(FAttrList.size()); }
    TlqXMLAttr *AttrByName(const QString &AttrName, unsigned AttrNumber, bool CreateIfNotExists);
    TlqXMLAttr *AttrByName(const QString &AttrName, bool CreateIfNotExists)
    {
        return AttrByName(AttrName, 0, CreateIfNotExists);
    }
    TlqXMLAttr *AttrByIndex(int index) const;
    // Never null, but it adds an empty attribute when the name is missing. To read without
    // changing the tag, use AttrValueDf.
    TlqXMLAttr *GetByName(const QString &AAttrName) { return AttrByName(AAttrName, true); }

    bool AttrValueDf(const QString &AttrName, bool df) const;
    int32_t AttrValueDf(const QString &AttrName, int32_t df) const;
    double AttrValueDf(const QString &AttrName, double df) const;
    QString AttrValueDf(const QString &AttrName, const QString &df) const;
    // Keeps a literal default from being taken as bool, as with Append.
    QString AttrValueDf(const QString &AttrName, const char *df) const
    {
        return AttrValueDf(AttrName, QString::fromUtf8(df));
    }

private:
    friend class TlqXMLParser;
    template <typename> friend class TlqXMLParserT;
    friend class TlqXMLNode;
    const TlqXMLAttr *find(const QString &AttrName) const;
    lqxml::OwnedList<TlqXMLAttr> FAttrList;
};

// A node owns its children and has no link to its parent, so moving up the tree is left to the
// caller. Deleting a node does not take it out of its parent's list: use the parent's Delete.
class TlqXMLNode : public TlqXMLValue
{
public:
    TlqXMLNode() = default;
    TlqXMLNode(const QString &AName, TlqXMLNodeType ANodeType) : FName(AName), FNodeType(ANodeType) {}
    // Children have one owner each, so a node cannot be copied.
    TlqXMLNode(const TlqXMLNode &) = delete;
    TlqXMLNode &operator=(const TlqXMLNode &) = delete;
    ~TlqXMLNode();
    // Nodes a load made live in its arena; `delete` frees only those made with `new`.
    static void operator delete(TlqXMLNode *node, std::destroying_delete_t);

    void Clear();
    void Add(TlqXMLNode *node);
    void Delete(int index);
    void DeleteByName(const QString &NodeName);
    void MoveToIndex(TlqXMLNode *nChild, int DestIndex);

    // A second argument of type TlqXMLNodeType is the node's type, while a plain integer is its
    // value: Append(name, 3) stores 3.
    TlqXMLNode *Append(const QString &NodeName, TlqXMLNodeType NodeType = nNormal);
    TlqXMLNode *Append(const QString &NodeName, QStringView Value, TlqXMLNodeType NodeType = nNormal);
    // Catches string literals, which would otherwise choose the bool overload.
    TlqXMLNode *Append(const QString &NodeName, const char *Value, TlqXMLNodeType NodeType = nNormal)
    {
        return Append(NodeName, QString::fromUtf8(Value), NodeType);
    }
    TlqXMLNode *Append(const QString &NodeName, bool Value, TlqXMLNodeType NodeType = nNormal);
    TlqXMLNode *Append(const QString &NodeName, int32_t Value, TlqXMLNodeType NodeType = nNormal);
    TlqXMLNode *Append(const QString &NodeName, double Value, TlqXMLNodeType NodeType = nNormal);

    int FindIndex(const QString &NodeName, unsigned NodeNumber = 0, TlqXMLNodeType NodeType = nNormal,
                  bool CheckNodeType = false) const;
    int FindIndex(const TlqXMLNode *Node) const;
    int Count() const { return int(FChildNodeList.size()); }
    TlqXMLNode *NodeByIndex(int index) const;
    TlqXMLNode *NodeByName(const QString &NodeName, unsigned NodeNumber, bool CreateIfNotExists,
                           TlqXMLNodeType NodeType = nNormal, bool CheckNodeType = false);
    // With two arguments the second is always the create flag: NodeByName(name, 1) creates a
    // missing node and does not look for the second one. A number needs the three-argument form
    // above.
    TlqXMLNode *NodeByName(const QString &NodeName, bool CreateIfNotExists = false,
                           TlqXMLNodeType NodeType = nNormal, bool CheckNodeType = false)
    {
        return NodeByName(NodeName, 0, CreateIfNotExists, NodeType, CheckNodeType);
    }
    // Never null: a missing child is appended, so this changes the tree even when meant for
    // reading.
    TlqXMLNode *GetByName(const QString &ANodeName) { return NodeByName(ANodeName, true); }
    TlqXMLNode *NodeByPath(const QString &NodePath, bool CreateIfNotExists = false);
    TlqXMLNode *NodeByAttr(const QString &NodeName, const QStringList &AttrNames,
                           const QStringList &AttrValues, bool CreateIfNotExists = false);
    TlqXMLNode *FindNode(const QString &NodeName, const QStringList &AttrNames, const QStringList &AttrValues,
                         bool Recursive);

    // These readings leave the tree as it is: a missing child gives `df` and is not created.
    bool NodeValueDf(const QString &NodeName, bool df) const;
    int32_t NodeValueDf(const QString &NodeName, int32_t df) const;
    double NodeValueDf(const QString &NodeName, double df) const;
    QString NodeValueDf(const QString &NodeName, const QString &df) const;
    QString NodeValueDf(const QString &NodeName, const char *df) const
    {
        return NodeValueDf(NodeName, QString::fromUtf8(df));
    }

    // The node writer; the text goes out as UTF-16 or Windows-1250 as BuildConfig.Unicode says.
    void SaveToStream(QIODevice *AStream, const TlqXMLBuildConfig &BuildConfig,
                      const QString &LineBegin) const;
    // What SaveToStream writes with Unicode set, as a string (byte data is not text: avoid it here).
    QString SaveToString(const TlqXMLBuildConfig &BuildConfig, const QString &LineBegin) const;

    // Object storage: properties of `obj` as children of this node.
    void WriteObject(TlqXMLPersistent *obj);
    void ReadObject(TlqXMLPersistent *obj);
    void WriteObject(const QStringList &ss) { WriteStrings(ss); }
    void ReadObject(QStringList &ss) { ReadStrings(ss); }
    void WriteStrings(const QStringList &ss);
    void ReadStrings(QStringList &ss);

    TlqXMLAttrs &Attr() { return FlqXMLAttrs; }
    const TlqXMLAttrs &Attr() const { return FlqXMLAttrs; }
    const QString &Name() const { return FName; }
    void setName(const QString &n) { FName = n; }
    const QString &CData() const;
    void setCData(const QString &c);
    TlqXMLNodeType NodeType() const { return FNodeType; }
    void setNodeType(TlqXMLNodeType t) { FNodeType = t; }
    // The parser sets this when it meets the closing tag. Its repairUnclosed moves the children of
    // a node without it up, to follow that node as siblings.
    bool HasEndTag() const { return FHasEndTag; }
    void setHasEndTag(bool b) { FHasEndTag = b; }
    // Made on first use: most nodes never carry bytes.
    QBuffer *ByteStream();
    // Null when the node has no stream. On a non-const node the overload above is chosen and makes
    // one, so test for bytes through a const reference.
    const QBuffer *ByteStream() const { return FRare ? FRare->ByteStream.get() : nullptr; }

private:
    friend class TlqXMLParser;
    template <typename> friend class TlqXMLParserT;
    friend class TlqXMLWriter;
    const TlqXMLNode *findChild(const QString &NodeName) const;

    // What few nodes carry, kept apart so that every other node stays small.
    struct Rare {
        // The parser stores a CDATA section here on the node around it, not as a child; a later
        // section replaces an earlier one.
        QString CData;
        std::unique_ptr<QBuffer> ByteStream;
    };
    Rare &rare();

    TlqXMLAttrs FlqXMLAttrs;
    QString FName;
    // Null until rare() is first called.
    std::unique_ptr<Rare> FRare;
    // After a load both the list and the nodes in it may lie in the arena, whose memory must
    // outlive them: their destructors still run there.
    lqxml::OwnedList<TlqXMLNode> FChildNodeList;
    TlqXMLNodeType FNodeType = nNormal;
    // False for nodes made by hand until set.
    bool FHasEndTag = false;
    bool FInArena = false;
};
