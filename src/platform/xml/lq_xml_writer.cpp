// Writing nodes back as text. Nodes with nothing to show are left out unless the
// configuration asks for them; character data can never close its own section.
#include "platform/xml/lq_xml_writer.h"

#include "platform/text/win1250.h"
#include "platform/xml/lq_xml_error.h"

#include <QtEndian>

namespace
{

constexpr qsizetype FlushAt = 1 << 18;

QString guardedCData(const QString &data)
{
    QString s = data;
    s.replace(QLatin1StringView("[CDATA["), QLatin1StringView("_CDATA_"), Qt::CaseInsensitive);
    s.replace(QLatin1StringView("]]>"), QLatin1StringView("__>"), Qt::CaseInsensitive);
    return s;
}

} // namespace

TlqXMLWriter::TlqXMLWriter(const TlqXMLBuildConfig &config, QIODevice *device)
    : config(config), device(device)
{
}

void TlqXMLWriter::put(QStringView text)
{
    if (config.Unicode) {
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
        out.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
#else
        for (QChar c : text) {
            char le[2];
            qToLittleEndian<quint16>(c.unicode(), le);
            out.append(le, 2);
        }
#endif
        return;
    }
    // Most text is ASCII, which is its own Windows-1250 encoding.
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].unicode() < 0x80)
            continue;
        for (qsizetype k = start; k < i; ++k)
            out.append(char(text[k].unicode()));
        out.append(kalvora::text::toWin1250(text.sliced(i, 1)));
        start = i + 1;
    }
    const qsizetype old = out.size();
    out.resize(old + (text.size() - start));
    char *dst = out.data() + old;
    for (qsizetype k = start; k < text.size(); ++k)
        *dst++ = char(text[k].unicode());
}

void TlqXMLWriter::putBytes(QByteArrayView bytes)
{
    out.append(bytes);
}

void TlqXMLWriter::maybeFlush()
{
    if (device && out.size() >= FlushAt)
        flush();
}

void TlqXMLWriter::flush()
{
    if (!device || out.isEmpty())
        return;
    if (device->write(out) != out.size())
        throw TlqXMLError("Nie można zapisać dokumentu XML: " + device->errorString().toStdString());
    out.clear();
}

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
    const bool isShort = node.ValueRAW().isEmpty() && !hasContent && config.UseShortNode &&
                         type != nByteData && type != nOutputXMLRawData;
    const TlqXMLAttrs &attrs = node.Attr();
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
    put(type == nSpec ? u"?>" : isShort ? u"/>" : u">");

    const QBuffer *stream = node.ByteStream();
    const QByteArray noBytes;
    const QByteArray &data = stream ? stream->buffer() : noBytes;
    if (type == nByteData) {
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
    maybeFlush();
}
