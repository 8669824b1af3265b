// libFuzzer entry for the RTF reader: any bytes are read as a whole document and
// as a fragment inserted mid-text; what was read is written and must read back.
#include "platform/richtext/rtfreader.h"
#include "platform/richtext/rtfwriter.h"

#include <QGuiApplication>
#include <QTextCursor>
#include <QTextDocument>

#include <cstdint>
#include <cstdlib>

namespace
{

// The characters the writer leaves out on purpose: controls and the document's
// own structure marks are not text.
QString comparable(QString text)
{
    text.removeIf([](QChar c) {
        const char16_t u = c.unicode();
        return (u < 0x20 && u != u'\t' && u != u'\n') || u == 0x7F || u == 0xFDD0 || u == 0xFDD1 ||
               u == QChar::ObjectReplacementCharacter;
    });
    return text;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));

    QTextDocument doc;
    kalvora::richtext::readDocument(bytes, doc);
    QTextDocument again;
    kalvora::richtext::readDocument(kalvora::richtext::writeDocument(doc), again);
    if (comparable(again.toPlainText()) != comparable(doc.toPlainText()))
        std::abort();

    QTextDocument host;
    host.setPlainText(QStringLiteral("przed|po"));
    QTextCursor cursor(&host);
    cursor.setPosition(5);
    cursor.setPosition(6, QTextCursor::KeepAnchor);
    kalvora::richtext::insertFragment(bytes, cursor);
    const QString text = host.toPlainText();
    if (!text.startsWith(QStringLiteral("przed")) || !text.endsWith(QStringLiteral("po")))
        std::abort();
    return 0;
}
