/*
 * Checks the RTF writer by building rich text documents in memory, writing them with
 * writeDocument, reading the bytes back with readDocument and comparing the two documents.
 * Comparisons mostly go through text descriptions from the support header, while selected control
 * words are looked for in the bytes themselves, since a writer and reader with matching mistakes
 * could still agree with each other. The builder functions supply shared contents: a note with
 * many formats, a nested list and a results table. Where LibreOffice is installed, the last test
 * also sends the output through it as an independent reader. Each test makes its own documents, so
 * the tests do not depend on order.
 */
#include "platform/richtext/rtfreader.h"
#include "platform/richtext/rtfwriter.h"
#include "richtext_support.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextList>
#include <QTextTable>

#include <gtest/gtest.h>

using namespace kalvora::richtext;
using namespace kalvora::richtext::test;

namespace
{

// Weight, italic, underline and strike-out are set even when off, so runs made here carry the same
// explicit properties and differ only in their values. The family is taken as Latin-1.
QTextCharFormat format(const char *family, double size, bool bold = false, bool italic = false,
                       bool underline = false, bool strike = false, QColor fg = {}, QColor bg = {})
{
    QTextCharFormat f;
    f.setFontFamilies({QString::fromLatin1(family)});
    f.setFontPointSize(size);
    f.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(italic);
    f.setFontUnderline(underline);
    f.setFontStrikeOut(strike);
    // A default QColor is invalid, so a colour that is left out stays unset in the format, which
    // is not the same as an explicit black or white.
    if (fg.isValid())
        f.setForeground(fg);
    if (bg.isValid())
        f.setBackground(bg);
    return f;
}

// Takes the format by value and returns the changed copy, so a base format can be wrapped in place
// without touching the caller's.
QTextCharFormat shifted(QTextCharFormat f, QTextCharFormat::VerticalAlignment alignment)
{
    f.setVerticalAlignment(alignment);
    return f;
}

// Builds seven paragraphs. Each insertBlock starts a paragraph with the given block format, and
// each insertText adds a run with its own character format, so neighbouring runs force the writer
// to switch formats within a paragraph.
void buildNote(QTextDocument &doc)
{
    QTextCursor c(&doc);
    QTextBlockFormat left;
    c.setBlockFormat(left);
    c.insertText(QStringLiteral("Wywiad:"), format("Arial", 10, true));
    c.insertText(QStringLiteral(" ból gardła, gorączka 38,5°C; Zażółć gęślą jaźń."), format("Arial", 10));
    QTextBlockFormat centre;
    centre.setAlignment(Qt::AlignHCenter);
    centre.setTopMargin(8);
    centre.setBottomMargin(16);
    c.insertBlock(centre);
    c.insertText(QStringLiteral("Badanie przedmiotowe"), format("Times New Roman", 14, false, true));
    QTextBlockFormat right;
    right.setAlignment(Qt::AlignRight);
    right.setLeftMargin(48);
    // A hanging first line: the paragraph sits at 48 and its first line at 48 - 24 = 24. This
    // exercises a negative indent.
    right.setTextIndent(-24);
    c.insertBlock(right);
    c.insertText(QStringLiteral("Gardło"), format("Arial", 9, false, false, true));
    // Braces and the backslash are RTF syntax, so they must be escaped to come back as text.
    c.insertText(QStringLiteral(" {nawiasy} \\ i "), format("Courier New", 20));
    c.insertText(QStringLiteral("skreślone"), format("Arial", 9, false, false, false, true));
    QTextBlockFormat justify;
    justify.setAlignment(Qt::AlignJustify);
    c.insertBlock(justify);
    c.insertText(QStringLiteral("Uwaga:"), format("Arial", 12, true, true, true, false, QColor(255, 0, 0)));
    c.insertText(QStringLiteral(" tło"),
                 format("Arial", 12, false, false, false, false, {}, QColor(255, 255, 0)));
    // Mixes characters found in Windows-1250 (the euro sign, the Polish quotes, the dash) with
    // ones outside it (Ж, α, the emoji), and adds a tab, which RTF writes as a control word.
    c.insertText(QStringLiteral(" Ж α € „cytat” – 😊\ttab"),
                 format("Tahoma", 11, false, false, false, false, QColor(0, 0, 255)));
    c.insertBlock(left);
    // One paragraph in five runs, so that raised and lowered text each start and end between
    // normal text.
    c.insertText(QStringLiteral("Erytrocyty 4,5 × 10"), format("Arial", 10));
    c.insertText(QStringLiteral("12"), shifted(format("Arial", 10), QTextCharFormat::AlignSuperScript));
    c.insertText(QStringLiteral("/l, HbA"), format("Arial", 10));
    c.insertText(QStringLiteral("1"), shifted(format("Arial", 10), QTextCharFormat::AlignSubScript));
    c.insertText(QStringLiteral("c 6,1%"), format("Arial", 10));
    // Two inserts in a row leave an empty paragraph between the lab values and the last line; a
    // round trip that drops it changes the block count.
    c.insertBlock(left);
    c.insertBlock(left);
    c.insertText(QStringLiteral("po pustym wierszu"), format("Arial", 10));
}

QTextListFormat listFormat(QTextListFormat::Style style, int indent)
{
    QTextListFormat f;
    f.setStyle(style);
    f.setIndent(indent);
    return f;
}

// A nested list: numbers, bullets under the first item, letters under a bullet,
// the numbers going on after them; a paragraph; then a list of its own that starts again.
void buildNestedList(QTextDocument &doc)
{
    // The cursor's character format is set once; the insertions below pass no format and take this
    // one.
    QTextCursor c(&doc);
    c.setCharFormat(format("Arial", 10));
    c.insertText(QStringLiteral("Zalecenia:"));
    // Adds a paragraph to an existing list. A new block starts in the list of the block before it,
    // so list->add is what moves it back out to the wanted list, for example from the lettered
    // list to the outer numbers.
    const auto item = [&](QTextList *list, const char *text) {
        c.insertBlock();
        if (list)
            list->add(c.block());
        c.insertText(QString::fromUtf8(text));
        return c.block().textList();
    };
    c.insertBlock();
    QTextList *numbers = c.createList(listFormat(QTextListFormat::ListDecimal, 1));
    c.insertText(QStringLiteral("dieta"));
    // The new block first belongs to the numbered list; createList takes it out and makes it the
    // first item of a list one level deeper.
    c.insertBlock();
    QTextList *bullets = c.createList(listFormat(QTextListFormat::ListCircle, 2));
    c.insertText(QStringLiteral("lekkostrawna"));
    item(bullets, "bez tłuszczu");
    c.insertBlock();
    c.createList(listFormat(QTextListFormat::ListLowerAlpha, 3));
    c.insertText(QStringLiteral("smażonego"));
    item(numbers, "kontrola za tydzień");
    c.insertBlock();
    c.createList(listFormat(QTextListFormat::ListUpperRoman, 2)); // another kind on the same level
    c.insertText(QStringLiteral("morfologia"));
    item(numbers, "leki bez zmian");
    // An explicit empty block format drops the list membership that a plain insertBlock() would
    // carry over, so this paragraph is in no list.
    c.insertBlock(QTextBlockFormat());
    c.insertText(QStringLiteral("Uwagi:"));
    c.insertBlock();
    c.createList(listFormat(QTextListFormat::ListDecimal, 1));
    c.insertText(QStringLiteral("osobna lista"));
}

// Sets all four sides alike; a caller that wants one side different overrides it afterwards.
QTextTableCellFormat bordered(double width, QTextFrameFormat::BorderStyle style, const QColor &color)
{
    QTextTableCellFormat f;
    f.setBorder(width);
    f.setBorderStyle(style);
    f.setBorderBrush(color);
    return f;
}

// A table of results: fixed widths, borders of several kinds, a shaded header,
// a cell of two paragraphs with a raised digit, and two cells merged across.
QTextTable *buildResultsTable(QTextDocument &doc)
{
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("Wyniki:"), format("Arial", 10));
    QTextTableFormat tf;
    // The table's own border is off, so the lines come from the cell formats alone.
    tf.setBorder(0);
    tf.setBorderCollapse(true);
    tf.setCellSpacing(0);
    tf.setCellPadding(4);
    tf.setHeaderRowCount(1);
    // The widths add up as 200, 320 and 400 pixels. At 15 twips a pixel the right edges fall at
    // 3000, 4800 and 6000, the numbers the table test looks for.
    tf.setColumnWidthConstraints({QTextLength(QTextLength::FixedLength, 200),
                                  QTextLength(QTextLength::FixedLength, 120),
                                  QTextLength(QTextLength::FixedLength, 80)});
    QTextTable *table = c.insertTable(3, 3, tf);
    const char *const texts[3][3] = {{"Badanie", "Wynik", "Norma"},
                                     {"Erytrocyty", "4,5 × 10", "4,2–5,4"},
                                     {"Hemoglobina", "13,5 g/dl", "12–16"}};
    for (int r = 0; r < 3; ++r) {
        for (int col = 0; col < 3; ++col) {
            QTextTableCell cell = table->cellAt(r, col);
            QTextTableCellFormat f = bordered(1, QTextFrameFormat::BorderStyle_Solid, Qt::black);
            // The header's bottom line differs from its other sides in width, style and colour, so
            // a mix-up between sides shows in the comparison.
            if (r == 0) {
                f.setBackground(QColor(220, 220, 220));
                f.setBottomBorder(2);
                f.setBottomBorderStyle(QTextFrameFormat::BorderStyle_Double);
                f.setBottomBorderBrush(QColor(0, 0, 255));
            }
            if (col == 2)
                f.setVerticalAlignment(QTextCharFormat::AlignMiddle);
            cell.setFormat(f);
            QTextCursor in = cell.firstCursorPosition();
            in.insertText(QString::fromUtf8(texts[r][col]), format("Arial", 10, r == 0));
        }
    }
    // Goes on after the text already in the cell, so "4,5 × 10" gains a raised 12 and the unit,
    // followed by a second paragraph in the same cell.
    QTextCursor in = table->cellAt(1, 1).lastCursorPosition();
    in.insertText(QStringLiteral("12"), shifted(format("Arial", 10), QTextCharFormat::AlignSuperScript));
    in.insertText(QStringLiteral("/l"), format("Arial", 10));
    in.insertBlock();
    in.insertText(QStringLiteral("powtórzyć"), format("Arial", 8, false, true));
    // Row 2, column 1, spanning one row and two columns: the last row ends up with two cells, the
    // second reaching over columns 1 and 2.
    table->mergeCells(2, 1, 1, 2);
    // insertTable leaves the cursor in the first cell. One position past the table's last is the
    // paragraph after it; without this move the closing text would land in the header.
    c.setPosition(table->lastPosition() + 1);
    c.insertText(QStringLiteral("Koniec."), format("Arial", 10));
    return table;
}

} // namespace

