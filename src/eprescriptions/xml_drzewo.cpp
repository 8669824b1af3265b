// The libxml2 tree helpers; see xml_drzewo.h.
#include "eprescriptions/xml_drzewo.h"

#include <libxml/parser.h>

namespace kalvora::eprescriptions
{

namespace
{
// Wraps libxml2 for callers that hold Qt strings. Bytes are parsed into an XmlDoc, Element methods
// grow the tree under m_node, and zapisz_xml dumps the tree back to bytes. Text crosses as UTF-8
// through x, which only casts the pointer, so the buffer behind it must outlive the call.
const xmlChar *x(const char *s)
{
    return reinterpret_cast<const xmlChar *>(s);
}
} // namespace

QByteArray zapisz_xml(xmlDoc *doc)
{
    xmlChar *mem = nullptr;
    int size = 0;
    // libxml2 allocates mem, so it is copied into out before xmlFree; if nothing is dumped, the
    // null pointer and zero size give an empty array.
    xmlDocDumpMemoryEnc(doc, &mem, &size, "UTF-8");
    QByteArray out(reinterpret_cast<const char *>(mem), size);
    xmlFree(mem);
    return out;
}

XmlDoc wczytaj_xml(const QByteArray &bytes, QString *blad)
{
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt) {
        if (blad)
            *blad = QStringLiteral("brak pamięci");
        return nullptr;
    }
    xmlDoc *doc = xmlCtxtReadMemory(ctxt, bytes.constData(), int(bytes.size()), nullptr, nullptr,
                                    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc && blad) {
        // The error belongs to ctxt, so it must be read before the context is freed.
        const xmlError *error = xmlCtxtGetLastError(ctxt);
        *blad = error && error->message ? QString::fromUtf8(error->message).trimmed()
                                        : QStringLiteral("to nie jest dokument XML");
        if (error)
            *blad = QStringLiteral("wiersz %1: %2").arg(error->line).arg(*blad);
    }
    xmlFreeParserCtxt(ctxt);
    return XmlDoc(doc);
}

Element Element::dziecko(const char *name) const
{
    return xmlNewChild(m_node, m_node->ns, x(name), nullptr);
}

Element Element::dziecko(const char *name, const QString &text) const
{
    Element e = dziecko(name);
    e.tekst(text);
    return e;
}

Element Element::dzieckoNs(xmlNs *ns, const char *name) const
{
    return xmlNewChild(m_node, ns, x(name), nullptr);
}

const Element &Element::atr(const char *name, const QString &value) const
{
    xmlSetProp(m_node, x(name), x(value.toUtf8().constData()));
    return *this;
}

const Element &Element::atr(const char *name, const char *value) const
{
    xmlSetProp(m_node, x(name), x(value));
    return *this;
}

const Element &Element::atrNs(xmlNs *ns, const char *name, const char *value) const
{
    xmlSetNsProp(m_node, ns, x(name), x(value));
    return *this;
}

void Element::tekst(const QString &text) const
{
    const QByteArray utf8 = text.toUtf8();
    // Text is added raw with its byte length and escaped on output, so an ampersand in a drug's
    // name needs no preparation; a second call appends.
    xmlNodeAddContentLen(m_node, x(utf8.constData()), int(utf8.size()));
}

} // namespace kalvora::eprescriptions
