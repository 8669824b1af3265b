// The parser reads one code unit at a time, forward only, stepping back at most a few units
// over what it has just read; values stay escaped until someone asks for them. Single-byte
// input is parsed as bytes and only the pieces kept in the tree are decoded.
#include "platform/xml/lq_xml_parser.h"

#include "platform/text/win1250.h"

#include <QtEndian>
#include <array>
#include <cstring>
#include <string_view>
#include <vector>

namespace
{

constexpr bool isWhitespace(char16_t c)
{
    return c == u'\t' || c == u'\n' || c == u'\r' || c == u' ';
}

constexpr bool isQuote(char16_t c)
{
    return c == u'"' || c == u'\'';
}

const std::array<char16_t, 256> &win1250Table()
{
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> t{};
        QByteArray all(256, Qt::Uninitialized);
        for (int i = 0; i < 256; ++i)
            all[i] = char(i);
        const QString decoded = kalvora::text::fromWin1250(all);
        for (int i = 0; i < 256; ++i)
            t[size_t(i)] = decoded.size() == 256 ? decoded[i].unicode() : char16_t(i);
        return t;
    }();
    return table;
}

// What differs between UTF-16 and single-byte input: searching and decoding.
template <typename Unit> struct Units;

template <> struct Units<char16_t> {
    static qsizetype find(const char16_t *p, qsizetype n, qsizetype from, char16_t c)
    {
        return QStringView(p, n).indexOf(QChar(c), from);
    }
    static qsizetype find(const char16_t *p, qsizetype n, qsizetype from, const char *what)
    {
        return QStringView(p, n).indexOf(QLatin1StringView(what), from);
    }
    QString text(const char16_t *p, qsizetype len) const
    {
        return QString(reinterpret_cast<const QChar *>(p), len);
    }
    void decode(char16_t *out, const char16_t *p, qsizetype len) const
    {
        std::memcpy(out, p, size_t(len) * sizeof(char16_t));
    }
    void append(QString &to, const char16_t *p, qsizetype len) const
    {
        to.append(reinterpret_cast<const QChar *>(p), len);
    }
    char16_t unicode(char16_t c) const { return c; }
};

template <> struct Units<uchar> {
    static qsizetype find(const uchar *p, qsizetype n, qsizetype from, char16_t c)
    {
        const void *hit = std::memchr(p + from, int(c), size_t(n - from));
        return hit ? static_cast<const uchar *>(hit) - p : -1;
    }
    static qsizetype find(const uchar *p, qsizetype n, qsizetype from, const char *what)
    {
        const std::string_view all(reinterpret_cast<const char *>(p), size_t(n));
        const size_t at = all.find(what, size_t(from));
        return at == std::string_view::npos ? -1 : qsizetype(at);
    }
    // Taken once per parse, so that parsers on several threads share nothing they write.
    const std::array<char16_t, 256> *table = &win1250Table();
    QString text(const uchar *p, qsizetype len) const
    {
        QString s(len, Qt::Uninitialized);
        decode(reinterpret_cast<char16_t *>(s.data()), p, len);
        return s;
    }
    void decode(char16_t *out, const uchar *p, qsizetype len) const
    {
        const char16_t *t = table->data();
        for (qsizetype i = 0; i < len; ++i)
            out[i] = t[p[i]];
    }
    void append(QString &to, const uchar *p, qsizetype len) const
    {
        const qsizetype old = to.size();
        to.resize(old + len);
        decode(reinterpret_cast<char16_t *>(to.data()) + old, p, len);
    }
    char16_t unicode(uchar c) const { return (*table)[c]; }
};

} // namespace

