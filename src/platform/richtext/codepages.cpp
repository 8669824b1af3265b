/*
 * Translates between the bytes of a code page and Unicode text, and maps RTF charset numbers to
 * code pages. decodeBytes sorts out the special pages first (symbol, East Asian, 1250, UTF-8) and
 * reads the rest through tables of the 128 upper characters; encodeChar goes the other way through
 * maps built from the same tables. No decoder state survives a call, so the bytes of a multi-byte
 * character have to arrive together.
 */
#include "platform/richtext/codepages.h"

#include "platform/text/win1250.h"

#include <QHash>
#include <QStringDecoder>

namespace kalvora::richtext
{

namespace
{

const detail::CodePageTable *tableFor(int codePage)
{
    for (int i = 0; i < detail::codePageTableCount; ++i) {
        if (detail::codePageTables[i].number == codePage)
            return &detail::codePageTables[i];
    }
    return nullptr;
}

// Multi-byte East Asian pages are left to ICU through QStringDecoder.
const char *multiByteName(int codePage)
{
    switch (codePage) {
    case 932:
        return "Shift_JIS";
    case 936:
        return "GBK";
    case 949:
        return "windows-949";
    case 950:
        return "Big5";
    default:
        return nullptr;
    }
}

// Fonts of the Symbol charset: only the bullet matters in practice (old list
// numbering writes it as \'b7), the rest reads as Latin-1.
QString decodeSymbol(QByteArrayView bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        out.append(b == 0xB7 ? QChar(0x2022) : QChar(b));
    }
    return out;
}

} // namespace

int codePageOfCharset(int charset)
{
    switch (charset) {
    case 0:
        return 1252;
    case 2:
        return 42; // symbol
    case 77:
        return 10000;
    case 128:
        return 932;
    case 129:
        return 949;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    case 255:
        return 437;
    default:
        return 0;
    }
}

QString decodeBytes(QByteArrayView bytes, int codePage)
{
    if (codePage == 42)
        return decodeSymbol(bytes);
    if (const char *name = multiByteName(codePage)) {
        // Without a codec for the name the decoder is invalid, and the bytes go on to the tables
        // below, at worst read as 1252.
        QStringDecoder decoder(name);
        if (decoder.isValid())
            return decoder.decode(bytes);
    }
    if (codePage == 1250)
        return text::fromWin1250(bytes);
    if (codePage == 65001)
        return QString::fromUtf8(bytes);
    const detail::CodePageTable *table = tableFor(codePage);
    // The loop below uses the table untested, so 1252 has to stay among the tables.
    if (!table)
        table = tableFor(1252);
    QString out;
    // One byte gives exactly one character here, so the size is known up front.
    out.resize(bytes.size());
    QChar *dst = out.data();
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        *dst++ = b < 0x80 ? QChar(b) : QChar(table->upper[b - 0x80]);
    }
    return out;
}

int encodeChar(char16_t ch, int codePage)
{
    if (ch < 0x80)
        return ch;
    if (codePage == 1250) {
        const QChar c(ch);
        return text::isWin1250(c) ? static_cast<unsigned char>(text::toWin1250(QStringView(&c, 1)).at(0))
                                  : -1;
    }
    // Reverse maps of every page, built once (thread-safe static); the tables never change.
    static const QHash<int, QHash<char16_t, int>> reverse = [] {
        QHash<int, QHash<char16_t, int>> all;
        for (int t = 0; t < detail::codePageTableCount; ++t) {
            QHash<char16_t, int> &map = all[detail::codePageTables[t].number];
            // Counts down so that the lowest byte wins where two bytes of a page share a
            // character: the later insert replaces the earlier one.
            for (int i = 127; i >= 0; --i)
                map.insert(detail::codePageTables[t].upper[i], 0x80 + i);
        }
        return all;
    }();
    const auto it = reverse.constFind(codePage);
    // A page without a table gives -1 for anything above ASCII, as does a character the page
    // lacks.
    return it == reverse.constEnd() ? -1 : it->value(ch, -1);
}

} // namespace kalvora::richtext
