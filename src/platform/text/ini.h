// INI settings files read and written as bytes, the way the Windows profile functions treat them,
// so that files written by other copies of the program stay byte-for-byte what they were.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>
#include <vector>

namespace kalvora::text
{

// Every call opens the file, reads or rewrites it and closes it again: nothing is cached, so a change
// made by one window is seen by the next call anywhere.
//
// Sections and keys are matched case-insensitively (ASCII letters), with spaces and tabs around them
// ignored. A value is the rest of the line after the first '=' up to the line end (CR LF, LF or CR),
// taken exactly. Lines that are not keys of a section (comments, blank lines, text before the first
// section) are kept as they stand when the file is rewritten. The first matching key of the first
// matching section wins.

// The value, or nothing when the file, the section or the key is missing.
std::optional<QByteArray> readIniBytes(const QString &path, QByteArrayView section, QByteArrayView key);

// Sets the value: an existing line keeps its key spelling and changes only after '='; a new key goes
// after the last non-blank line of its section; a new section goes at the end of the file (after a
// blank line when the file is not empty). New lines end in CR LF. The file is replaced atomically.
// Returns false, leaving the file untouched, when the value holds a line break or a NUL (it could not
// be read back) or the section or key is empty or the file is there but cannot be read, or cannot be
// written.
bool writeIniBytes(const QString &path, QByteArrayView section, QByteArrayView key, QByteArrayView value);

// Several keys set in one rewrite of the file, in the order given, each as writeIniBytes sets it: a
// process reading the file meanwhile sees it either as it was or with all of them. A file made anew is
// readable and writable by its owner only when `ownerOnly` is set. `error`, when given, receives the
// system's reason of a failed write ("No space left on device").
struct IniEntry {
    QByteArray section;
    QByteArray key;
    QByteArray value;
};
bool writeIniEntries(const QString &path, const std::vector<IniEntry> &entries, bool ownerOnly = false,
                     QString *error = nullptr);

// Windows-1250 text values.
QString readIniString(const QString &path, QByteArrayView section, QByteArrayView key,
                      const QString &fallback = {});
bool writeIniString(const QString &path, QByteArrayView section, QByteArrayView key, const QString &value);

// Integers in decimal (spaces around them ignored); a missing key or a value that is not a whole number
// gives the fallback.
int readIniInt(const QString &path, QByteArrayView section, QByteArrayView key, int fallback);
bool writeIniInt(const QString &path, QByteArrayView section, QByteArrayView key, int value);

// Booleans are stored as "1" and "0"; any stored integer other than 0 reads as true.
bool readIniBool(const QString &path, QByteArrayView section, QByteArrayView key, bool fallback);
bool writeIniBool(const QString &path, QByteArrayView section, QByteArrayView key, bool value);

} // namespace kalvora::text
