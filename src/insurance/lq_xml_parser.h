// The tolerant one-pass parser behind TlqXML's loads: UTF-16 text in, nodes with their
// escaped values out; closing tags may differ in case and, when allowed, may be missing.
#pragma once

#include "insurance/lq_xml.h"

class TlqXMLParser {
public:
    TlqXMLParser(TlqXML *doc, QStringView text, const char *ansiBytes, bool trimData, bool allowNoEndTag,
                 const TlqXMLOnParseNode &onParseNode);

    // Parses the whole text into `root`; false on a malformed tag, a stray closing tag or a stop.
    bool parseInto(TlqXMLNode &root);

    // Hands the children of every unclosed element to its parent, placed right after it.
    static void repairUnclosed(TlqXMLNode &node);

private:
    enum class Result { Ok, Fail, Break };
    enum class Tag { Ok, Fail, CData };

    char16_t read() { return pos < n ? p[pos++] : (++pos, u'\0'); }
    void skipWhitespace();
    qsizetype findChar(char16_t c) const;
    qsizetype findText(QStringView what) const;
    QString slice(qsizetype from, qsizetype to, bool trim) const;

    Result parseContent(TlqXMLNode &node, int depth);
    Tag parseTag(TlqXMLNode &node, TlqXMLNode &parent, bool &canHaveContent);
    bool parseAttributes(TlqXMLNode &node, bool &canHaveContent);
    void readByteData(TlqXMLNode &node);

    TlqXML *doc;
    const char16_t *p;
    qsizetype n;
    qsizetype pos = 0;
    const char *ansi;
    bool trimData;
    bool allowNoEndTag;
    const TlqXMLOnParseNode &onParseNode;
    QString realigned;
    QString reportedName;
    bool hasReportedName = false;
};
