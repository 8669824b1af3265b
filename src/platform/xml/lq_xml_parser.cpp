// The parser reads forward only, stepping back at most a few units over what it has just read,
// and looks for the end of a name, a value or a run of spaces several units at a time; values
// stay escaped until someone asks for them. Single-byte input is parsed as bytes and only the
// pieces kept in the tree are decoded.
#include "platform/xml/lq_xml_parser.h"

#include "platform/text/win1250.h"

#include <QtEndian>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace
{

// What a unit means to the parser, looked up once instead of compared against each delimiter.
enum Class : uint8_t {
    Space = 1,       // between names, attributes and tags
    TagNameEnd = 2,  // ends an element's name: a space, '/' or '>'
    AttrNameEnd = 4, // ends an attribute's name: a space, '=' or '>'
    Quote = 8,
    CloseNameEnd = 16, // ends the name in a closing tag: a space or '>'
};

constexpr std::array<uint8_t, 256> classTable = [] {
    std::array<uint8_t, 256> t{};
    for (const char c : {'\t', '\n', '\r', ' '})
        t[uchar(c)] = Space | TagNameEnd | AttrNameEnd | CloseNameEnd;
    t['/'] |= TagNameEnd;
    t['>'] |= TagNameEnd | AttrNameEnd | CloseNameEnd;
    t['='] |= AttrNameEnd;
    t['"'] |= Quote;
    t['\''] |= Quote;
    return t;
}();

// Every unit the table marks is ASCII: a wider unit is none of them.
inline uint8_t classOf(uchar c)
{
    return classTable[c];
}
inline uint8_t classOf(char16_t c)
{
    return c < 256 ? classTable[c] : 0;
}

#ifdef __SSE2__
// Sixteen bytes or eight UTF-16 units at once: each unit's comparisons set all of its bits.
template <typename Unit> struct Lanes;

template <> struct Lanes<uchar> {
    static constexpr qsizetype units = 16;
    static __m128i load(const uchar *p) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p)); }
    static __m128i equal(__m128i v, char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); }
    static __m128i atMost(__m128i v, char c) { return _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(c)), v); }
};

template <> struct Lanes<char16_t> {
    static constexpr qsizetype units = 8;
    static __m128i load(const char16_t *p) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p)); }
    static __m128i equal(__m128i v, char c) { return _mm_cmpeq_epi16(v, _mm_set1_epi16(short(c))); }
    static __m128i atMost(__m128i v, char c)
    {
        return _mm_cmpeq_epi16(_mm_subs_epu16(v, _mm_set1_epi16(short(c))), _mm_setzero_si128());
    }
};

// One bit per byte of the comparison, the lowest bit of each unit's bits kept.
template <typename Unit> unsigned unitBits(__m128i m)
{
    const unsigned bits = unsigned(_mm_movemask_epi8(m));
    return sizeof(Unit) == 1 ? bits : bits & 0x5555u;
}

// Units of a vector that may be of a class in `Stop`: a superset the table then decides on,
// since the spaces are found among all units up to ' '.
template <uint8_t Stop, typename Unit> __m128i candidates(__m128i v)
{
    using L = Lanes<Unit>;
    constexpr uint8_t names = TagNameEnd | AttrNameEnd | CloseNameEnd;
    __m128i m = _mm_setzero_si128();
    if constexpr ((Stop & names) != 0)
        m = _mm_or_si128(L::atMost(v, ' '), L::equal(v, '>'));
    if constexpr ((Stop & TagNameEnd) != 0)
        m = _mm_or_si128(m, L::equal(v, '/'));
    if constexpr ((Stop & AttrNameEnd) != 0)
        m = _mm_or_si128(m, L::equal(v, '='));
    if constexpr ((Stop & Quote) != 0)
        m = _mm_or_si128(m, _mm_or_si128(L::equal(v, '"'), L::equal(v, '\'')));
    return m;
}
#endif

// The first unit from `pos` on of a class in `Stop`, or `n`.
template <uint8_t Stop, typename Unit> qsizetype scanUntil(const Unit *p, qsizetype n, qsizetype pos)
{
#ifdef __SSE2__
    constexpr qsizetype width = Lanes<Unit>::units;
    for (; pos + width <= n; pos += width) {
        const __m128i v = Lanes<Unit>::load(p + pos);
        for (unsigned mask = unitBits<Unit>(candidates<Stop, Unit>(v)); mask != 0; mask &= mask - 1) {
            const qsizetype at = pos + qsizetype(__builtin_ctz(mask) / sizeof(Unit));
            if (classOf(p[at]) & Stop)
                return at;
        }
    }
#endif
    while (pos < n && !(classOf(p[pos]) & Stop))
        ++pos;
    return pos;
}

