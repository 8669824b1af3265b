/*
 * Runs `insertFragment` against small and multi-megabyte documents and compares the resulting
 * text, formats and caret position. Each case builds a document with a caret or selection, inserts
 * an RTF, plain or empty fragment there, and reads the text back. Where long text is involved,
 * `readDocument` supplies the expected result: the fragment is read on its own, then looked for
 * between the text before and after the caret.
 */
#include "platform/richtext/rtfreader.h"
#include "platform/richtext/rtfwriter.h"
#include "richtext_support.h"

#include <gtest/gtest.h>

using namespace kalvora::richtext;
using namespace kalvora::richtext::test;

namespace
{

// `\'f3` is ó in code page 1250, so the middle run reads " ból". The template has one `\par` and
// none at its end, so its last line, "Badanie: w normie", must join the text that followed the
// caret.
const QByteArray templateRtf = R"({\rtf1\ansi\ansicpg1250{\fonttbl{\f0\fcharset238 Arial;}})"
                               R"(\pard\f0\fs20{\b Wywiad:} b\'f3l\par Badanie: \i w normie\i0})";

// A description of two paragraphs, the caret placed just after `caretAfter`.
QTextCursor description(QTextDocument &doc, const QString &caretAfter)
{
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("Początek opisu. Dalszy ciąg."));
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    // The alignment is set before `insertBlock`, which copies the current block format, so both
    // paragraphs are centred.
    c.setBlockFormat(centred);
    c.insertBlock();
    c.insertText(QStringLiteral("Drugi akapit."));
    QTextCursor found = doc.find(caretAfter);
    // `find` returns the match selected with the position at its end. Clearing the selection keeps
    // that position, which puts the caret after the match.
    found.clearSelection();
    return found;
}

} // namespace

