// Building, finding and moving nodes and attributes of the XML tree.
#include "platform/xml/lq_xml_node.h"

#include <algorithm>

namespace
{

// QString compares by Unicode case here, so "Id" and "ID" are one name. NodeByAttr uses it for
// attribute values too.
bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A freshly appended node or attribute given its escaped value.
template <typename Item> Item *withRaw(Item *item, const QString &raw)
{
    // Stored as it stands: the caller must pass text already escaped, which is why plain text goes
    // through escapeValue first and a number through its write function.
    item->setValueRAW(raw);
    return item;
}

// The typed reading of a child node or attribute, or `df` when there is none.
template <typename T> T valueOr(const TlqXMLValue *item, T df)
{
    // T is deduced from `df`, and with it the ValueDf overload: bool, int32_t or double. The null
    // test comes first because callers pass on the result of a lookup that may have found nothing.
    return item ? item->ValueDf(df) : df;
}

QString textOr(const TlqXMLValue *item, const QString &df)
{
    // `df` stands in for a missing item only. An item that exists with an empty value gives that
    // value.
    return item ? item->Value() : df;
}

} // namespace

void TlqXMLAttr::operator delete(TlqXMLAttr *attr, std::destroying_delete_t)
{
    // Read before the destructor runs, since the object may not be touched after it. A destroying
    // delete gets the object still alive, so it has to call the destructor itself.
    const bool inArena = attr->FInArena;
    attr->~TlqXMLAttr();
    if (!inArena)
        ::operator delete(attr);
}

// ---- TlqXMLAttrs -------------------------------------------------------------------------

void TlqXMLAttrs::Add(TlqXMLAttr *attr)
{
    // The list takes ownership here, so `attr` must not belong to another list.
    FAttrList.emplace_back(attr);
}

void TlqXMLAttrs::Delete(int index)
{
    // An index out of range is ignored, so the -1 FindIndex gives for an unknown name makes
    // DeleteByName do nothing.
    if (index >= 0 && index < Count())
        FAttrList.erase(FAttrList.begin() + index);
}

void TlqXMLAttrs::DeleteByName(const QString &AttrName)
{
    // Removes the first attribute of that name only; later ones with the same name stay.
    Delete(FindIndex(AttrName));
}

TlqXMLAttr *TlqXMLAttrs::Append(const QString &AttrName)
{
    // There is no check for an existing name: a second call with the same name adds a second
    // attribute.
    auto *a = new TlqXMLAttr;
    a->setName(AttrName);
    Add(a);
    // The pointer stays good while the list grows, because growing moves the owning pointers and
    // not the attributes. It dies with Delete or Clear.
    return a;
}

TlqXMLAttr *TlqXMLAttrs::Append(const QString &AttrName, QStringView Value)
{
    return withRaw(Append(AttrName), lqxml::escapeValue(Value));
}

TlqXMLAttr *TlqXMLAttrs::Append(const QString &AttrName, bool Value)
{
    return withRaw(Append(AttrName), lqxml::writeBool(Value));
}

TlqXMLAttr *TlqXMLAttrs::Append(const QString &AttrName, int32_t Value)
{
    return withRaw(Append(AttrName), lqxml::writeInt(Value));
}

TlqXMLAttr *TlqXMLAttrs::Append(const QString &AttrName, double Value)
{
    return withRaw(Append(AttrName), lqxml::writeExt(Value));
}

int TlqXMLAttrs::FindIndex(const QString &AttrName, unsigned AttrNumber) const
{
    for (int i = 0; i < Count(); ++i) {
        // AttrNumber counts matches from zero, not positions. Among a, b, A, looking for "a" with
        // number 1 skips index 0, passes over b and returns 2.
        if (sameName(FAttrList[size_t(i)]->Name(), AttrName)) {
            if (AttrNumber == 0)
                return i;
            --AttrNumber;
        }
    }
    return -1;
}