// The first unit from `pos` on that is not a space, or `n`.
template <typename Unit> qsizetype scanSpaces(const Unit *p, qsizetype n, qsizetype pos)
{
#ifdef __SSE2__
    using L = Lanes<Unit>;
    for (; pos + L::units <= n; pos += L::units) {
        const __m128i v = L::load(p + pos);
        const __m128i spaces = _mm_or_si128(_mm_or_si128(L::equal(v, ' '), L::equal(v, '\n')),
                                            _mm_or_si128(L::equal(v, '\t'), L::equal(v, '\r')));
        const unsigned others = ~unsigned(_mm_movemask_epi8(spaces)) & 0xFFFFu;
        if (others != 0)
            return pos + qsizetype(__builtin_ctz(others) / sizeof(Unit));
    }
#endif
    while (pos < n && (classOf(p[pos]) & Space))
        ++pos;
    return pos;
}

constexpr bool isQuote(char16_t c)
{
    return c == u'"' || c == u'\'';
}

// Built on the first call and read-only afterwards; the language makes the initialisation of a
// local static safe between threads.
const std::array<char16_t, 256> &win1250Table()
{
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> t{};
        QByteArray all(256, Qt::Uninitialized);
        for (int i = 0; i < 256; ++i)
            all[i] = char(i);
        // All 256 byte values are decoded in one go, so position i of the result belongs to byte
        // i. That holds only if the result has 256 units; otherwise each byte maps to the code of
        // the same number.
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
    bool same(const char16_t *p, const char16_t *other, qsizetype len) const
    {
        return std::memcmp(p, other, size_t(len) * sizeof(char16_t)) == 0;
    }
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
    // Windows-1250 keeps ASCII where it is: runs of it widen eight bytes at a time.
    void decode(char16_t *out, const uchar *p, qsizetype len) const
    {
        const char16_t *t = table->data();
        qsizetype i = 0;
#ifdef __SSE2__
        const __m128i zero = _mm_setzero_si128();
        for (; i + 8 <= len; i += 8) {
            const __m128i eight = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(p + i));
            if (_mm_movemask_epi8(eight) != 0) {
                for (qsizetype k = i; k < i + 8; ++k)
                    out[k] = t[p[k]];
                continue;
            }
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i), _mm_unpacklo_epi8(eight, zero));
        }
        // The last few bytes as the end of a run of eight that overlaps what is done.
        if (i < len && len >= 8) {
            const __m128i last = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(p + len - 8));
            if (_mm_movemask_epi8(last) == 0) {
                _mm_storeu_si128(reinterpret_cast<__m128i *>(out + len - 8), _mm_unpacklo_epi8(last, zero));
                return;
            }
        }
#endif
        for (; i < len; ++i)
            out[i] = t[p[i]];
    }
    void append(QString &to, const uchar *p, qsizetype len) const
    {
        const qsizetype old = to.size();
        to.resize(old + len);
        decode(reinterpret_cast<char16_t *>(to.data()) + old, p, len);
    }
    char16_t unicode(uchar c) const
    {
        return (*table)[c];
    }
    bool same(const uchar *p, const char16_t *other, qsizetype len) const
    {
        const char16_t *t = table->data();
        qsizetype i = 0;
#ifdef __SSE2__
        for (; i + 8 <= len; i += 8) {
            const __m128i eight = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(p + i));
            if (_mm_movemask_epi8(eight) != 0)
                break;
            const __m128i wide = _mm_unpacklo_epi8(eight, _mm_setzero_si128());
            const __m128i theirs = _mm_loadu_si128(reinterpret_cast<const __m128i *>(other + i));
            if (_mm_movemask_epi8(_mm_cmpeq_epi16(wide, theirs)) != 0xFFFF)
                return false;
        }
#endif
        for (; i < len; ++i)
            if (t[p[i]] != other[i])
                return false;
        return true;
    }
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

    // A stop asked for by the callback gives false just as a syntax error does; the nodes attached
    // up to then remain under root.
    bool parseInto(TlqXMLNode &root) { return parseContent(root, 0) == Result::Ok; }

