// The parser reads one code unit at a time, forward only, stepping back at most a few units
// over what it has just read; values stay escaped until someone asks for them.
#include "insurance/lq_xml_parser.h"

#include <QtEndian>
#include <cstring>

namespace {

constexpr bool isWhitespace(char16_t c)
{
    return c == u'\t' || c == u'\n' || c == u'\r' || c == u' ';
}

constexpr bool isQuote(char16_t c)
{
    return c == u'"' || c == u'\'';
}

// Cuts every unit up to 0x20, control characters included, which is wider than isWhitespace() and
// its four characters.
QStringView trimmed(QStringView s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && s[b].unicode() <= 0x20)
        ++b;
    while (e > b && s[e - 1].unicode() <= 0x20)
        --e;
    return s.sliced(b, e - b);
}

} // namespace

TlqXMLParser::TlqXMLParser(TlqXML *doc, QStringView text, const char *ansiBytes, bool trimData,
                           bool allowNoEndTag, const TlqXMLOnParseNode &onParseNode)
    : doc(doc), p(text.utf16()), n(text.size()), ansi(ansiBytes), trimData(trimData),
      allowNoEndTag(allowNoEndTag), onParseNode(onParseNode)
{
}

void TlqXMLParser::skipWhitespace()
{
    while (pos < n && isWhitespace(p[pos]))
        ++pos;
}

// Gives an index from the start of the text, not from pos, or -1. The check comes first because
// read() steps past the end, so pos can be greater than n.
qsizetype TlqXMLParser::findChar(char16_t c) const
{
    if (pos >= n)
        return -1;
    return QStringView(p, n).indexOf(QChar(c), pos);
}

qsizetype TlqXMLParser::findText(QStringView what) const
{
    if (pos >= n)
        return -1;
    return QStringView(p, n).indexOf(what, pos);
}

QString TlqXMLParser::slice(qsizetype from, qsizetype to, bool trim) const
{
    QStringView s(p + from, to - from);
    if (trim)
        s = trimmed(s);
    return s.toString();
}

// Running out of text counts as success even with elements still open; they are just left without
// FHasEndTag. On failure or a stop, the nodes built so far stay in root.
bool TlqXMLParser::parseInto(TlqXMLNode &root)
{
    return parseContent(root, 0) == Result::Ok;
}

// Reads what lies inside `node` until its closing tag or the end of the text. Text directly after
// the opening tag was already stored by parseTag(), so here the value only grows by the pieces
// between children: with trimming on, "<x>one<b></b> two</x>" leaves "onetwo" in x.
TlqXMLParser::Result TlqXMLParser::parseContent(TlqXMLNode &node, int depth)
{
    while (pos < n) {
        // 1. Text up to the next tag belongs to this node.
        const qsizetype lt = findChar(u'<');
        const qsizetype end = lt < 0 ? n : lt;
        QStringView text(p + pos, end - pos);
        if (trimData)
            text = trimmed(text);
        if (!text.isEmpty())
            node.FValueRAW.append(text);
        if (lt < 0) {
            pos = n;
            return Result::Ok;
        }
        pos = lt + 1;

        // 2. A closing tag ends this node, or fails with the name it gives.
        if (read() == u'/') {
            const qsizetype from = pos;
            while (pos < n && !isWhitespace(p[pos]) && p[pos] != u'>')
                ++pos;
            const QStringView name(p + from, pos - from);
            skipWhitespace();
            if (read() == u'>' && name.compare(node.FName, Qt::CaseInsensitive) == 0) {
                node.FHasEndTag = true;
                return Result::Ok;
            }
            // The name is kept for the callers up the recursion: one of them may be the element
            // this tag really closes.
            reportedName = name.toString().toUpper();
            hasReportedName = true;
            return Result::Fail;
        }
        // read() moves pos even at the end of the text, so one step back always restores it.
        --pos;

        // 3. A child tag.
        auto child = std::make_unique<TlqXMLNode>();
        bool canHaveContent = true;
        const Tag tag = parseTag(*child, node, canHaveContent);
        if (tag == Tag::Fail) {
            // A malformed tag must not be mistaken for a missing end tag, so no name is left for
            // the levels above to match.
            hasReportedName = false;
            return Result::Fail;
        }
        // The section's text already went into this node, so the temporary child is dropped.
        if (tag == Tag::CData) {
            skipWhitespace();
            continue;
        }

        // 4. Its content; a closing tag naming this node closes it when missing end tags are allowed.
        bool failed = false;
        bool closedByChild = false;
        if (canHaveContent) {
            Result r = Result::Fail;
            // Limits the recursion and so the stack used by deeply nested input. The child is kept
            // but the load fails, and with no name reported no ancestor can turn that into
            // success.
            if (depth + 1 >= TlqXML::MaxDepth)
                hasReportedName = false;
            else
                r = parseContent(*child, depth + 1);
            if (r == Result::Break) {
                node.FChildNodeList.push_back(std::move(child));
                return Result::Break;
            }
            // In "<a><b><c></a>" the content of c fails with "A". The level of b does not match
            // and passes the failure up; the level of a matches, so a is closed and parsing goes
            // on after it. Both b and c stay in the tree without an end tag.
            if (r == Result::Fail) {
                if (hasReportedName && allowNoEndTag
                    && reportedName.compare(node.FName, Qt::CaseInsensitive) == 0) {
                    node.FHasEndTag = true;
                    hasReportedName = false;
                    closedByChild = true;
                } else {
                    failed = true;
                }
            }
        }

        // 5. The caller may drop the node or stop the load.
        bool deleteNode = false;
        bool breakParsing = false;
        // Called once the child's content is complete, so inner nodes are reported before outer
        // ones, and also for a child whose content failed. After a stop the enclosing nodes are
        // kept but no longer reported.
        if (onParseNode)
            onParseNode(doc, child.get(), deleteNode, breakParsing);
        if (!deleteNode)
            node.FChildNodeList.push_back(std::move(child));
        if (breakParsing)
            return Result::Break;

        // 6. Whitespace after a child never belongs to this node's value.
        if (failed)
            return Result::Fail;
        if (closedByChild)
            return Result::Ok;
        skipWhitespace();
    }
    return Result::Ok;
}