template <typename Unit> class TlqXMLParserT
{
public:
    TlqXMLParserT(TlqXML *doc, const Unit *p, qsizetype n, bool trimData, bool allowNoEndTag,
                  const TlqXMLOnParseNode &onParseNode, lqxml::ItemArena &items)
        : doc(doc), p(p), n(n), trimData(trimData), allowNoEndTag(allowNoEndTag), onParseNode(onParseNode),
          items(items)
    {
    }

    bool parseInto(TlqXMLNode &root) { return parseContent(root, 0) == Result::Ok; }

private:
    enum class Result { Ok, Fail, Break };
    enum class Tag { Ok, Fail, CData };

    char16_t read() { return pos < n ? char16_t(p[pos++]) : (++pos, u'\0'); }

    void skipWhitespace()
    {
        while (pos < n && isWhitespace(p[pos]))
            ++pos;
    }

    qsizetype findChar(char16_t c) const { return pos >= n ? -1 : Units<Unit>::find(p, n, pos, c); }
    qsizetype findText(const char *what) const { return pos >= n ? -1 : Units<Unit>::find(p, n, pos, what); }

    void trim(qsizetype &from, qsizetype &to) const
    {
        while (from < to && char16_t(p[from]) <= 0x20)
            ++from;
        while (to > from && char16_t(p[to - 1]) <= 0x20)
            --to;
    }

    // A text kept in the tree: a piece of the load's shared strings.
    QString text(qsizetype from, qsizetype to)
    {
        char16_t *out = nullptr;
        QString s = strings.make(to - from, out);
        units.decode(out, p + from, to - from);
        return s;
    }

    QString slice(qsizetype from, qsizetype to, bool trimmed)
    {
        if (trimmed)
            trim(from, to);
        return from < to ? text(from, to) : QString();
    }

    // A node value, most often read in one piece; text after a child joins what came before it.
    void appendValue(QString &value, qsizetype from, qsizetype to)
    {
        if (value.isEmpty())
            value = text(from, to);
        else
            units.append(value, p + from, to - from);
    }

    template <typename Item> std::unique_ptr<Item> newItem()
    {
        Item *item = new (items.allocate(sizeof(Item), alignof(Item))) Item;
        item->FInArena = true;
        return std::unique_ptr<Item>(item);
    }

    // Names of one document differ mostly in their length, their start or their end: a hash of
    // those picks the slot, and the slot's own copy decides.
    static quint64 nameHash(const Unit *name, qsizetype len)
    {
        const auto *bytes = reinterpret_cast<const uchar *>(name);
        const size_t size = size_t(len) * sizeof(Unit);
        quint64 h = size;
        if (size >= 8) {
            quint64 first, last;
            std::memcpy(&first, bytes, 8);
            std::memcpy(&last, bytes + size - 8, 8);
            h ^= first * 0x9E3779B97F4A7C15ull ^ last * 0xC2B2AE3D27D4EB4Full;
        } else {
            for (size_t i = 0; i < size; ++i)
                h = (h << 8) | bytes[i];
            h *= 0x9E3779B97F4A7C15ull;
        }
        return h ^ (h >> 29) ^ (h >> 47);
    }

    // Names repeat all through a document: equal names share one string instead of each
    // allocating its own.
    QString name(qsizetype from, qsizetype to)
    {
        const qsizetype len = to - from;
        if (len > 64)
            return units.text(p + from, len);
        NameSlot &slot = names[nameHash(p + from, len) % NameSlots];
        // An empty name compares without memcmp: an empty slot's data() may be null.
        if (slot.raw.size() != size_t(len) ||
            (len > 0 && std::memcmp(slot.raw.data(), p + from, size_t(len) * sizeof(Unit)) != 0)) {
            slot.raw.assign(p + from, p + to);
            slot.text = units.text(p + from, len);
        }
        return slot.text;
    }

    bool sameNameNoCase(qsizetype from, qsizetype to, const QString &other) const
    {
        if (other.size() != to - from)
            return false;
        for (qsizetype i = 0; i < other.size(); ++i) {
            const QChar a(units.unicode(p[from + i]));
            const QChar b = other[i];
            if (a != b && a.toCaseFolded() != b.toCaseFolded())
                return false;
        }
        return true;
    }

    bool isCDataOpening() const
    {
        static const char word[] = "[CDATA[";
        for (int i = 0; i < 7; ++i) {
            char16_t c = char16_t(p[pos + i]);
            if (c >= u'a' && c <= u'z')
                c = char16_t(c - 32);
            if (c != char16_t(word[i]))
                return false;
        }
        return true;
    }

    Result parseContent(TlqXMLNode &node, int depth);
    Tag parseTag(TlqXMLNode &node, TlqXMLNode &parent, bool &canHaveContent);
    bool parseAttributes(TlqXMLNode &node, bool &canHaveContent);
    void readByteData(TlqXMLNode &node);

    Units<Unit> units;
    TlqXML *doc;
    const Unit *p;
    qsizetype n;
    qsizetype pos = 0;
    bool trimData;
    bool allowNoEndTag;
    const TlqXMLOnParseNode &onParseNode;
    lqxml::ItemArena &items;
    lqxml::TextArena strings;
    QString realigned;
    QString reportedName;
    bool hasReportedName = false;
    static constexpr size_t NameSlots = 512;
    struct NameSlot {
        std::vector<Unit> raw;
        QString text;
    };
    std::array<NameSlot, NameSlots> names;
};