private:
    enum class Result { Ok, Fail, Break };
    enum class Tag { Ok, Fail, CData };

    // Past the end it returns zero but still advances, so that a following --pos undoes the read
    // in every case: at pos == n the read moves to n + 1 and the step back returns to n. This is
    // why other code tests pos < n or pos >= n and not equality.
    char16_t read() { return pos < n ? char16_t(p[pos++]) : (++pos, u'\0'); }

    void skipWhitespace()
    {
        if (pos < n && (classOf(p[pos]) & Space))
            pos = scanSpaces(p, n, pos);
    }

    // Moves on to the first unit of one of the classes in `Stop`, or to the end.
    template <uint8_t Stop> void skipUntil() { pos = scanUntil<Stop>(p, n, pos); }

    qsizetype findChar(char16_t c) const
    {
        if (pos >= n)
            return -1;
        // Tags mostly follow one another: the next one is often right here.
        return p[pos] == c ? pos : Units<Unit>::find(p, n, pos, c);
    }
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

    // A name's length and its first and last eight bytes: the whole of a name up to sixteen
    // bytes, and for longer ones what picks their slot before the rest is compared.
    struct NameKey {
        quint64 first = 0;
        quint64 last = 0;
        size_t size = 0;
        bool operator==(const NameKey &) const = default;
    };

    static NameKey nameKey(const Unit *name, qsizetype len)
    {
        const auto *bytes = reinterpret_cast<const uchar *>(name);
        NameKey key;
        key.size = size_t(len) * sizeof(Unit);
        if (key.size >= 8) {
            std::memcpy(&key.first, bytes, 8);
            std::memcpy(&key.last, bytes + key.size - 8, 8);
        } else if (key.size >= 4) {
            quint32 low, high;
            std::memcpy(&low, bytes, 4);
            std::memcpy(&high, bytes + key.size - 4, 4);
            key.first = low | (quint64(high) << 32);
        } else if (key.size > 0) {
            key.first = bytes[0] | (quint64(bytes[key.size / 2]) << 8) | (quint64(bytes[key.size - 1]) << 16);
        }
        return key;
    }

    static size_t slotOf(const NameKey &key)
    {
        quint64 h = key.size ^ key.first * 0x9E3779B97F4A7C15ull ^ key.last * 0xC2B2AE3D27D4EB4Full;
        h ^= (h >> 29) ^ (h >> 47);
        return size_t(h % NameSlots);
    }

    // Names repeat all through a document: equal names share one string instead of each
    // allocating its own.
    QString name(qsizetype from, qsizetype to)
    {
        const qsizetype len = to - from;
        // A tag or attribute without a name (malformed text) gets the null string.
        if (len == 0)
            return QString();
        if (len > 64)
            return units.text(p + from, len);
        const NameKey key = nameKey(p + from, len);
        NameSlot &slot = names[slotOf(key)];
        const bool same =
            slot.key == key && (key.size <= 16 || std::memcmp(slot.longer.data(), p + from, key.size) == 0);
        if (!same) {
            slot.key = key;
            if (key.size > 16)
                slot.longer.assign(p + from, p + to);
            slot.text.keep(units.text(p + from, len));
        }
        return slot.text.copy();
    }

    bool sameNameNoCase(qsizetype from, qsizetype to, const QString &other) const
    {
        // Lengths can be compared before decoding because one input unit yields one UTF-16 unit in
        // both encodings. Folding also goes unit by unit, so a letter never matches a pair of
        // letters.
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
        // Reads seven units from pos without a bounds check; parseTag makes sure that they exist.
        // Lower case letters are raised first, so "[cdata[" is accepted too.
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
        NameKey key;
        // The units of a name longer than its key.
        std::vector<Unit> longer;
        lqxml::CountedCopies text;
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
            // Most closing tags repeat the opening one exactly.
            const qsizetype expected = node.FName.size();
            if (n - pos > expected && p[pos + expected] == u'>' &&
                units.same(p + pos, reinterpret_cast<const char16_t *>(node.FName.constData()), expected)) {
                pos += expected + 1;
                node.FHasEndTag = true;
                return Result::Ok;
            }
            const qsizetype start = pos;
            skipUntil<CloseNameEnd>();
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
    skipUntil<TagNameEnd>();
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
        skipUntil<AttrNameEnd>();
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
            skipUntil<Quote>();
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
    // Fewer than four bytes cannot hold the length, and a length greater than what is left cannot
    // be met; in both cases the rest of the input is given up and no stream is made.
    if (unitsLeft * unitBytes < 4) {
        pos = n;
        return;
    }
    const char *here = reinterpret_cast<const char *>(p + pos);
    const quint32 length = qFromLittleEndian<quint32>(here);
    // The cursor counts units, so the four length bytes are 2 units of UTF-16 or 4 single bytes.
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
        // bytesLeft is even in UTF-16 input, so after an odd length the rest is odd too and its
        // last byte is dropped: 26 bytes with a length of 5 leave 21, which make 10 units.
        const qsizetype restUnits = (bytesLeft - qsizetype(length)) / 2;
        QString copy(restUnits, Qt::Uninitialized);
        std::memcpy(copy.data(), rest, size_t(restUnits) * 2);
        // The copy must be complete before this assignment: after an earlier odd block p already
        // points into realigned, and replacing it first would free the text being copied. From
        // here p, n and pos refer to the new buffer, so no caller may carry an offset across
        // readByteData.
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