TlqXMLAttr *TlqXMLAttrs::AttrByName(const QString &AttrName, unsigned AttrNumber, bool CreateIfNotExists)
{
    const int i = FindIndex(AttrName, AttrNumber);
    if (i >= 0)
        return FAttrList[size_t(i)].get();
    // The new attribute goes last whatever AttrNumber asked for: with one match present and number
    // 3 wanted, it becomes the second match.
    return CreateIfNotExists ? Append(AttrName) : nullptr;
}

TlqXMLAttr *TlqXMLAttrs::AttrByIndex(int index) const
{
    return index >= 0 && index < Count() ? FAttrList[size_t(index)].get() : nullptr;
}

const TlqXMLAttr *TlqXMLAttrs::find(const QString &AttrName) const
{
    // A name not found gives -1, which AttrByIndex turns into null.
    return AttrByIndex(FindIndex(AttrName));
}

bool TlqXMLAttrs::AttrValueDf(const QString &AttrName, bool df) const
{
    return valueOr(find(AttrName), df);
}

int32_t TlqXMLAttrs::AttrValueDf(const QString &AttrName, int32_t df) const
{
    return valueOr(find(AttrName), df);
}

double TlqXMLAttrs::AttrValueDf(const QString &AttrName, double df) const
{
    return valueOr(find(AttrName), df);
}

QString TlqXMLAttrs::AttrValueDf(const QString &AttrName, const QString &df) const
{
    return textOr(find(AttrName), df);
}

// ---- TlqXMLNode --------------------------------------------------------------------------

// Deep trees free their children one level at a time, not by recursion on the stack, so a
// hostile answer nested a million deep cannot overflow it.
TlqXMLNode::~TlqXMLNode()
{
    // Each node taken from `pending` hands its children over before it dies, so its own destructor
    // finds an empty list and goes no deeper.
    lqxml::OwnedList<TlqXMLNode> pending = std::move(FChildNodeList);
    while (!pending.empty()) {
        std::unique_ptr<TlqXMLNode> n = std::move(pending.back());
        // The emptied slot must go before the children are pushed, or this would remove the last
        // of them instead.
        pending.pop_back();
        for (auto &c : n->FChildNodeList)
            pending.push_back(std::move(c));
        // Moving left null pointers in this list. Were they kept, the destructor of `n` would take
        // them for children and read through null.
        n->FChildNodeList.clear();
    }
}

void TlqXMLNode::operator delete(TlqXMLNode *node, std::destroying_delete_t)
{
    const bool inArena = node->FInArena;
    node->~TlqXMLNode();
    if (!inArena)
        ::operator delete(node);
}

void TlqXMLNode::Clear()
{
    // The list is taken out first, so that this node already shows no children while they are
    // destroyed. Name, type, end tag flag, CData and byte stream are left as they were.
    lqxml::OwnedList<TlqXMLNode> doomed = std::move(FChildNodeList);
    doomed.clear();
    FValueRAW.clear();
    FlqXMLAttrs.Clear();
}

void TlqXMLNode::Add(TlqXMLNode *node)
{
    FChildNodeList.emplace_back(node);
}

void TlqXMLNode::Delete(int index)
{
    // The child goes with its whole subtree, and pointers into it become invalid. An index out of
    // range does nothing.
    if (index >= 0 && index < Count())
        FChildNodeList.erase(FChildNodeList.begin() + index);
}

void TlqXMLNode::DeleteByName(const QString &NodeName)
{
    Delete(FindIndex(NodeName));
}

void TlqXMLNode::MoveToIndex(TlqXMLNode *nChild, int DestIndex)
{
    // The child is found by its address; a node that is not a direct child gives -1 and nothing
    // moves.
    const int from = FindIndex(nChild);
    if (from < 0 || DestIndex < 0 || DestIndex >= Count() || from == DestIndex)
        return;
    auto first = FChildNodeList.begin();
    // Only the stretch between the two places turns, so the other children keep their order. With
    // A B C D, moving A to 2 gives B C A D, and moving D to 1 gives A D B C.
    if (from < DestIndex)
        std::rotate(first + from, first + from + 1, first + DestIndex + 1);
    else
        std::rotate(first + DestIndex, first + from, first + from + 1);
}

