/*
 * Converts between Windows-1250 bytes and UTF-16 by table lookup. Decoding indexes the high-half
 * table; encoding and the membership test use a reverse table derived from it, so the two
 * directions cannot disagree. The search for the first character without a byte rests on the
 * membership test, and the user's message on that search.
 */
#include "platform/text/win1250.h"

#include <QList>
#include <array>
#include <cstdint>

namespace kalvora::text
{
namespace
{

// Characters of the bytes 0x80..0xFF; below 0x80 the code page is ASCII.
constexpr std::array<char16_t, 128> kHighHalf = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021, 0x0088, 0x2030, 0x0160, 0x2039, 0x015A,
    0x0164, 0x017D, 0x0179, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122,
    0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, 0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6,
    0x00A7, 0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B, 0x00B0, 0x00B1, 0x02DB, 0x0142,
    0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C, 0x0154,
    0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, 0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD,
    0x00CE, 0x010E, 0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA,
    0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF, 0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4,
    0x0151, 0x00F6, 0x00F7, 0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

// The reverse table: for every UTF-16 code unit of the high half, its byte.
struct ReverseTable {
    // Zero means "no byte": real entries run from 0x80 to 0xFF, and callers deal with ASCII before
    // they look here.
    std::array<std::uint8_t, 0x10000> byteOf{};
    constexpr ReverseTable()
    {
        // The byte is 0x80 plus the position: 0x0141 stands at index 35, so byteOf[0x0141] becomes
        // 0xA3.
        for (int i = 0; i < 128; ++i)
            byteOf[kHighHalf[i]] = static_cast<std::uint8_t>(0x80 + i);
    }
};

const ReverseTable &reverseTable()
{
    static const ReverseTable table;
    return table;
}

} // namespace

QString fromWin1250(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char ch : bytes) {
        // Plain char may be signed; without the cast a byte from 0x80 up could turn negative and
        // miss the table.
        const auto b = static_cast<unsigned char>(ch);
        *out++ = QChar(b < 0x80 ? char16_t(b) : kHighHalf[b - 0x80]);
    }
    return text;
}

QByteArray toWin1250(QStringView text, char replacement)
{
    const ReverseTable &table = reverseTable();
    // One byte for each UTF-16 unit, so a surrogate pair becomes two replacement characters.
    QByteArray bytes(text.size(), Qt::Uninitialized);
    char *out = bytes.data();
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80)
            *out++ = static_cast<char>(u);
        else if (const std::uint8_t b = table.byteOf[u])
            *out++ = static_cast<char>(b);
        else
            *out++ = replacement;
    }
    return bytes;
}

bool isWin1250(QChar c)
{
    return c.unicode() < 0x80 || reverseTable().byteOf[c.unicode()] != 0;
}

QString firstNonWin1250(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isWin1250(text[i]))
            continue;
        // Half of a pair means nothing to the user, so both halves are returned; a lone half is
        // returned by itself.
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        return text.sliced(i, pair ? 2 : 1).toString();
    }
    return {};
}

QString nonWin1250Message(QStringView text, const QString &what)
{
    const QString character = firstNonWin1250(text);
    const QString shown =
        text.size() > 40 ? text.first(40).toString() + QStringLiteral("…") : text.toString();
    // The four texts go into one arg() call, which fills the places in a single pass: a "%1" typed
    // by the user stays as typed. The code is padded to four digits, 0x3B1 giving U+03B1, and is
    // 0000 when no character was found.
    return QStringLiteral(
               "%1 „%2” zawiera znak „%3” (U+%4), którego baza danych nie zapisze: baza przechowuje "
               "tekst w stronie kodowej Windows-1250. Proszę usunąć ten znak albo go zastąpić.")
        .arg(what, shown, character,
             QString::number(character.isEmpty() ? 0 : character.toUcs4().value(0), 16)
                 .toUpper()
                 .rightJustified(4, QLatin1Char('0')));
}

} // namespace kalvora::text