TEST(RtfWriter, RoundTripKeepsTextParagraphsAndFormats)
{
    QTextDocument original;
    buildNote(original);
    const QByteArray rtf = writeDocument(original);
    QTextDocument copy;
    readDocument(rtf, copy);
    EXPECT_EQ(copy.blockCount(), original.blockCount());
    // Joining the descriptions with newlines lets a mismatch print as a line-by-line difference.
    EXPECT_EQ(describe(copy).join(u'\n').toStdString(), describe(original).join(u'\n').toStdString());
    // Writing again what we read gives the same bytes.
    EXPECT_EQ(writeDocument(copy), rtf);
}

TEST(RtfWriter, RaisedAndLoweredTextIsWrittenAsSuperAndSub)
{
    QTextDocument doc;
    buildNote(doc);
    const QByteArray rtf = writeDocument(doc);
    // The space ends the control word: without it the digits would be read as its parameter. The
    // closing brace shows that the raised run ends right after the digits.
    EXPECT_TRUE(rtf.contains("\\super 12}"));
    EXPECT_TRUE(rtf.contains("\\sub 1}"));
    QTextDocument copy;
    readDocument(rtf, copy);
    // The search texts run on into the following run to find the right spot: a lone "1" also
    // occurs in "10" and in "6,1%".
    EXPECT_EQ(formatAt(copy, QStringLiteral("12/l")).verticalAlignment(), QTextCharFormat::AlignSuperScript);
    EXPECT_EQ(formatAt(copy, QStringLiteral("/l, HbA")).verticalAlignment(), QTextCharFormat::AlignNormal);
    EXPECT_EQ(formatAt(copy, QStringLiteral("1c 6")).verticalAlignment(), QTextCharFormat::AlignSubScript);
    EXPECT_EQ(formatAt(copy, QStringLiteral("c 6,1%")).verticalAlignment(), QTextCharFormat::AlignNormal);
}

