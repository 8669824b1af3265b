// Reading RTF into a QTextDocument: whole documents (descriptions, templates) and
// fragments inserted at a cursor, as word processors and the rich-edit control write them.
#pragma once

#include <QByteArrayView>
#include <QString>

class QTextCursor;
class QTextDocument;

namespace kalvora::richtext
{

// True when the bytes begin as an RTF document ("{\rtf", leading blanks allowed).
bool isRtf(QByteArrayView data);

// Replaces the document's content with the bytes: read as RTF when they are RTF,
// otherwise as plain text (UTF-8 when valid, else Windows-1250). Empty bytes leave
// the document empty. Malformed RTF is read as far as it makes sense; it never throws.
void readDocument(QByteArrayView data, QTextDocument &document);

// Inserts the bytes (RTF, or plain text as above) in place of the cursor's
// selection, or at the caret when nothing is selected. The text around keeps its
// place; the cursor ends just after the inserted text. One undo step.
void insertFragment(QByteArrayView data, QTextCursor &cursor);

// Text of bytes that are not RTF: UTF-8 when they are valid UTF-8, else Windows-1250;
// line ends of any kind become '\n'.
QString plainTextOf(QByteArrayView data);

} // namespace kalvora::richtext