TlqXMLParser::Tag TlqXMLParser::parseTag(TlqXMLNode &node, TlqXMLNode &parent, bool &canHaveContent)
{
    const char16_t first = read();
    if (first == u'!') {
        // Seven units are the length of "[CDATA["; the check also keeps the reads of the two
        // dashes below within the text.
        if (n - pos < 7) {
            pos = n;
            return Tag::Fail;
        }
        if (QStringView(p + pos, 7).compare(QLatin1StringView("[CDATA["), Qt::CaseInsensitive) == 0) {
            pos += 7;
            const qsizetype close = findText(u"]]>");
            // An unclosed section discards its text and uses up the input, which then ends as a
            // normal end of text.
            if (close < 0) {
                parent.FCData.clear();
                pos = n;
            } else {
                parent.FCData = slice(pos, close, false);
                pos = close + 3;
            }
            return Tag::CData;
        }
        if (p[pos] == u'-' && p[pos + 1] == u'-') {
            pos += 2;
            node.FNodeType = nComment;
            canHaveContent = false;
            const qsizetype close = findText(u"-->");
            if (close < 0) {
                pos = n;
            } else {
                node.FValueRAW = slice(pos, close, true);
                pos = close + 3;
            }
            return Tag::Ok;
        }
        node.FNodeType = nSpecEx;
        canHaveContent = false;
    } else if (first == u'&') {
        // Marks a node followed by raw bytes, which must not be searched for '<'.
        node.FNodeType = nByteData;
    } else if (first == u'?') {
        node.FNodeType = nSpec;
        canHaveContent = false;
    } else {
        --pos;
    }

    const qsizetype from = pos;
    while (pos < n && !isWhitespace(p[pos]) && p[pos] != u'/' && p[pos] != u'>')
        ++pos;
    node.FName = slice(from, pos, false);
    if (!parseAttributes(node, canHaveContent))
        return Tag::Fail;

    if (node.FNodeType == nByteData) {
        readByteData(node);
    } else {
        if (trimData)
            skipWhitespace();
        const qsizetype lt = findChar(u'<');
        const qsizetype end = lt < 0 ? n : lt;
        // parseAttributes() can leave pos one past the end, hence the min().
        node.FValueRAW = slice(std::min(pos, n), end, trimData);
        pos = end;
    }
    return Tag::Ok;
}

