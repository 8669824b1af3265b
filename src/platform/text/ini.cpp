#include "platform/text/ini.h"

#include "platform/text/win1250.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <vector>

namespace kalvora::text
{
namespace
{

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

QByteArrayView trimmed(QByteArrayView v)
{
    qsizetype b = 0, e = v.size();
    while (b < e && isBlank(v[b]))
        ++b;
    while (e > b && isBlank(v[e - 1]))
        --e;
    return v.sliced(b, e - b);
}

bool sameName(QByteArrayView a, QByteArrayView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// One line of the file: its text without the line end, and where that end starts and stops.
struct Line {
    qsizetype start = 0;
    qsizetype textEnd = 0;
    qsizetype end = 0; // after the line break, if any
};

std::vector<Line> splitLines(const QByteArray &data)
{
    std::vector<Line> lines;
    qsizetype i = 0;
    const qsizetype n = data.size();
    while (i < n) {
        Line line;
        line.start = i;
        while (i < n && data[i] != '\r' && data[i] != '\n')
            ++i;
        line.textEnd = i;
        if (i < n && data[i] == '\r')
            ++i;
        if (i < n && data[i] == '\n' && (i == line.textEnd || data[i - 1] == '\r'))
            ++i;
        line.end = i;
        lines.push_back(line);
    }
    return lines;
}

// The name of a "[section]" line, or nothing for any other line.
std::optional<QByteArrayView> sectionName(QByteArrayView text)
{
    const QByteArrayView t = trimmed(text);
    if (t.isEmpty() || t[0] != '[')
        return std::nullopt;
    const qsizetype close = t.indexOf(']');
    const QByteArrayView name = close < 0 ? t.sliced(1) : t.sliced(1, close - 1);
    return trimmed(name);
}

// The key of a "key=value" line, or nothing for comments and lines without '='.
std::optional<QByteArrayView> keyName(QByteArrayView text, qsizetype *equals)
{
    const QByteArrayView t = trimmed(text);
    if (t.isEmpty() || t[0] == ';')
        return std::nullopt;
    const qsizetype eq = text.indexOf('=');
    if (eq < 0)
        return std::nullopt;
    *equals = eq;
    return trimmed(text.first(eq));
}

// Where a key stands in the file, or where it would be added.
struct Position {
    bool sectionFound = false;
    bool keyFound = false;
    qsizetype valueStart = 0;      // key found: the byte after '='
    qsizetype valueEnd = 0;        // key found: the line end
    qsizetype insertAt = 0;        // section found, key not: after the section's last non-blank line
    bool insertNeedsBreak = false; // that line has no line break of its own (end of file)
};

Position locate(const QByteArray &data, QByteArrayView section, QByteArrayView key)
{
    Position pos;
    bool inSection = false;
    for (const Line &line : splitLines(data)) {
        const QByteArrayView text = QByteArrayView(data).sliced(line.start, line.textEnd - line.start);
        if (const auto name = sectionName(text)) {
            if (pos.sectionFound && inSection)
                break; // a later section of the same name is never reached
            inSection = sameName(*name, section);
            if (inSection) {
                pos.sectionFound = true;
                pos.insertAt = line.end;
                pos.insertNeedsBreak = line.end == line.textEnd;
            }
            continue;
        }
        if (!inSection)
            continue;
        qsizetype eq = 0;
        if (const auto name = keyName(text, &eq); name && sameName(*name, key)) {
            pos.keyFound = true;
            pos.valueStart = line.start + eq + 1;
            pos.valueEnd = line.textEnd;
            return pos;
        }
        if (!trimmed(text).isEmpty()) {
            pos.insertAt = line.end;
            pos.insertNeedsBreak = line.end == line.textEnd;
        }
    }
    return pos;
}

std::optional<QByteArray> readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray data = file.readAll();
    // Half a file read is no file: it must not be taken for the whole one and written back.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return data;
}

bool validName(QByteArrayView name)
{
    const QByteArrayView t = trimmed(name);
    if (t.isEmpty())
        return false;
    for (char c : name)
        if (c == '\r' || c == '\n' || c == '\0' || c == '[' || c == ']' || c == '=')
            return false;
    return true;
}

} // namespace

std::optional<QByteArray> readIniBytes(const QString &path, QByteArrayView section, QByteArrayView key)
{
    const auto data = readAll(path);
    if (!data)
        return std::nullopt;
    const Position pos = locate(*data, trimmed(section), trimmed(key));
    if (!pos.keyFound)
        return std::nullopt;
    return data->sliced(pos.valueStart, pos.valueEnd - pos.valueStart);
}

namespace
{

bool validEntry(const IniEntry &entry)
{
    if (!validName(entry.section) || !validName(entry.key))
        return false;
    for (char c : entry.value)
        if (c == '\r' || c == '\n' || c == '\0')
            return false;
    return true;
}

void apply(QByteArray &data, QByteArrayView section, QByteArrayView key, QByteArrayView value)
{
    section = trimmed(section);
    key = trimmed(key);
    const Position pos = locate(data, section, key);
    if (pos.keyFound) {
        data.replace(pos.valueStart, pos.valueEnd - pos.valueStart, value.toByteArray());
        return;
    }
    QByteArray line = key.toByteArray() + '=' + value.toByteArray() + "\r\n";
    if (pos.sectionFound) {
        if (pos.insertNeedsBreak)
            line.prepend("\r\n");
        data.insert(pos.insertAt, line);
        return;
    }
    QByteArray block;
    if (!data.isEmpty()) {
        if (!data.endsWith('\n') && !data.endsWith('\r'))
            block += "\r\n";
        block += "\r\n";
    }
    block += '[' + section.toByteArray() + "]\r\n" + line;
    data += block;
}

} // namespace

bool writeIniEntries(const QString &path, const std::vector<IniEntry> &entries, bool ownerOnly,
                     QString *error)
{
    for (const IniEntry &entry : entries)
        if (!validEntry(entry))
            return false;

    // A file that is there but cannot be read is never rewritten: its other settings would be lost.
    std::optional<QByteArray> existing = readAll(path);
    if (!existing && QFileInfo::exists(path))
        return false;
    QByteArray data = existing.value_or(QByteArray());
    for (const IniEntry &entry : entries)
        apply(data, entry.section, entry.key, entry.value);

    // Written beside the file and renamed over it: a reader never sees half a file, and a full disk
    // leaves the old file (or none) instead of a cut one.
    QSaveFile file(path);
    const bool ok =
        file.open(QIODevice::WriteOnly) &&
        (!ownerOnly || existing || file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) &&
        file.write(data) == data.size() && file.flush() && file.commit();
    if (!ok) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
    }
    return ok;
}