template <typename Unit>
typename TlqXMLParserT<Unit>::Result TlqXMLParserT<Unit>::parseContent(TlqXMLNode &node, int depth)
{
    while (pos < n) {
        // 1. Text up to the next tag belongs to this node.
        const qsizetype lt = findChar(u'<');
        qsizetype from = pos;
        qsizetype end = lt < 0 ? n : lt;
        if (trimData)
            trim(from, end);
        if (from < end)
            appendValue(node.FValueRAW, from, end);
        if (lt < 0) {
            pos = n;
            return Result::Ok;
        }
        pos = lt + 1;

        // 2. A closing tag ends this node, or fails with the name it gives.
        if (read() == u'/') {
            const qsizetype start = pos;
            while (pos < n && !isWhitespace(p[pos]) && p[pos] != u'>')
                ++pos;
            const qsizetype stop = pos;
            skipWhitespace();
            if (read() == u'>' && sameNameNoCase(start, stop, node.FName)) {
                node.FHasEndTag = true;
                return Result::Ok;
            }
            reportedName = units.text(p + start, stop - start).toUpper();
            hasReportedName = true;
            return Result::Fail;
        }
        --pos;

        // 3. A child tag.
        std::unique_ptr<TlqXMLNode> child = newItem<TlqXMLNode>();
        bool canHaveContent = true;
        const Tag tag = parseTag(*child, node, canHaveContent);
        if (tag == Tag::Fail) {
            hasReportedName = false;
            return Result::Fail;
        }
        if (tag == Tag::CData) {
            skipWhitespace();
            continue;
        }

        // 4. Its content; a closing tag naming this node closes it when missing end tags are allowed.
        bool failed = false;
        bool closedByChild = false;
        if (canHaveContent) {
            Result r = Result::Fail;
            if (depth + 1 >= TlqXML::MaxDepth)
                hasReportedName = false;
            else
                r = parseContent(*child, depth + 1);
            if (r == Result::Break) {
                node.FChildNodeList.push_back(std::move(child), &items);
                return Result::Break;
            }
            if (r == Result::Fail) {
                if (hasReportedName && allowNoEndTag &&
                    reportedName.compare(node.FName, Qt::CaseInsensitive) == 0) {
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
        if (onParseNode)
            onParseNode(doc, child.get(), deleteNode, breakParsing);
        if (!deleteNode) {
            node.FChildNodeList.push_back(std::move(child), &items);
        }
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

template <typename Unit>
typename TlqXMLParserT<Unit>::Tag TlqXMLParserT<Unit>::parseTag(TlqXMLNode &node, TlqXMLNode &parent,
                                                                bool &canHaveContent)
{
    const char16_t first = read();
    if (first == u'!') {
        if (n - pos < 7) {
            pos = n;
            return Tag::Fail;
        }
        if (isCDataOpening()) {
            pos += 7;
            const qsizetype close = findText("]]>");
            if (close < 0) {
                parent.setCData(QString());
                pos = n;
            } else {
                parent.setCData(slice(pos, close, false));
                pos = close + 3;
            }
            return Tag::CData;
        }
        if (p[pos] == u'-' && p[pos + 1] == u'-') {
            pos += 2;
            node.FNodeType = nComment;
            canHaveContent = false;
            const qsizetype close = findText("-->");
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
    node.FName = name(from, pos);
    if (!parseAttributes(node, canHaveContent))
        return Tag::Fail;

    if (node.FNodeType == nByteData) {
        readByteData(node);
    } else {
        if (trimData)
            skipWhitespace();
        const qsizetype start = std::min(pos, n);
        const qsizetype lt = findChar(u'<');
        const qsizetype end = lt < 0 ? n : lt;
        node.FValueRAW = slice(start, end, trimData);
        pos = end;
    }
    return Tag::Ok;
}

template <typename Unit> bool TlqXMLParserT<Unit>::parseAttributes(TlqXMLNode &node, bool &canHaveContent)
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
        const qsizetype to = pos;
        if (node.FNodeType == nSpec && to - from == 1 && p[from] == u'?')
            return read() == u'>';

        skipWhitespace();
        std::unique_ptr<TlqXMLAttr> attr = newItem<TlqXMLAttr>();
        qsizetype nameFrom = from, nameTo = to;
        trim(nameFrom, nameTo);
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
            attr->FName = name(nameFrom, nameTo);
        } else if (to - from >= 2 && isQuote(p[from]) && isQuote(p[to - 1])) {
            attr->FValueRAW = slice(from + 1, to - 1, false);
        } else {
            attr->FName = name(nameFrom, nameTo);
        }
        node.FlqXMLAttrs.FAttrList.push_back(std::move(attr), &items);
    }
}

// The bytes follow the tag as they were written: a 32-bit little-endian length, then the
// data. In UTF-16 text two bytes make one code unit; in single-byte text one byte is one unit.
template <typename Unit> void TlqXMLParserT<Unit>::readByteData(TlqXMLNode &node)
{
    constexpr qsizetype unitBytes = qsizetype(sizeof(Unit));
    const qsizetype unitsLeft = std::max<qsizetype>(0, n - pos);
    if (unitsLeft * unitBytes < 4) {
        pos = n;
        return;
    }
    const char *here = reinterpret_cast<const char *>(p + pos);
    const quint32 length = qFromLittleEndian<quint32>(here);
    pos += 4 / unitBytes;
    const char *bytes = here + 4;
    const qsizetype bytesLeft = (n - pos) * unitBytes;
    if (qsizetype(length) > bytesLeft) {
        pos = n;
        return;
    }
    QBuffer *stream = node.ByteStream();
    stream->buffer().append(bytes, qsizetype(length));
    stream->seek(0);
    if (length % unitBytes == 0) {
        pos += qsizetype(length) / unitBytes;
        return;
    }
    if constexpr (sizeof(Unit) == 2) {
        // An odd number of bytes leaves the rest of the UTF-16 text one byte off its units:
        // carry on over an aligned copy of it.
        const char *rest = bytes + length;
        const qsizetype restUnits = (bytesLeft - qsizetype(length)) / 2;
        QString copy(restUnits, Qt::Uninitialized);
        std::memcpy(copy.data(), rest, size_t(restUnits) * 2);
        realigned = std::move(copy);
        p = reinterpret_cast<const Unit *>(realigned.utf16());
        n = restUnits;
        pos = 0;
    }
}

bool TlqXMLParser::parseUtf16(TlqXML *doc, QStringView text, bool trimData, bool allowNoEndTag,
                              const TlqXMLOnParseNode &onParseNode, TlqXMLNode &root, lqxml::ItemArena &items)
{
    TlqXMLParserT<char16_t> parser(doc, text.utf16(), text.size(), trimData, allowNoEndTag, onParseNode,
                                   items);
    return parser.parseInto(root);
}

bool TlqXMLParser::parseSingleByte(TlqXML *doc, QByteArrayView bytes, bool trimData, bool allowNoEndTag,
                                   const TlqXMLOnParseNode &onParseNode, TlqXMLNode &root,
                                   lqxml::ItemArena &items)
{
    TlqXMLParserT<uchar> parser(doc, reinterpret_cast<const uchar *>(bytes.data()), bytes.size(), trimData,
                                allowNoEndTag, onParseNode, items);
    return parser.parseInto(root);
}

void TlqXMLParser::repairUnclosed(TlqXMLNode &node)
{
    auto &children = node.FChildNodeList;
    for (qsizetype i = qsizetype(children.size()) - 1; i >= 0; --i) {
        TlqXMLNode &child = *children[size_t(i)];
        if (child.FHasEndTag || child.FChildNodeList.empty())
            continue;
        lqxml::OwnedList<TlqXMLNode> moved = std::move(child.FChildNodeList);
        children.insert(children.begin() + i + 1, moved.begin(), moved.end());
    }
    for (auto &child : children)
        repairUnclosed(*child);
}
