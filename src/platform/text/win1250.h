// Windows-1250, the code page of the settings files, the error log and the
// database's text columns. Every one of the 256 byte values maps to one
// character and back, so bytes read and written again never change.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace kalvora::text
{

// Decodes Windows-1250 bytes. The five bytes the code page leaves unassigned
// (81, 83, 88, 90, 98) become the C1 control characters of the same value,
// as Windows itself does.
QString fromWin1250(QByteArrayView bytes);

// Encodes text as Windows-1250; a character the code page lacks becomes
// `replacement`.
QByteArray toWin1250(QStringView text, char replacement = '?');

// True when the character has a byte of its own in Windows-1250.
bool isWin1250(QChar c);

// The first character of the text that Windows-1250 lacks (a whole character: both halves of a
// surrogate pair), or an empty string when the code page holds all of it.
QString firstNonWin1250(QStringView text);

// The message for a text the database cannot store, in the user's words: which character and where.
QString nonWin1250Message(QStringView text, const QString &what);

} // namespace kalvora::text