bool writeIniBytes(const QString &path, QByteArrayView section, QByteArrayView key, QByteArrayView value)
{
    return writeIniEntries(path, {{section.toByteArray(), key.toByteArray(), value.toByteArray()}});
}

QString readIniString(const QString &path, QByteArrayView section, QByteArrayView key,
                      const QString &fallback)
{
    const auto bytes = readIniBytes(path, section, key);
    return bytes ? fromWin1250(*bytes) : fallback;
}

bool writeIniString(const QString &path, QByteArrayView section, QByteArrayView key, const QString &value)
{
    return writeIniBytes(path, section, key, toWin1250(value));
}

int readIniInt(const QString &path, QByteArrayView section, QByteArrayView key, int fallback)
{
    const auto bytes = readIniBytes(path, section, key);
    if (!bytes)
        return fallback;
    bool ok = false;
    const int value = trimmed(*bytes).toInt(&ok, 10);
    return ok ? value : fallback;
}

bool writeIniInt(const QString &path, QByteArrayView section, QByteArrayView key, int value)
{
    return writeIniBytes(path, section, key, QByteArray::number(value));
}

bool readIniBool(const QString &path, QByteArrayView section, QByteArrayView key, bool fallback)
{
    return readIniInt(path, section, key, fallback ? 1 : 0) != 0;
}

bool writeIniBool(const QString &path, QByteArrayView section, QByteArrayView key, bool value)
{
    return writeIniBytes(path, section, key, value ? "1" : "0");
}

} // namespace kalvora::text
