// A libxml2 document held by its owner, and a small writer of elements in one namespace: the
// e-prescription documents are built, validated and signed as libxml2 trees.
#pragma once

#include <QByteArray>
#include <QString>
#include <libxml/tree.h>
#include <memory>

namespace kalvora::eprescriptions
{

struct XmlDocFree {
    void operator()(xmlDoc *doc) const { xmlFreeDoc(doc); }
};
using XmlDoc = std::unique_ptr<xmlDoc, XmlDocFree>;

// The document as UTF-8 bytes, exactly as libxml2 writes it (the XML declaration first).
QByteArray zapisz_xml(xmlDoc *doc);

// The bytes parsed into a tree, or null with the parser's first error in `blad`. Never loads an
// external entity or a DTD from the network.
XmlDoc wczytaj_xml(const QByteArray &bytes, QString *blad = nullptr);

// One element being written: children in the element's own namespace, attributes plain.
class Element
{
public:
    Element(xmlNode *node) : m_node(node) {}

    Element dziecko(const char *name) const;
    // A child with text (escaped by libxml2).
    Element dziecko(const char *name, const QString &text) const;
    Element dzieckoNs(xmlNs *ns, const char *name) const;
    const Element &atr(const char *name, const QString &value) const;
    const Element &atr(const char *name, const char *value) const;
    const Element &atrNs(xmlNs *ns, const char *name, const char *value) const;
    void tekst(const QString &text) const;
    xmlNode *node() const { return m_node; }

private:
    xmlNode *m_node;
};

} // namespace kalvora::eprescriptions
