// The tolerant one-pass parser behind TlqXML's loads: UTF-16 text or single-byte text in,
// nodes with their escaped values out; closing tags may differ in case and may be missing.
// The nodes and attributes it makes live in `items`, which must outlive them.
#pragma once

#include "platform/xml/lq_xml.h"

class TlqXMLParser
{
public:
    // Parses UTF-16 text into `root`; false on a malformed tag, a stray closing tag or a stop.
    static bool parseUtf16(TlqXML *doc, QStringView text, bool trimData, bool allowNoEndTag,
                           const TlqXMLOnParseNode &onParseNode, TlqXMLNode &root, lqxml::ItemArena &items);
    // The same for Windows-1250 bytes, decoded piece by piece as the tree is built.
    static bool parseSingleByte(TlqXML *doc, QByteArrayView bytes, bool trimData, bool allowNoEndTag,
                                const TlqXMLOnParseNode &onParseNode, TlqXMLNode &root,
                                lqxml::ItemArena &items);

    // Hands the children of every unclosed element to its parent, placed right after it.
    static void repairUnclosed(TlqXMLNode &node);
};