TEST(RtfWriter, NestedListKeepsItsLevelsKindsAndNumbers)
{
    QTextDocument doc;
    buildNestedList(doc);
    const QByteArray rtf = writeDocument(doc);
    EXPECT_TRUE(rtf.contains("{\\*\\listtable"));
    // RTF counts list levels from zero, so ilvl1 is the second level, the one built with indent 2.
    EXPECT_TRUE(rtf.contains("\\ls1\\ilvl1"));
    EXPECT_TRUE(rtf.contains("{\\*\\pn")); // the old form beside it
    QTextDocument copy;
    readDocument(rtf, copy);
    EXPECT_EQ(describe(copy).join(u'\n').toStdString(), describe(doc).join(u'\n').toStdString());

    // Returns the list object of the paragraph holding the text, or null outside a list. Comparing
    // these pointers tells whether two paragraphs share one list, which equal formats alone would
    // not prove.
    const auto listOf = [&](const char *text) {
        return find(copy, QString::fromUtf8(text)).block().textList();
    };
    // The outer items stay one list, numbered on across the inner ones.
    ASSERT_NE(listOf("dieta"), nullptr);
    EXPECT_EQ(listOf("dieta"), listOf("kontrola za tydzień"));
    EXPECT_EQ(listOf("dieta"), listOf("leki bez zmian"));
    // itemNumber counts from zero: "dieta" is 0, "kontrola za tydzień" 1 and this item 2, so the
    // inner items do not add to the outer count.
    EXPECT_EQ(listOf("leki bez zmian")->itemNumber(find(copy, QStringLiteral("leki")).block()), 2);
    EXPECT_EQ(listOf("lekkostrawna"), listOf("bez tłuszczu"));
    EXPECT_EQ(listOf("lekkostrawna")->format().indent(), 2);
    EXPECT_EQ(listOf("lekkostrawna")->format().style(), QTextListFormat::ListCircle);
    EXPECT_EQ(listOf("smażonego")->format().indent(), 3);
    EXPECT_EQ(listOf("smażonego")->format().style(), QTextListFormat::ListLowerAlpha);
    EXPECT_EQ(listOf("morfologia")->format().style(), QTextListFormat::ListUpperRoman);
    // Both lists have indent 2 under the same outer list, but their styles differ, so they must
    // not be joined.
    EXPECT_NE(listOf("morfologia"), listOf("lekkostrawna"));
    // A list after a plain paragraph is a list of its own.
    ASSERT_NE(listOf("osobna lista"), nullptr);
    EXPECT_NE(listOf("osobna lista"), listOf("dieta"));
    EXPECT_EQ(listOf("Uwagi:"), nullptr);
    EXPECT_EQ(writeDocument(copy), rtf);
}

