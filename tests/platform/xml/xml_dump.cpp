/*
 * Turns a tree into text by mutual recursion: dumpNode writes one node and passes its children to
 * dumpChildren, which calls dumpNode for each. Values are taken raw, so escapes stay visible.
 */
#include "xml_dump.h"

QString dumpNode(const TlqXMLNode &node)
{
    // Indexed by the node type's number, so the order must match the enumeration.
    static const char *const marks[] = {"", "?", "!", "#", "&", "@"};
    QString s = QString::fromLatin1(marks[node.NodeType()]) + node.Name();
    if (!node.HasEndTag())
        s += u'~';
    if (node.Attr().Count()) {
        QStringList attrs;
        for (int i = 0; i < node.Attr().Count(); ++i)
            attrs << node.Attr().AttrByIndex(i)->Name() + u'=' + node.Attr().AttrByIndex(i)->ValueRAW();
        s += u'[' + attrs.join(u',') + u']';
    }
    if (!node.ValueRAW().isEmpty())
        s += QStringLiteral("=\"") + node.ValueRAW() + u'"';
    if (!node.CData().isEmpty())
        s += u'{' + node.CData() + u'}';
    if (node.Count())
        s += u'(' + dumpChildren(node) + u')';
    return s;
}

QString dumpChildren(const TlqXMLNode &node)
{
    QStringList parts;
    for (int i = 0; i < node.Count(); ++i)
        parts << dumpNode(*node.NodeByIndex(i));
    return parts.join(u' ');
}