TlqXMLNode *TlqXMLNode::Append(const QString &NodeName, TlqXMLNodeType NodeType)
{
    auto *n = new TlqXMLNode(NodeName, NodeType);
    // This node owns the new one from here on; the caller gets a pointer to use, not to delete.
    Add(n);
    return n;
}

TlqXMLNode *TlqXMLNode::Append(const QString &NodeName, QStringView Value, TlqXMLNodeType NodeType)
{
    // The text is escaped on the way in, so Value() is the way to read it back and ValueRAW()
    // shows the escaped form.
    return withRaw(Append(NodeName, NodeType), lqxml::escapeValue(Value));
}

TlqXMLNode *TlqXMLNode::Append(const QString &NodeName, bool Value, TlqXMLNodeType NodeType)
{
    return withRaw(Append(NodeName, NodeType), lqxml::writeBool(Value));
}

TlqXMLNode *TlqXMLNode::Append(const QString &NodeName, int32_t Value, TlqXMLNodeType NodeType)
{
    return withRaw(Append(NodeName, NodeType), lqxml::writeInt(Value));
}

TlqXMLNode *TlqXMLNode::Append(const QString &NodeName, double Value, TlqXMLNodeType NodeType)
{
    return withRaw(Append(NodeName, NodeType), lqxml::writeExt(Value));
}

int TlqXMLNode::FindIndex(const QString &NodeName, unsigned NodeNumber, TlqXMLNodeType NodeType,
                          bool CheckNodeType) const
{
    for (int i = 0; i < Count(); ++i) {
        const TlqXMLNode *c = FChildNodeList[size_t(i)].get();
        // NodeType counts for nothing unless CheckNodeType is set. NodeNumber goes down only for
        // children that pass both tests.
        if ((!CheckNodeType || c->FNodeType == NodeType) && sameName(c->FName, NodeName)) {
            if (NodeNumber == 0)
                return i;
            --NodeNumber;
        }
    }
    return -1;
}

int TlqXMLNode::FindIndex(const TlqXMLNode *Node) const
{
    for (int i = 0; i < Count(); ++i) {
        // Compares addresses, so a different child with the same name is no match.
        if (FChildNodeList[size_t(i)].get() == Node)
            return i;
    }
    return -1;
}

TlqXMLNode *TlqXMLNode::NodeByIndex(int index) const
{
    return index >= 0 && index < Count() ? FChildNodeList[size_t(index)].get() : nullptr;
}

TlqXMLNode *TlqXMLNode::NodeByName(const QString &NodeName, unsigned NodeNumber, bool CreateIfNotExists,
                                   TlqXMLNodeType NodeType, bool CheckNodeType)
{
    const int i = FindIndex(NodeName, NodeNumber, NodeType, CheckNodeType);
    if (i >= 0)
        return FChildNodeList[size_t(i)].get();
    // NodeType is given to the new node even when CheckNodeType was off for the search.
    return CreateIfNotExists ? Append(NodeName, NodeType) : nullptr;
}

TlqXMLNode *TlqXMLNode::NodeByPath(const QString &NodePath, bool CreateIfNotExists)
{
    // An empty path names the node itself.
    if (NodePath.isEmpty())
        return this;
    TlqXMLNode *node = this;
    // Each step goes down one level: "list\item>2" takes the first child "list", then the third
    // "item" in it, as numbers start at zero.
    const QStringList steps = NodePath.split(u'\\');
    for (qsizetype s = 0; s < steps.size(); ++s) {
        const QString &step = steps[s];
        // The trailing "\" of "a\b\" leaves an empty last step that means nothing.
        if (step.isEmpty() && s == steps.size() - 1 && s > 0)
            break;
        QString name = step;
        unsigned number = 0;
        const qsizetype mark = step.indexOf(u'>');
        if (mark >= 0) {
            name = step.first(mark);
            bool ok = false;
            const uint n = step.sliced(mark + 1).toUInt(&ok, 10);
            // A mark with no readable number after it means the first match: "item>" and "item>x"
            // both act as "item".
            number = ok ? n : 0;
        }
        // Finds a child of any type but creates normal ones. A created child is the next of its
        // name, whatever number the step gave.
        node = node->NodeByName(name, number, CreateIfNotExists, nNormal, false);
        if (!node)
            return nullptr;
    }
    return node;
}