TEST(RtfWriter, TableKeepsCellsWidthsBordersAndMerges)
{
    QTextDocument doc;
    buildResultsTable(doc);
    const QByteArray rtf = writeDocument(doc);
    // Cell edges are running totals in twips from the left: 200 × 15 = 3000, then 120 × 15 more
    // makes 4800, and 80 × 15 more makes 6000.
    EXPECT_TRUE(rtf.contains("\\cellx3000"));
    EXPECT_TRUE(rtf.contains("\\cellx4800"));
    EXPECT_TRUE(rtf.contains("\\cellx6000"));
    QTextDocument copy;
    readDocument(rtf, copy);
    EXPECT_EQ(describeTables(copy).join(u'\n').toStdString(), describeTables(doc).join(u'\n').toStdString());
    EXPECT_EQ(describe(copy).join(u'\n').toStdString(), describe(doc).join(u'\n').toStdString());
    EXPECT_EQ(writeDocument(copy), rtf);
}

// In RTF a cell's last paragraph is closed by the cell mark itself, so an empty paragraph at a
// cell's end or start is easily lost or doubled.
TEST(RtfWriter, CellsKeepTheirEmptyParagraphs)
{
    QTextDocument doc;
    QTextTable *table = QTextCursor(&doc).insertTable(1, 3);
    QTextCursor c = table->cellAt(0, 0).firstCursorPosition();
    c.insertText(QStringLiteral("a"));
    c.insertBlock(); // a cell ending in an empty paragraph
    c = table->cellAt(0, 2).firstCursorPosition();
    c.insertBlock(); // and one beginning with one
    c.insertText(QStringLiteral("b"));
    QTextDocument copy;
    readDocument(writeDocument(doc), copy);
    // Lists the blocks in document order as "cell:text", which shows both how many paragraphs a
    // cell has and which cell owns them.
    const auto paragraphs = [](const QTextDocument &d) {
        QStringList out;
        for (QTextBlock b = d.begin(); b.isValid(); b = b.next())
            out.append(cellOf(b) + u':' + b.text());
        return out.join(u' ').toStdString();
    };
    EXPECT_EQ(paragraphs(copy), paragraphs(doc));
    // The fixed string guards against both sides being wrong alike. The bare colons at the ends
    // are the empty paragraphs before and after the table; 0,0 holds "a" and an empty one, 0,1 a
    // single empty one, 0,2 an empty one and "b".
    EXPECT_EQ(paragraphs(copy), ": 0,0:a 0,0: 0,1: 0,2: 0,2:b :");
}

