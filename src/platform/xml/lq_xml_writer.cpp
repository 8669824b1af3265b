// Writing nodes back as text. Nodes with nothing to show are left out unless the
// configuration asks for them; character data can never close its own section.
#include "platform/xml/lq_xml_writer.h"

#include "platform/text/win1250.h"
#include "platform/xml/lq_xml_error.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace
{

// Counted in bytes, 262144 of them. The size is tested only after a node or comment has been
// written, so the buffer can grow past it.
constexpr qsizetype FlushAt = 1 << 18;

// Both replacements keep the length but can't be undone: "a]]>b" is stored as "a__>b" and reads
// back that way.
QString guardedCData(const QString &data)
{
    QString s = data;
    s.replace(QLatin1StringView("[CDATA["), QLatin1StringView("_CDATA_"), Qt::CaseInsensitive);
    s.replace(QLatin1StringView("]]>"), QLatin1StringView("__>"), Qt::CaseInsensitive);
    return s;
}

} // namespace

// With a null device nothing is flushed and the whole output stays in memory for bytes().
TlqXMLWriter::TlqXMLWriter(const TlqXMLBuildConfig &config, QIODevice *device)
    : config(config), device(device)
{
}

// At least doubles the buffer, so many small appends stay cheap: with 4000 bytes used of 4096 and
// n = 200 the new size is 12288. The resize may move the data, so base is taken again and earlier
// pointers into the buffer are void.
void TlqXMLWriter::makeRoom(qsizetype n)
{
    out.resize(std::max(used + n, 2 * out.size() + 4096));
    base = out.data();
}

void TlqXMLWriter::put(QStringView text)
{
    const qsizetype n = text.size();
    if (config.Unicode) {
        char *dst = grow(n * 2);
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
        // An empty view may hold a null pointer, which memcpy must not be given even for zero
        // bytes.
        if (n > 0)
            std::memcpy(dst, text.utf16(), size_t(n) * 2);
#else
        for (qsizetype i = 0; i < n; ++i)
            qToLittleEndian<quint16>(text[i].unicode(), dst + 2 * i);
#endif
        return;
    }
    // Every unit gives one byte, and most text is ASCII, which is its own Windows-1250 encoding:
    // eight units at a time while it lasts.
    char *dst = grow(n);
    const char16_t *src = reinterpret_cast<const char16_t *>(text.utf16());
    qsizetype i = 0;
#ifdef __SSE2__
    const __m128i high = _mm_set1_epi16(short(0xFF80));
    for (; i + 8 <= n; i += 8) {
        const __m128i eight = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + i));
        // The mask gives one bit per byte, so 0xFFFF means all eight units are below 0x80.
        // Otherwise the loop below resumes at the same i and finds the exact unit.
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(eight, high), _mm_setzero_si128())) != 0xFFFF)
            break;
        _mm_storel_epi64(reinterpret_cast<__m128i *>(dst + i), _mm_packus_epi16(eight, eight));
    }
#endif
    for (; i < n; ++i) {
        if (src[i] >= 0x80) {
            // The first non-ASCII unit sends the whole remainder through one conversion, which
            // must return exactly n - i bytes because that many are copied.
            const QByteArray rest = kalvora::text::toWin1250(text.sliced(i));
            std::memcpy(dst + i, rest.constData(), size_t(n - i));
            return;
        }
        dst[i] = char(src[i]);
    }
}

void TlqXMLWriter::putBytes(QByteArrayView bytes)
{
    if (!bytes.isEmpty())
        std::memcpy(grow(bytes.size()), bytes.data(), size_t(bytes.size()));
}

// Trims the buffer to what is in use. After a flush this holds only the bytes written since.
const QByteArray &TlqXMLWriter::bytes()
{
    out.resize(used);
    base = out.data();
    return out;
}

void TlqXMLWriter::maybeFlush()
{
    if (device && used >= FlushAt)
        flush();
}

void TlqXMLWriter::flush()
{
    if (!device || used == 0)
        return;
    // A partial write counts as a failure too.
    if (device->write(out.constData(), used) != used)
        throw TlqXMLError("Nie można zapisać dokumentu XML: " + device->errorString().toStdString());
    used = 0;
}