// Expects pos right after the tag's name and leaves it after the closing '>'. False means a
// malformed tag; text that ends between attributes is accepted.
bool TlqXMLParser::parseAttributes(TlqXMLNode &node, bool &canHaveContent)
{
    for (;;) {
        skipWhitespace();
        if (pos >= n)
            return true;
        const char16_t c = read();
        if (c == u'/') {
            canHaveContent = false;
            return read() == u'>';
        }
        if (c == u'>')
            return true;
        --pos;

        const qsizetype from = pos;
        while (pos < n && !isWhitespace(p[pos]) && p[pos] != u'=' && p[pos] != u'>')
            ++pos;
        const QStringView token(p + from, pos - from);
        // In "<?xml version="1.0"?>" the last token is the lone "?", which closes the tag instead
        // of becoming an attribute.
        if (node.FNodeType == nSpec && token == u"?")
            return read() == u'>';

        skipWhitespace();
        auto attr = std::make_unique<TlqXMLAttr>();
        if (pos < n && p[pos] == u'=') {
            ++pos;
            skipWhitespace();
            if (!isQuote(read()))
                return false;
            const qsizetype start = pos;
            while (pos < n && !isQuote(p[pos]))
                ++pos;
            if (pos >= n)
                return false;
            attr->FValueRAW = slice(start, pos, false);
            ++pos;
            attr->FName = trimmed(token).toString();
        } else if (token.size() >= 2 && isQuote(token.front().unicode()) && isQuote(token.back().unicode())) {
            // A quoted token without a name becomes an attribute with a value only; the length
            // check stops a single quote mark from serving as both ends.
            attr->FValueRAW = token.sliced(1, token.size() - 2).toString();
        } else {
            attr->FName = trimmed(token).toString();
        }
        node.FlqXMLAttrs.FAttrList.push_back(std::move(attr));
    }
}

// The bytes follow the tag as they were written: a 32-bit little-endian length, then the
// data. In UTF-16 text two bytes make one code unit; in single-byte text one byte is one unit.
void TlqXMLParser::readByteData(TlqXMLNode &node)
{
    const qsizetype unitsLeft = std::max<qsizetype>(0, n - pos);
    quint32 length = 0;
    const char *bytes = nullptr;
    qsizetype bytesLeft = 0;
    if (ansi) {
        if (unitsLeft < 4) {
            pos = n;
            return;
        }
        // The same pos indexes the bytes and the text, so the caller must pass text with exactly
        // one unit per byte.
        length = qFromLittleEndian<quint32>(ansi + pos);
        pos += 4;
        bytes = ansi + pos;
        bytesLeft = n - pos;
    } else {
        if (unitsLeft < 2) {
            pos = n;
            return;
        }
        length = quint32(p[pos]) | (quint32(p[pos + 1]) << 16);
        pos += 2;
        bytes = reinterpret_cast<const char *>(p + pos);
        bytesLeft = (n - pos) * 2;
    }
    // The length comes from the input: one that exceeds what is left stores nothing and ends the
    // text.
    if (qsizetype(length) > bytesLeft) {
        pos = n;
        return;
    }
    QBuffer *stream = node.ByteStream();
    stream->buffer().append(bytes, qsizetype(length));
    // Back to the start, so that the first read from the stream gets the first byte.
    stream->seek(0);
    if (ansi || length % 2 == 0) {
        pos += ansi ? qsizetype(length) : qsizetype(length) / 2;
        return;
    }
    // An odd number of bytes leaves the rest of the UTF-16 text one byte off its units:
    // carry on over an aligned copy of it.
    const char *rest = bytes + length;
    // With 20 bytes left and a length of 5, the remaining 15 bytes make 7 units and the last odd
    // byte is dropped.
    const qsizetype restUnits = (bytesLeft - qsizetype(length)) / 2;
    QString copy(restUnits, Qt::Uninitialized);
    std::memcpy(copy.data(), rest, size_t(restUnits) * 2);
    // Assigned only after the copy is filled, because `rest` may point into the previous realigned
    // text. From here p refers to this member and earlier positions mean nothing, so n and pos
    // start afresh.
    realigned = std::move(copy);
    p = reinterpret_cast<const char16_t *>(realigned.utf16());
    n = restUnits;
    pos = 0;
}

void TlqXMLParser::repairUnclosed(TlqXMLNode &node)
{
    auto &children = node.FChildNodeList;
    // Goes from the back so that inserting after i does not shift the children still to be
    // visited. If b is unclosed and holds x and y, the list b, c becomes b, x, y, c, which keeps
    // the order of the document.
    for (qsizetype i = qsizetype(children.size()) - 1; i >= 0; --i) {
        TlqXMLNode &child = *children[size_t(i)];
        if (child.FHasEndTag || child.FChildNodeList.empty())
            continue;
        std::vector<std::unique_ptr<TlqXMLNode>> moved = std::move(child.FChildNodeList);
        child.FChildNodeList.clear();
        children.insert(children.begin() + i + 1, std::make_move_iterator(moved.begin()),
                        std::make_move_iterator(moved.end()));
    }
    for (auto &child : children)
        repairUnclosed(*child);
}