TlqXMLNode *TlqXMLNode::NodeByAttr(const QString &NodeName, const QStringList &AttrNames,
                                   const QStringList &AttrValues, bool CreateIfNotExists)
{
    // The two lists are read in pairs, so lists of different length match nothing and create
    // nothing either.
    if (AttrNames.size() != AttrValues.size())
        return nullptr;
    if (AttrNames.isEmpty())
        return NodeByName(NodeName, CreateIfNotExists, nNormal, false);
    for (const auto &child : FChildNodeList) {
        if (!sameName(child->FName, NodeName))
            continue;
        // Each wanted attribute must be present with its value, ignoring case; further attributes
        // on the child do not matter.
        bool all = true;
        for (qsizetype i = 0; all && i < AttrNames.size(); ++i) {
            // Only the first attribute of a name is looked at, and its value is compared decoded,
            // so callers pass plain text.
            const TlqXMLAttr *a = child->FlqXMLAttrs.find(AttrNames[i]);
            all = a && sameName(a->Value(), AttrValues[i]);
        }
        if (all)
            return child.get();
    }
    if (!CreateIfNotExists)
        return nullptr;
    TlqXMLNode *n = Append(NodeName, nNormal);
    for (qsizetype i = 0; i < AttrNames.size(); ++i)
        n->FlqXMLAttrs.Append(AttrNames[i], QStringView(AttrValues[i]));
    return n;
}

TlqXMLNode *TlqXMLNode::FindNode(const QString &NodeName, const QStringList &AttrNames,
                                 const QStringList &AttrValues, bool Recursive)
{
    // The direct children are tried before any deeper level, so a direct match wins over one
    // inside an earlier sibling. This node itself is not tested.
    if (TlqXMLNode *hit = NodeByAttr(NodeName, AttrNames, AttrValues, false))
        return hit;
    if (!Recursive)
        return nullptr;
    for (const auto &child : FChildNodeList) {
        // Depth first: the whole subtree of one child is searched before the next child, with one
        // more call on the stack for each level.
        if (TlqXMLNode *hit = child->FindNode(NodeName, AttrNames, AttrValues, true))
            return hit;
    }
    return nullptr;
}

const TlqXMLNode *TlqXMLNode::findChild(const QString &NodeName) const
{
    // The first child of that name, of any type, since the type check is off.
    return NodeByIndex(FindIndex(NodeName, 0, nNormal, false));
}

bool TlqXMLNode::NodeValueDf(const QString &NodeName, bool df) const
{
    return valueOr(findChild(NodeName), df);
}

int32_t TlqXMLNode::NodeValueDf(const QString &NodeName, int32_t df) const
{
    return valueOr(findChild(NodeName), df);
}

double TlqXMLNode::NodeValueDf(const QString &NodeName, double df) const
{
    return valueOr(findChild(NodeName), df);
}

QString TlqXMLNode::NodeValueDf(const QString &NodeName, const QString &df) const
{
    return textOr(findChild(NodeName), df);
}

TlqXMLNode::Rare &TlqXMLNode::rare()
{
    if (!FRare)
        FRare = std::make_unique<Rare>();
    return *FRare;
}

const QString &TlqXMLNode::CData() const
{
    // One shared empty string, so that a reference can be returned without making a Rare just for
    // reading.
    static const QString none;
    return FRare ? FRare->CData : none;
}

void TlqXMLNode::setCData(const QString &c)
{
    // An empty text makes no Rare on a node without one, yet still clears a CData set before.
    if (FRare || !c.isEmpty())
        rare().CData = c;
}

QBuffer *TlqXMLNode::ByteStream()
{
    Rare &r = rare();
    if (!r.ByteStream) {
        r.ByteStream = std::make_unique<QBuffer>();
        // Opened once, when made; later calls return the same buffer with its position where it
        // was left. The node keeps ownership.
        r.ByteStream->open(QIODevice::ReadWrite);
    }
    return r.ByteStream.get();
}
