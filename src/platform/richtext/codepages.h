// Code pages behind the \'hh bytes of RTF: which page a font's \fcharsetN or the
// document's \ansicpgN names, and turning those bytes into text and back.
#pragma once

#include <QByteArrayView>
#include <QString>

namespace kalvora::richtext
{

// The code page a \fcharsetN stands for, or 0 where the charset means "the
// document's own code page" (DEFAULT_CHARSET and charsets we do not know).
int codePageOfCharset(int charset);

// Decodes bytes written in the code page. Pages we have no table for fall back
// to Windows-1252, so that unknown input still reads as something.
QString decodeBytes(QByteArrayView bytes, int codePage);

// The byte that stands for the character in the single-byte code page, or -1
// when the page has no such character.
int encodeChar(char16_t ch, int codePage);

namespace detail
{
struct CodePageTable {
    int number;
    char16_t upper[128]; // bytes 0x80-0xFF; 0x00-0x7F are ASCII in every page we keep
};
extern const CodePageTable codePageTables[];
extern const int codePageTableCount;
} // namespace detail

} // namespace kalvora::richtext
