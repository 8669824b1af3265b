// What the rich-text tests share: the samples under data/, the raw text of a
// document, the character format found at a piece of text, and a document described line by line.
#pragma once

#include "support/fixtures.h"

#include <QFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

#include <gtest/gtest.h>

namespace kalvora::richtext::test
{

// Returns the whole content of a sample file found through the source tree. A file that can't be
// opened fails the test without ending it, because a function returning a value can't use ASSERT;
// the caller then goes on with an empty array.
inline QByteArray sample(const QString &name)
{
    QFile file(::kalvora::test::sourceFile(QStringLiteral("platform/richtext/data/") + name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

// The blocks' own text joined by '\n': unlike toPlainText() it keeps
// non-breaking spaces and line separators as they are.
inline QString rawText(const QTextDocument &doc)
{
    QStringList lines;
    // Walks the blocks in document order, including those inside table cells. A break within a
    // paragraph stays U+2028 and so can be told from the '\n' put between blocks.
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        lines.append(b.text());
    return lines.join(u'\n');
}

// A cursor selecting the first occurrence of the text, in its case; fails the test when absent.
inline QTextCursor find(const QTextDocument &doc, const QString &text)
{
    // Qt searches block by block, so a text that runs across a paragraph end isn't found. The null
    // cursor is returned after the failure, and callers must check for it before using the
    // selection.
    QTextCursor c = doc.find(text, 0, QTextDocument::FindCaseSensitively);
    EXPECT_FALSE(c.isNull()) << "text not found: " << text.toStdString();
    return c;
}

// The format of the first character of the text.
inline QTextCharFormat formatAt(const QTextDocument &doc, const QString &text)
{
    const QTextCursor found = find(doc, text);
    if (found.isNull())
        return {};
    // QTextCursor takes a document it could modify, hence the cast; the cursor here just moves and
    // reads, so the document stays unchanged.
    QTextCursor c(const_cast<QTextDocument *>(&doc));
    // charFormat() describes the character before the cursor, so the cursor goes one past the
    // start. For a text found at 10 it stands at 11 and reports character 10; at 10 it could
    // report the run before.
    c.setPosition(found.selectionStart() + 1);
    return c.charFormat();
}

// Gives the format of the paragraph holding the first occurrence. When the text is absent, find()
// has already failed the test and a default format is returned, so the caller's comparisons still
// run.
inline QTextBlockFormat blockFormatAt(const QTextDocument &doc, const QString &text)
{
    const QTextCursor found = find(doc, text);
    return found.isNull() ? QTextBlockFormat() : found.blockFormat();
}

// The first name of the family list, or an empty string when the format sets none. Alternatives
// after the first are ignored in comparisons.
inline QString familyOf(const QTextCharFormat &f)
{
    const QStringList families = f.fontFamilies().toStringList();
    return families.isEmpty() ? QString() : families.first();
}

// Counts demi-bold and heavier weights as bold, so formats that differ just in the exact heavy
// weight compare as equal.
inline bool isBold(const QTextCharFormat &f)
{
    return f.fontWeight() >= QFont::DemiBold;
}

// Where a block stands: "" outside tables, else "r,c" of its cell.
inline QString cellOf(const QTextBlock &block)
{
    // A cursor at the block's start finds the innermost table around it. For a merged cell, row
    // and column are those of its top left corner.
    QTextCursor c(block);
    const QTextTable *table = c.currentTable();
    if (!table)
        return {};
    const QTextTableCell cell = table->cellAt(c);
    return QStringLiteral("%1,%2").arg(cell.row()).arg(cell.column());
}

// Everything a round trip must keep, one line per paragraph and one per run,
// so that a failure shows the whole difference at once.
inline QStringList describe(const QTextDocument &doc)
{
    QStringList out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QTextBlockFormat bf = b.blockFormat();
        const QTextList *list = b.textList();
        // The horizontal part of the alignment is kept and the rest masked off. A list entry reads
        // style/indent#number, with the number counted from 0, so a paragraph that moved to
        // another list or restarted the numbering shows up.
        out.append(QStringLiteral("block align=%1 li=%2 fi=%3 sb=%4 sa=%5 list=%6 cell=%7")
                       .arg(int(bf.alignment() & Qt::AlignHorizontal_Mask))
                       .arg(bf.leftMargin())
                       .arg(bf.textIndent())
                       .arg(bf.topMargin())
                       .arg(bf.bottomMargin())
                       .arg(list ? QStringLiteral("%1/%2#%3")
                                       .arg(int(list->format().style()))
                                       .arg(list->format().indent())
                                       .arg(list->itemNumber(b))
                                 : QStringLiteral("-"))
                       .arg(cellOf(b)));
        QString text;
        QTextCharFormat last;
        // Writes the run collected so far with the format in last, then empties it. With no text
        // it does nothing, which covers empty paragraphs and the first fragment, where last is
        // still a default format.
        auto flush = [&] {
            if (text.isEmpty())
                return;
            out.append(QStringLiteral("  [%1] %2 %3pt b=%4 i=%5 u=%6 s=%7 va=%8 fg=%9 bg=%10")
                           .arg(text, familyOf(last))
                           .arg(last.fontPointSize())
                           .arg(isBold(last))
                           .arg(last.fontItalic())
                           .arg(last.fontUnderline())
                           .arg(last.fontStrikeOut())
                           .arg(int(last.verticalAlignment()))
                           .arg(last.foreground().style() == Qt::NoBrush ? QStringLiteral("-")
                                                                         : last.foreground().color().name(),
                                last.background().style() == Qt::NoBrush ? QStringLiteral("-")
                                                                         : last.background().color().name()));
            text.clear();
        };
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            // Compares the properties that get printed. Neighbouring fragments that differ in
            // something else are joined, so a document cut into more pieces but looking the same
            // gives the same lines.
            const bool same = familyOf(f) == familyOf(last) && f.fontPointSize() == last.fontPointSize() &&
                              isBold(f) == isBold(last) && f.fontItalic() == last.fontItalic() &&
                              f.fontUnderline() == last.fontUnderline() &&
                              f.fontStrikeOut() == last.fontStrikeOut() &&
                              f.verticalAlignment() == last.verticalAlignment() &&
                              f.foreground() == last.foreground() && f.background() == last.background();
            // Has to come before last and text change, since the finished run must be written with
            // its own format and not with that of the new fragment.
            if (!same)
                flush();
            last = f;
            text += it.fragment().text();
        }
        // The last run has no following fragment to trigger its output; without this call it would
        // be missing from the paragraph.
        flush();
    }
    return out;
}

// The document's tables in order: size and column widths, then each cell's
// span, background and the width and style of its four borders.
inline QStringList describeTables(const QTextDocument &doc)
{
    QStringList out;
    const QTextTable *previous = nullptr;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QTextTable *table = QTextCursor(b).currentTable();
        // Skips blocks outside tables and further blocks directly after one of the same table.
        // Without the second test, a table of six one-paragraph cells would be listed six times.
        if (!table || table == previous)
            continue;
        previous = table;
        QStringList widths;
        // Each width is written as type:value, so a fixed width and a percentage of the same
        // number differ. Rounding hides small shifts from unit conversion.
        for (const QTextLength &l : table->format().columnWidthConstraints())
            widths.append(QStringLiteral("%1:%2").arg(int(l.type())).arg(qRound(l.rawValue())));
        out.append(QStringLiteral("table %1x%2 widths=%3 heading=%4")
                       .arg(table->rows())
                       .arg(table->columns())
                       .arg(widths.join(u' '))
                       .arg(table->format().headerRowCount()));
        for (int r = 0; r < table->rows(); ++r) {
            for (int c = 0; c < table->columns(); ++c) {
                const QTextTableCell cell = table->cellAt(r, c);
                // For a position covered by a merged cell, cellAt() returns that cell with its top
                // left row and column. If 0,0 spans two columns, 0,1 also reports column 0 and is
                // skipped, so the cell is listed once.
                if (cell.row() != r || cell.column() != c)
                    continue;
                const QTextTableCellFormat f = cell.format().toTableCellFormat();
                // A border without width and one without style both give "-", because neither is
                // drawn. The colour is then left out too, so a leftover brush makes no difference.
                const auto side = [](double width, QTextFrameFormat::BorderStyle style, const QBrush &brush) {
                    return width > 0 && style != QTextFrameFormat::BorderStyle_None
                               ? QStringLiteral("%1/%2/%3")
                                     .arg(width)
                                     .arg(int(style))
                                     .arg(brush.color().name())
                               : QStringLiteral("-");
                };
                out.append(QStringLiteral("  cell %1,%2 span=%3x%4 bg=%5 va=%6 t=%7 l=%8 b=%9 r=%10")
                               .arg(r)
                               .arg(c)
                               .arg(cell.rowSpan())
                               .arg(cell.columnSpan())
                               .arg(f.background().style() == Qt::NoBrush ? QStringLiteral("-")
                                                                          : f.background().color().name())
                               .arg(int(f.verticalAlignment()))
                               .arg(side(f.topBorder(), f.topBorderStyle(), f.topBorderBrush()),
                                    side(f.leftBorder(), f.leftBorderStyle(), f.leftBorderBrush()),
                                    side(f.bottomBorder(), f.bottomBorderStyle(), f.bottomBorderBrush()),
                                    side(f.rightBorder(), f.rightBorderStyle(), f.rightBorderBrush())));
            }
        }
    }
    return out;
}

} // namespace kalvora::richtext::test
