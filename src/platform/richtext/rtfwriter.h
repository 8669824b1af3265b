// Writing a QTextDocument as RTF that the Windows rich-edit control and LibreOffice
// both read: Windows-1250 text (\ansicpg1250, \fcharset238 fonts) with \uN? for the rest.
#pragma once

#include <QByteArray>

class QTextDocument;
class QTextDocumentFragment;

namespace kalvora::richtext
{

// The whole document as one RTF document.
QByteArray writeDocument(const QTextDocument &document);

// A piece of a document (a selection being copied) as an RTF document of its own.
QByteArray writeFragment(const QTextDocumentFragment &fragment);

} // namespace kalvora::richtext
