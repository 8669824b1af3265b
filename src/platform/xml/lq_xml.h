// The program's own XML document: a tolerant parser into a tree of TlqXMLNode, a writer
// back to UTF-16 or Windows-1250 text, and lookups applied to the document's root.
#pragma once

#include "platform/xml/lq_xml_arena.h"
#include "platform/xml/lq_xml_error.h"
#include "platform/xml/lq_xml_node.h"

#include <QByteArrayView>
#include <functional>

class TlqXML;
class TlqXMLWriter;

// Called for every parsed node once its content is read, before it joins its parent.
using TlqXMLOnParseNode =
    std::function<void(TlqXML *Document, TlqXMLNode *Node, bool &DeleteNode, bool &BreakParsing)>;

class TlqXML
{
public:
    // Elements nested deeper than this make the load fail instead of exhausting the stack.
    static constexpr int MaxDepth = 1000;

    explicit TlqXML(bool SettingsForSmallOutput = false);
    TlqXML(const TlqXML &) = delete;
    TlqXML &operator=(const TlqXML &) = delete;

    bool LoadFromFile(const QString &FileName, bool ForceUnicodeWithoutID = false,
                      const TlqXMLOnParseNode &AOnParseNode = {});
    bool LoadFromFile_Buffered(const QString &FileName, bool ForceUnicodeWithoutID = false,
                               const TlqXMLOnParseNode &AOnParseNode = {});
    bool LoadFromStream(QIODevice *AStream, bool ForceUnicodeWithoutID = false,
                        const TlqXMLOnParseNode &AOnParseNode = {});
    bool LoadFromString(const QString &AString, bool ForceUnicodeWithoutID = true,
                        const TlqXMLOnParseNode &AOnParseNode = {});
    // The bytes of a file or stream, as the stream loads see them.
    bool LoadFromBytes(QByteArrayView bytes, bool ForceUnicodeWithoutID = false,
                       const TlqXMLOnParseNode &AOnParseNode = {});

    void SaveToFile(const QString &FileName, bool BuildWithoutUnicodeID = false);
    void SaveToFile_Buffered(const QString &FileName, bool BuildWithoutUnicodeID = false);
    void SaveToStream(QIODevice *AStream, bool BuildWithoutUnicodeID = false);
    QString SaveToString(bool BuildWithoutUnicodeID = false);
    QByteArray SaveToBytes(bool BuildWithoutUnicodeID = false);

    void Clear() { FXML->Clear(); }
    void Add(TlqXMLNode *node) { FXML->Add(node); }
    void Delete(int index) { FXML->Delete(index); }
    void DeleteByName(const QString &NodeName) { FXML->DeleteByName(NodeName); }
    TlqXMLNode *Append(const QString &NodeName, TlqXMLNodeType NodeType = nNormal)
    {
        return FXML->Append(NodeName, NodeType);
    }
    template <typename V>
    TlqXMLNode *Append(const QString &NodeName, V Value, TlqXMLNodeType NodeType = nNormal)
    {
        return FXML->Append(NodeName, Value, NodeType);
    }
    int FindIndex(const QString &NodeName) const { return FXML->FindIndex(NodeName); }
    int Count() const { return FXML->Count(); }
    TlqXMLNode *NodeByName(const QString &NodeName, bool CreateIfNotExists = false,
                           TlqXMLNodeType NewNodeType = nNormal)
    {
        return FXML->NodeByName(NodeName, CreateIfNotExists, NewNodeType, false);
    }
    TlqXMLNode *NodeByIndex(int index) const { return FXML->NodeByIndex(index); }
    TlqXMLNode *NodeByAttr(const QString &NodeName, const QStringList &AttrNames,
                           const QStringList &AttrValues, bool CreateIfNotExists = false)
    {
        return FXML->NodeByAttr(NodeName, AttrNames, AttrValues, CreateIfNotExists);
    }
    TlqXMLNode *NodeByPath(const QString &NodePath, bool CreateIfNotExists = false)
    {
        return FXML->NodeByPath(NodePath, CreateIfNotExists);
    }
    TlqXMLNode *GetByName(const QString &ANodeName) { return FXML->GetByName(ANodeName); }

    TlqXMLNode *MainNode() const { return FXML.get(); }
    bool AllowNoEndTag() const { return FAllowNoEndTag; }
    void setAllowNoEndTag(bool b) { FAllowNoEndTag = b; }
    const TlqXMLBuildConfig &BuildConfig() const { return FBuildConfig; }
    void setBuildConfig(const TlqXMLBuildConfig &c) { FBuildConfig = c; }
    bool Unicode() const { return FBuildConfig.Unicode; }
    void setUnicode(bool b) { FBuildConfig.Unicode = b; }
    const QString &IndentStr() const { return FBuildConfig.IndentStr; }
    void setIndentStr(const QString &s) { FBuildConfig.IndentStr = s; }
    const QString &NewLineStr() const { return FBuildConfig.NewLineStr; }
    void setNewLineStr(const QString &s) { FBuildConfig.NewLineStr = s; }
    bool SaveEmptyNode() const { return FBuildConfig.SaveEmptyNode; }
    void setSaveEmptyNode(bool b) { FBuildConfig.SaveEmptyNode = b; }
    bool SaveEmptyAttr() const { return FBuildConfig.SaveEmptyAttr; }
    void setSaveEmptyAttr(bool b) { FBuildConfig.SaveEmptyAttr = b; }
    bool UseShortNode() const { return FBuildConfig.UseShortNode; }
    void setUseShortNode(bool b) { FBuildConfig.UseShortNode = b; }
    bool TrimData() const { return FBuildConfig.TrimData; }
    void setTrimData(bool b) { FBuildConfig.TrimData = b; }
    bool AddInfoNode() const { return FBuildConfig.AddInfoNode; }
    void setAddInfoNode(bool b) { FBuildConfig.AddInfoNode = b; }

private:
    bool parse(QStringView text, QByteArrayView singleBytes, const TlqXMLOnParseNode &AOnParseNode);
    // Empties the tree for a new load, and with it the arena of the last one.
    void clearForLoad();
    void prepareInfoNode(bool bomWritten);
    // The mark, the declaration and the nodes, as every save writes them.
    void writeDocument(TlqXMLWriter &writer, bool BuildWithoutUnicodeID);

    // Before the tree: the nodes a load made in it go before it does.
    lqxml::ItemArena FArena;
    std::unique_ptr<TlqXMLNode> FXML;
    TlqXMLBuildConfig FBuildConfig;
    bool FAllowNoEndTag = false;
};
