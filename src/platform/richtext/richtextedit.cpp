/*
 * Adds RTF to what a text edit copies, pastes and drops. Copying writes the selection as RTF
 * beside the formats of QTextEdit; pasting prefers RTF and leaves the rest to the base class.
 */
#include "platform/richtext/richtextedit.h"

#include "platform/richtext/rtfreader.h"
#include "platform/richtext/rtfwriter.h"

#include <QMimeData>
#include <QTextCursor>
#include <QTextDocumentFragment>

namespace kalvora::richtext
{

namespace
{

// Word processors differ in the name they give RTF on the clipboard.
const QString rtfTypes[] = {QStringLiteral("text/rtf"), QStringLiteral("application/rtf"),
                            QStringLiteral("text/richtext")};

QByteArray rtfOf(const QMimeData *source)
{
    // The first name present wins, even if its data is empty.
    for (const QString &type : rtfTypes) {
        if (source->hasFormat(type))
            return source->data(type);
    }
    return {};
}

} // namespace

RichTextEdit::RichTextEdit(QWidget *parent) : QTextEdit(parent)
{
    setAcceptRichText(true);
}

QMimeData *RichTextEdit::createMimeDataFromSelection() const
{
    QMimeData *data = QTextEdit::createMimeDataFromSelection();
    const QTextCursor cursor = textCursor();
    if (cursor.hasSelection()) {
        const QByteArray rtf = writeFragment(cursor.selection());
        for (const QString &type : rtfTypes)
            data->setData(type, rtf);
    }
    return data;
}

bool RichTextEdit::canInsertFromMimeData(const QMimeData *source) const
{
    return !rtfOf(source).isEmpty() || QTextEdit::canInsertFromMimeData(source);
}

void RichTextEdit::insertFromMimeData(const QMimeData *source)
{
    const QByteArray rtf = rtfOf(source);
    // Covers an absent format too: empty data is not RTF, so the base class pastes what it can.
    if (!isRtf(rtf)) {
        QTextEdit::insertFromMimeData(source);
        return;
    }
    QTextCursor cursor = textCursor();
    insertFragment(rtf, cursor);
    // textCursor() returned a copy, so the caret moves past the insertion only when it is set
    // back.
    setTextCursor(cursor);
    ensureCursorVisible();
}

} // namespace kalvora::richtext
