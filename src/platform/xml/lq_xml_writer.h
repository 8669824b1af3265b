// The node and document writer: text as UTF-16 little-endian or as Windows-1250 bytes,
// byte-data nodes copied as they are, collected in memory and handed to a stream in pieces.
#pragma once

#include "platform/xml/lq_xml_node.h"

#include <QByteArray>
#include <QIODevice>

class TlqXMLWriter
{
public:
    // With a device the text goes out whenever enough has gathered; without, it stays in bytes().
    TlqXMLWriter(const TlqXMLBuildConfig &config, QIODevice *device = nullptr);

    void writeNode(const TlqXMLNode &node, const QString &lineBegin);
    void putBytes(QByteArrayView bytes);
    void put(QStringView text);
    void flush();
    // What was written and not yet handed to a device.
    const QByteArray &bytes();

private:
    void writeNodeAt(const TlqXMLNode &node, const QString &lineBegin, int level);
    const QString &prefix(const QString &lineBegin, int level);
    void maybeFlush();
    // Room for `n` more bytes at the end of what was written.
    char *grow(qsizetype n)
    {
        if (n > out.size() - used)
            makeRoom(n);
        char *at = base + used;
        used += n;
        return at;
    }
    void makeRoom(qsizetype n);

    const TlqXMLBuildConfig &config;
    QIODevice *device;
    // Allocated ahead of need: only the first `used` bytes are written.
    QByteArray out;
    char *base = nullptr;
    qsizetype used = 0;
    std::vector<QString> prefixes;
};