TEST(RtfWriter, TableOfDefaultFormatGetsItsFrameLinesAndSharesTheWidth)
{
    // A table as a paste from a web page leaves it: one border width for the
    // whole table, columns as wide as their text.
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertTable(2, 2)->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("a"));
    const QByteArray rtf = writeDocument(doc);
    // The table format's default border of one pixel becomes 15 twips on the cell's own edge.
    EXPECT_TRUE(rtf.contains("\\clbrdrt\\brdrs\\brdrw15"));
    // With no widths given, the columns share 9638 twips equally: 9638 / 2 = 4819. The line break
    // in the search text keeps a longer number from matching.
    EXPECT_TRUE(rtf.contains("\\cellx4819\r\n"));
    EXPECT_TRUE(rtf.contains("\\cellx9638\r\n"));
    QTextDocument copy;
    readDocument(rtf, copy);
    // Only the text is compared with the source here: the copy has explicit widths and cell
    // borders that the original table did not set.
    EXPECT_EQ(rawText(copy), rawText(doc));
    const QStringList tables = describeTables(copy);
    ASSERT_EQ(tables.size(), 5);
    // 4819 twips / 15 is about 321.3, which reads back as 321 pixels for each column.
    EXPECT_EQ(tables[0], QStringLiteral("table 2x2 widths=1:321 1:321 heading=0"));
    // The 3 is the value of BorderStyle_Solid, after a width of 1. The colour is taken from a
    // default table format, so the test follows Qt's own default.
    const QString line = QStringLiteral("1/3/") + QTextTableFormat().borderBrush().color().name();
    // A single arg() call replaces every %1, so the four sides are expected to be identical.
    EXPECT_TRUE(tables[1].endsWith(QStringLiteral("t=%1 l=%1 b=%1 r=%1").arg(line)))
        << tables[1].toStdString();
}

