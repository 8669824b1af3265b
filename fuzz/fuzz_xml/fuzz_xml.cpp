// Feeds arbitrary bytes to the XML parser under every parsing setting, then writes the
// tree, reads the writing back and decodes every value: nothing may crash, hang or leak.
#include "insurance/lq_ewus.h"
#include "platform/xml/lq_xml.h"

#include <cstddef>
#include <cstdint>

namespace
{

// Decodes the node's value in its three forms and its attributes, then goes down. Nodes at depth
// 64 are still decoded but their children are not visited, which bounds the recursion on deeply
// nested input.
void touch(TlqXMLNode *node, int depth)
{
    (void)node->Value();
    (void)node->ValueInt();
    (void)node->ValueExt();
    for (int i = 0; i < node->Attr().Count(); ++i)
        (void)node->Attr().AttrByIndex(i)->Value();
    if (depth < 64) {
        for (int i = 0; i < node->Count(); ++i)
            touch(node->NodeByIndex(i), depth + 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte picks the settings and the rest is the document, so the fuzzer can vary both
    // independently.
    const uint8_t flags = data[0];
    const QByteArrayView bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    TlqXML doc((flags & 8) != 0);
    doc.setTrimData((flags & 1) != 0);
    doc.setAllowNoEndTag((flags & 2) != 0);
    int seen = 0;
    const auto onNode = [&](TlqXML *, TlqXMLNode *, bool &deleteNode, bool &breakParsing) {
        ++seen;
        // With bit 32 set, nodes 3, 6, 9 and so on are deleted during parsing; with bit 64,
        // parsing is told to stop from node 51 on.
        deleteNode = (flags & 32) && seen % 3 == 0;
        breakParsing = (flags & 64) && seen > 50;
    };
    if (flags & 16)
        doc.LoadFromBytes(bytes, (flags & 4) != 0, onNode);
    else
        doc.LoadFromBytes(bytes, (flags & 4) != 0);
    touch(doc.MainNode(), 0);
    (void)doc.NodeByPath(QStringLiteral("soapenv:Envelope\\soapenv:Body>1\\x\\"));

    const QByteArray written = doc.SaveToBytes((flags & 128) != 0);
    TlqXML again;
    again.setAllowNoEndTag((flags & 2) != 0);
    again.LoadFromBytes(written, doc.Unicode() && (flags & 128));
    (void)again.SaveToBytes();

    (void)Tlq_eWUS::zamien_ciag(QString::fromUtf8(bytes));
    return 0;
}