TEST(RtfInsert, TemplateGoesBetweenTheTextAroundTheCaret)
{
    struct Case {
        const char *name;
        QByteArray fragment;
        const char16_t *expected;
    };
    const Case cases[] = {
        {"rtf", templateRtf, u"Początek opisu. Wywiad: ból\nBadanie: w normieDalszy ciąg.\nDrugi akapit."},
        {"rtf ending in a paragraph", R"({\rtf1 jeden\par})",
         u"Początek opisu. jedenDalszy ciąg.\nDrugi akapit."},
        {"plain text", "wstawka ", u"Początek opisu. wstawka Dalszy ciąg.\nDrugi akapit."},
        // A table splits the paragraph; the text after the caret follows the table.
        {"table", R"({\rtf1\trowd\cellx1000\cellx2000\pard\intbl Hb\cell 13,5\cell\row})",
         u"Początek opisu. \nHb\n13,5\nDalszy ciąg.\nDrugi akapit."},
        {"empty", "", u"Początek opisu. Dalszy ciąg.\nDrugi akapit."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument doc;
        QTextCursor cursor = description(doc, QStringLiteral("opisu. "));
        insertFragment(c.fragment, cursor);
        EXPECT_EQ(rawText(doc), QString::fromUtf16(c.expected));
        // The caret ends right after what was inserted.
        EXPECT_EQ(doc.toPlainText().mid(cursor.position()).left(6), QStringLiteral("Dalszy"));
        // The text after the caret keeps its paragraph's alignment.
        EXPECT_EQ(blockFormatAt(doc, QStringLiteral("Dalszy")).alignment() & Qt::AlignHorizontal_Mask,
                  Qt::AlignHCenter);
    }
    QTextDocument doc;
    QTextCursor cursor = description(doc, QStringLiteral("opisu. "));
    // A fresh document is used here because the loop compares only text, caret and alignment,
    // while these checks look at character formats and at undo.
    insertFragment(templateRtf, cursor);
    EXPECT_TRUE(isBold(formatAt(doc, QStringLiteral("Wywiad:"))));
    EXPECT_FALSE(isBold(formatAt(doc, QStringLiteral(" ból"))));
    EXPECT_TRUE(formatAt(doc, QStringLiteral("w normie")).fontItalic());
    EXPECT_EQ(familyOf(formatAt(doc, QStringLiteral("Wywiad:"))), QStringLiteral("Arial"));
    // One step of undo takes the whole template out again.
    doc.undo();
    EXPECT_EQ(rawText(doc), QStringLiteral("Początek opisu. Dalszy ciąg.\nDrugi akapit."));
}

TEST(RtfInsert, SelectionIsReplaced)
{
    QTextDocument doc;
    QTextCursor cursor = description(doc, QStringLiteral("opisu. "));
    // `NextWord` moves to the start of the following word, so the selection takes in the blank
    // after "Dalszy". The fragment therefore brings its own blank after "Nowy"; without it the
    // words would run together.
    cursor.movePosition(QTextCursor::NextWord, QTextCursor::KeepAnchor); // "Dalszy "
    ASSERT_EQ(cursor.selectedText(), QStringLiteral("Dalszy "));
    insertFragment(R"({\rtf1 {\b Nowy} })", cursor);
    EXPECT_EQ(rawText(doc), QStringLiteral("Początek opisu. Nowy ciąg.\nDrugi akapit."));
    EXPECT_TRUE(isBold(formatAt(doc, QStringLiteral("Nowy"))));
    EXPECT_FALSE(cursor.hasSelection());

    // A selection across paragraphs goes whole; an empty fragment just deletes it.
    QTextDocument doc2;
    QTextCursor across = description(doc2, QStringLiteral("Początek "));
    // The selection runs from just after "Początek " to just before "akapit" in the second
    // paragraph. Deleting it removes the paragraph break too, leaving one line.
    across.setPosition(doc2.find(QStringLiteral("akapit")).selectionStart(), QTextCursor::KeepAnchor);
    insertFragment("", across);
    EXPECT_EQ(rawText(doc2), QStringLiteral("Początek akapit."));
}

TEST(RtfInsert, LongTemplateIntoLongDescriptionAndAFiveMegabyteDocument)
{
    QByteArray body;
    for (int i = 0; body.size() < 5 * 1024 * 1024; ++i)
        body += "\\pard\\qj{\\b Akapit " + QByteArray::number(i) +
                ":} pacjent zg\\'b3asza b\\'f3l gard\\'b3a, "
                "{\\i gor\\'b9czka} do 38,5\\'b0C.\\u8364? {\\cf1 Uwaga} na penicylin\\'ea.\\par\r\n";
    const QByteArray big = "{\\rtf1\\ansi\\ansicpg1250{\\fonttbl{\\f0\\fcharset238 Arial;}}"
                           "{\\colortbl;\\red255\\green0\\blue0;}" +
                           body + "\\pard ostatni}";
    QTextDocument doc;
    readDocument(big, doc);
    // The pattern includes the line end, so `\pard` is not counted. Each loop pass adds one such
    // `\par`, and the closing "ostatni" paragraph makes up the extra block.
    const int paragraphs = static_cast<int>(body.count("\\par\r\n"));
    EXPECT_EQ(doc.blockCount(), paragraphs + 1);
    EXPECT_EQ(doc.lastBlock().text(), QStringLiteral("ostatni"));
    EXPECT_TRUE(doc.begin().text().startsWith(QStringLiteral("Akapit 0: pacjent zgłasza ból gardła")));

    // A long template (a tenth of it) into the middle of the long description.
    const QByteArray longTemplate =
        "{\\rtf1\\ansi\\ansicpg1250" + body.left(body.indexOf("\\pard", 500000)) + "}";
    // The template is cut from `body` right before a `\pard`, so it holds whole paragraphs and
    // ends in `\par`. Reading it alone gives the text to expect, with no empty paragraph for that
    // last `\par`.
    QTextDocument templ;
    readDocument(longTemplate, templ);
    const QString inserted = templ.toPlainText();
    QTextCursor cursor(&doc);
    // The caret stands at the start of a paragraph. As the final `\par` of the template opens no
    // new paragraph, the template's last line joins the one found here, and plain concatenation
    // gives the expected text.
    cursor.setPosition(doc.findBlockByNumber(paragraphs / 2).position());
    const QString before = doc.toPlainText().left(cursor.position());
    const QString after = doc.toPlainText().mid(cursor.position());
    insertFragment(longTemplate, cursor);
    EXPECT_EQ(doc.toPlainText(), before + inserted + after);
}
