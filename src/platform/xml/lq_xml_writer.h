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
    const QByteArray &bytes() const { return out; }

private:
    void writeNodeAt(const TlqXMLNode &node, const QString &lineBegin, int level);
    const QString &prefix(const QString &lineBegin, int level);
    void maybeFlush();

    const TlqXMLBuildConfig &config;
    QIODevice *device;
    QByteArray out;
    std::vector<QString> prefixes;
};