TEST(RtfWriter, WritesWindows1250WithUnicodeEscapesForTheRest)
{
    QTextDocument doc;
    QTextCursor(&doc).insertText(QStringLiteral("ąŁ€ Ж😊"), format("Arial", 10));
    const QByteArray rtf = writeDocument(doc);
    EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1250"));
    EXPECT_TRUE(rtf.contains("\\fcharset238 Arial;"));
    EXPECT_TRUE(rtf.contains("\\'b9\\'a3\\'80 \\u1046?\\u-10179?\\u-8694?"));
    EXPECT_TRUE(rtf.contains("\\uc1"));
    // The cast matters where char is signed: a byte such as 0xB9 would otherwise be negative and
    // pass the comparison.
    for (char ch : rtf)
        ASSERT_LT(static_cast<unsigned char>(ch), 0x80) << "RTF must be 7-bit";
}

// Compares two readings, one before and one after our writer, and not the bytes, because another
// program's RTF may say the same thing in different words.
TEST(RtfWriter, SamplesSurviveBeingWrittenAgain)
{
    for (const char *file : {"richedit-cp1250.rtf", "libreoffice-from-html.rtf"}) {
        SCOPED_TRACE(file);
        QTextDocument first;
        readDocument(sample(QString::fromLatin1(file)), first);
        QTextDocument second;
        readDocument(writeDocument(first), second);
        EXPECT_EQ(describe(second).join(u'\n').toStdString(), describe(first).join(u'\n').toStdString());
    }
}