// Level n is lineBegin plus n indents, built once and reused by siblings. lineBegin matters only
// while the cache is empty, hence the clear in writeNode.
const QString &TlqXMLWriter::prefix(const QString &lineBegin, int level)
{
    if (prefixes.empty())
        prefixes.push_back(lineBegin);
    while (int(prefixes.size()) <= level)
        prefixes.push_back(prefixes.back() + config.IndentStr);
    return prefixes[size_t(level)];
}

void TlqXMLWriter::writeNode(const TlqXMLNode &node, const QString &lineBegin)
{
    prefixes.clear();
    writeNodeAt(node, lineBegin, 0);
}

void TlqXMLWriter::writeNodeAt(const TlqXMLNode &node, const QString &lineBegin, int level)
{
    const TlqXMLNodeType type = node.NodeType();
    const bool hasChildren = node.Count() > 0;
    const bool hasContent = !node.CData().isEmpty() || hasChildren;
    // The two byte types keep their payload in ByteStream, so an empty ValueRAW doesn't make them
    // empty.
    const bool isShort = node.ValueRAW().isEmpty() && !hasContent && config.UseShortNode &&
                         type != nByteData && type != nOutputXMLRawData;
    const TlqXMLAttrs &attrs = node.Attr();
    // A short node is dropped if it has no attributes, or only empty ones while SaveEmptyAttr is
    // off. Children count even if they are dropped themselves, so their parent is still written.
    if (isShort && !config.SaveEmptyNode) {
        bool anyValue = false;
        for (int i = 0; i < attrs.Count() && !anyValue; ++i)
            anyValue = !attrs.AttrByIndex(i)->ValueRAW().isEmpty();
        if (attrs.Count() == 0 || (!anyValue && !config.SaveEmptyAttr))
            return;
    }

    put(lineBegin);
    switch (type) {
    case nSpec:
        put(u"<?");
        break;
    case nSpecEx:
        put(u"<!");
        break;
    case nByteData:
        put(u"<&");
        break;
    case nComment:
        put(u"<!-- ");
        put(node.Value());
        put(u" -->");
        put(config.NewLineStr);
        maybeFlush();
        return;
    default:
        put(u"<");
        break;
    }
    put(node.Name());
    for (int i = 0; i < attrs.Count(); ++i) {
        const TlqXMLAttr *a = attrs.AttrByIndex(i);
        if (a->ValueRAW().isEmpty() && !config.SaveEmptyAttr)
            continue;
        put(u" ");
        put(a->Name());
        put(u"=\"");
        put(a->ValueRAW());
        put(u"\"");
    }
    // nSpec is tested first, so it ends in "?>" even when short.
    put(type == nSpec ? u"?>" : isShort ? u"/>" : u">");

    const QBuffer *stream = node.ByteStream();
    const QByteArray noBytes;
    const QByteArray &data = stream ? stream->buffer() : noBytes;
    if (type == nByteData) {
        // The payload follows its length as four little-endian bytes, 300 giving 2C 01 00 00,
        // whatever the text encoding.
        char length[4];
        qToLittleEndian<quint32>(quint32(data.size()), length);
        putBytes(QByteArrayView(length, 4));
        putBytes(data);
    } else if (type == nOutputXMLRawData) {
        putBytes(data);
    } else {
        put(node.ValueRAW());
    }

    if (hasContent)
        put(config.NewLineStr);
    // A copy, so it stays valid while deeper levels append to prefixes.
    const QString inner = prefix(lineBegin, level + 1);
    if (!node.CData().isEmpty()) {
        put(lineBegin);
        put(config.IndentStr);
        put(u"<![CDATA[");
        put(guardedCData(node.CData()));
        put(u"]]>");
        put(config.NewLineStr);
    }
    for (int i = 0; i < node.Count(); ++i)
        writeNodeAt(*node.NodeByIndex(i), inner, level + 1);
    if (hasContent)
        put(lineBegin);
    if (!isShort && type != nSpec) {
        put(u"</");
        put(node.Name());
        put(u">");
    }
    put(config.NewLineStr);
    // Children flush as well, so a parent's opening tag may have left the buffer before its
    // closing tag is written.
    maybeFlush();
}