TEST(RtfWriter, RoundTripKeepsListsSpacingTabsAndPictures)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("przed"));
    c.insertBlock();
    QTextListFormat bullets;
    bullets.setStyle(QTextListFormat::ListDisc);
    c.createList(bullets);
    // The typed bullet must survive as text and not be taken for the list's own marker; the
    // rawText comparison below would show its loss.
    c.insertText(QStringLiteral("•"), format("Symbol", 12)); // text in the font the bullets use
    c.insertText(QStringLiteral("jeden"));
    c.insertBlock();
    c.insertText(QStringLiteral("dwa"));
    QTextBlockFormat plain;
    // The plain format ends the bullet list first, so the numbers start from a paragraph outside
    // it.
    c.insertBlock(plain);
    QTextListFormat numbers;
    numbers.setStyle(QTextListFormat::ListDecimal);
    c.createList(numbers);
    c.insertText(QStringLiteral("pierwszy"));
    c.insertBlock();
    c.insertText(QStringLiteral("drugi"));
    QTextBlockFormat spaced;
    spaced.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
    spaced.setTabPositions(
        {QTextOption::Tab(96, QTextOption::LeftTab), QTextOption::Tab(384, QTextOption::RightTab)});
    c.insertBlock(spaced);
    c.insertText(QStringLiteral("a\tb"));
    // The image is 6 × 3 pixels but shown at 60 × 30, so mixing up the stored and the displayed
    // size would be noticed.
    QImage image(6, 3, QImage::Format_RGB32);
    image.fill(Qt::blue);
    // The resource's URL and the picture's name must match, as this is how the document finds the
    // image data.
    doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("obraz")), image);
    QTextImageFormat picture;
    picture.setName(QStringLiteral("obraz"));
    picture.setWidth(60);
    picture.setHeight(30);
    c.insertImage(picture);

    QTextDocument copy;
    readDocument(writeDocument(doc), copy);
    EXPECT_EQ(rawText(copy), rawText(doc));
    const auto listOf = [&](const char *text) {
        return find(copy, QString::fromLatin1(text)).block().textList();
    };
    EXPECT_EQ(listOf("przed"), nullptr);
    ASSERT_NE(listOf("jeden"), nullptr);
    EXPECT_EQ(listOf("jeden"), listOf("dwa"));
    EXPECT_EQ(listOf("jeden")->format().style(), QTextListFormat::ListDisc);
    ASSERT_NE(listOf("pierwszy"), nullptr);
    EXPECT_EQ(listOf("pierwszy"), listOf("drugi"));
    EXPECT_EQ(listOf("pierwszy")->format().style(), QTextListFormat::ListDecimal);
    EXPECT_EQ(listOf("a\tb"), nullptr);

    const QTextBlockFormat bf = blockFormatAt(copy, QStringLiteral("a\tb"));
    EXPECT_EQ(bf.lineHeightType(), QTextBlockFormat::ProportionalHeight);
    EXPECT_DOUBLE_EQ(bf.lineHeight(), 150);
    ASSERT_EQ(bf.tabPositions().size(), 2);
    EXPECT_EQ(bf.tabPositions()[1].type, QTextOption::RightTab);
    EXPECT_DOUBLE_EQ(bf.tabPositions()[1].position, 384);

    QTextImageFormat read;
    // The picture was inserted right after "a\tb", so it is a fragment of the last paragraph.
    for (auto it = copy.lastBlock().begin(); !it.atEnd(); ++it) {
        if (it.fragment().charFormat().isImageFormat())
            read = it.fragment().charFormat().toImageFormat();
    }
    ASSERT_TRUE(read.isValid());
    EXPECT_DOUBLE_EQ(read.width(), 60);
    EXPECT_DOUBLE_EQ(read.height(), 30);
    // Looks the image up by the name found in the copy, since the reader need not reuse the
    // original one.
    const QImage back = copy.resource(QTextDocument::ImageResource, QUrl(read.name())).value<QImage>();
    EXPECT_EQ(back.size(), QSize(6, 3));
    EXPECT_EQ(back.pixelColor(2, 1), QColor(Qt::blue));
}

// A QTextDocument has one block even when empty, so an extra paragraph mark in the output would
// show up as a second block.
TEST(RtfWriter, EmptyDocumentWritesAValidDocument)
{
    QTextDocument doc;
    const QByteArray rtf = writeDocument(doc);
    EXPECT_TRUE(isRtf(rtf));
    QTextDocument copy;
    readDocument(rtf, copy);
    EXPECT_TRUE(copy.isEmpty());
    EXPECT_EQ(copy.blockCount(), 1);
}

namespace
{

// Has LibreOffice convert our RTF (to "txt:Text (encoded):UTF8" or "rtf") and
// gives back the converted file; empty when the conversion failed.
QByteArray convertWithLibreOffice(const QString &soffice, const QTemporaryDir &dir, const QString &name,
                                  const QByteArray &rtf, const QString &target)
{
    const QString in = dir.filePath(name + QStringLiteral(".rtf"));
    QFile out(in);
    if (!out.open(QIODevice::WriteOnly))
        return {};
    out.write(rtf);
    // Closing flushes the data to disk before the other process opens the file.
    out.close();
    // A separate output folder keeps the result from overwriting the input when the target is also
    // "rtf" and both files have the same name.
    const QString outDir = dir.filePath(QStringLiteral("out-") + name);
    QDir().mkpath(outDir);
    QProcess lo;
    // Its own profile folder, so that parallel runs do not share one.
    lo.start(soffice,
             {QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("profile")),
              QStringLiteral("--headless"), QStringLiteral("--convert-to"), target,
              QStringLiteral("--outdir"), outDir, in});
    // Waits up to three minutes. A program that could not be started also ends here, with an empty
    // result.
    if (!lo.waitForFinished(180000))
        return {};
    // The part before the first colon is the file extension: "txt:Text (encoded):UTF8" gives
    // "txt", and "rtf", having no colon, is used whole.
    const QString extension = target.section(u':', 0, 0);
    QFile converted(QDir(outDir).filePath(name + u'.' + extension));
    // The exit code is not consulted; a missing output file is what marks a failed conversion.
    if (!converted.open(QIODevice::ReadOnly))
        return {};
    return converted.readAll();
}

} // namespace

// Runs only where soffice is found and is skipped elsewhere. The conversions share one temporary
// folder, so each needs a name of its own: note, sample, again, lists, results.
TEST(RtfWriter, LibreOfficeReadsWhatWeWrite)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        GTEST_SKIP() << "soffice (LibreOffice) is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QTextDocument note;
    buildNote(note);
    QTextDocument fromSample;
    readDocument(sample(QStringLiteral("richedit-cp1250.rtf")), fromSample);
    struct Case {
        const char *name;
        QByteArray rtf;
        QString expected;
    };
    // The note is checked against its own plain text, the sample against a stored text file, so
    // the second expectation does not depend on our reader.
    const Case cases[] = {
        {"note", writeDocument(note), note.toPlainText()},
        {"sample", writeDocument(fromSample),
         QString::fromUtf8(sample(QStringLiteral("richedit-cp1250.expected.txt")))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray txt = convertWithLibreOffice(soffice, dir, QString::fromLatin1(c.name), c.rtf,
                                                      QStringLiteral("txt:Text (encoded):UTF8"));
        ASSERT_FALSE(txt.isEmpty());
        QString text = QString::fromUtf8(txt);
        // A byte order mark would count as a character, and line ends may be CRLF; both are evened
        // out so that only the text is compared. Trimming below drops line breaks at the end of
        // the file.
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        EXPECT_EQ(text.trimmed().toStdString(), c.expected.trimmed().toStdString());
    }

    // LibreOffice's own RTF of our note reads back with the formats we wrote.
    const QByteArray again = convertWithLibreOffice(soffice, dir, QStringLiteral("again"),
                                                    writeDocument(note), QStringLiteral("rtf"));
    ASSERT_TRUE(isRtf(again));
    QTextDocument back;
    readDocument(again, back);
    EXPECT_EQ(describe(back).join(u'\n').toStdString(), describe(note).join(u'\n').toStdString());

    // So do a nested list's levels and numbers, and a table with its cells, widths and borders.
    QTextDocument lists;
    buildNestedList(lists);
    QTextDocument results;
    buildResultsTable(results);
    // The documents go in by pointer because QTextDocument cannot be copied.
    for (const auto &[name, doc] : {std::pair{"lists", &lists}, std::pair{"results", &results}}) {
        SCOPED_TRACE(name);
        const QByteArray rtf = convertWithLibreOffice(soffice, dir, QString::fromLatin1(name),
                                                      writeDocument(*doc), QStringLiteral("rtf"));
        ASSERT_TRUE(isRtf(rtf));
        QTextDocument read;
        readDocument(rtf, read);
        EXPECT_EQ(describe(read).join(u'\n').toStdString(), describe(*doc).join(u'\n').toStdString());
        // LibreOffice keeps no heading rows (\trhdr) of an RTF table.
        const auto withoutHeading = [](const QTextDocument &d) {
            return describeTables(d)
                .join(u'\n')
                .remove(QRegularExpression(QStringLiteral(" heading=\\d+")))
                .toStdString();
        };
        EXPECT_EQ(withoutHeading(read), withoutHeading(*doc));
    }
}
