// Reports exported to PDF and read back with poppler: positions, Polish text
// and its fonts, page headers and numbers, empty lists, split rich text and
// the document properties.
#include "platform/report/fonts.h"
#include "platform/report/pdfexport.h"
#include "platform/report/report.h"
#include "platform/report/rowsource.h"
#include "support/pdf_reader.h"

#include <QAbstractTextDocumentLayout>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

using namespace kalvora::report;
using kalvora::test::findWord;
using kalvora::test::PdfReader;

namespace
{

// Fixture giving a test its own temporary directory. The usual path is to build a Report, pass it
// to exportAndRead() and check what the returned reader finds in the file. GoogleTest makes a new
// fixture object for each test, so exports of different tests never meet, while a second export
// within one test goes to the same out.pdf and must replace it.
class PdfExport : public ::testing::Test
{
protected:
    QString path(const QString &name = QStringLiteral("out.pdf")) const { return dir_.filePath(name); }

    // Exports and opens the result.
    std::unique_ptr<PdfReader> exportAndRead(const Report &report, const PdfProperties &properties = {})
    {
        // The checks here are EXPECT, since GoogleTest's ASSERT macros need a function returning
        // void. After a failed export the code therefore still goes on and hands back a reader, so
        // a test that needs its pages should assert on them first, as those with a fixed page
        // count do.
        QString error;
        EXPECT_TRUE(exportPdf(report.prepare(), path(), properties, &error)) << error.toStdString();
        auto reader = std::make_unique<PdfReader>(path());
        EXPECT_TRUE(reader->isOpen());
        return reader;
    }

    // Removed with its contents when the fixture is destroyed, which is after the test body and so
    // after the readers held in it are gone.
    QTemporaryDir dir_;
};

// Adds a text object with both inner gaps set to zero, so the text touches the edges of its
// rectangle and positions can be compared with the rectangle itself. The reference returned is to
// the object in the band, which lets callers go on styling it.
TextObject &memo(Band &band, const QString &name, QRectF rect, const QString &text)
{
    auto &t = band.add<TextObject>(name, rect, text);
    t.style().gapXMm = t.style().gapYMm = 0;
    return t;
}

// Every whitespace-separated word of all pages, in reading order.
QStringList allWords(const PdfReader &reader)
{
    // Splitting on runs of whitespace and dropping empty parts makes line ends, page ends and
    // repeated blanks irrelevant, so the result can be compared with a plain list of expected
    // words.
    QStringList words;
    for (int p = 0; p < reader.pageCount(); ++p)
        words += reader.text(p).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    return words;
}

} // namespace

TEST_F(PdfExport, TextsLandAtTheirPositions)
{
    Report report;
    report.setPage(PageSetup::a4Portrait({15, 10, 15, 10}));
    Band &title = report.reportTitle();
    title.setHeight(60);
    // One case per alignment and one for a second font family; the rectangles are in millimetres
    // relative to the band, not to the sheet.
    const struct {
        const char *text;
        QRectF rect;
        Qt::Alignment align;
        const char *family;
        qreal size;
    } cases[] = {
        {"Recepta", {1, 0, 16, 5}, Qt::AlignLeft, "Arial", 10},
        {"Odpłatność", {67, 20, 30, 5}, Qt::AlignLeft, "Arial", 8},
        {"SKIEROWANIE", {9, 35, 161, 6}, Qt::AlignHCenter, "Arial", 12},
        {"dnia:", {110, 45.5, 65, 5}, Qt::AlignRight, "Tahoma", 10},
    };
    for (const auto &c : cases) {
        auto &t = memo(title, QString::fromUtf8(c.text), c.rect, QString::fromUtf8(c.text));
        t.style().align = c.align;
        t.style().font = font(QString::fromLatin1(c.family), c.size);
    }
    const auto reader = exportAndRead(report);
    const auto words = reader->words(0);
    for (const auto &c : cases) {
        const auto *word = findWord(words, QString::fromUtf8(c.text));
        ASSERT_NE(word, nullptr) << c.text;
        // The band starts at the left and top margins, so 15 and 10 mm turn band coordinates into
        // sheet coordinates. "Recepta" at x 1 is expected at 16 mm from the sheet's left edge, and
        // the right edge of "dnia:" at 15 + 110 + 65 = 190 mm.
        const QRectF expected = c.rect.translated(15, 10);
        // Compares just the edge or centre that the alignment fixes. The opposite edge depends on
        // the width of the glyphs, which the rectangle says nothing about.
        const qreal x = c.align == Qt::AlignLeft    ? word->boxMm.left() - expected.left()
                        : c.align == Qt::AlignRight ? word->boxMm.right() - expected.right()
                                                    : word->boxMm.center().x() - expected.center().x();
        EXPECT_NEAR(x, 0, 0.5) << c.text;
        EXPECT_NEAR(word->boxMm.top(), expected.top(), 0.5) << c.text;
    }
}

TEST_F(PdfExport, PolishTextInEmbeddedMetricCompatibleFonts)
{
    // The replacements have to be in place before the export is worth judging: with another family
    // installed or chosen, the checks on font names below would fail for a reason unrelated to the
    // PDF.
    EXPECT_EQ(resolvedFamily(QStringLiteral("Arial")), QStringLiteral("Liberation Sans"));
    EXPECT_EQ(resolvedFamily(QStringLiteral("Tahoma")), QStringLiteral("DejaVu Sans Condensed"));

    // Holds the Polish letters with diacritics in both cases, so a glyph or a character mapping
    // missing from the font spoils the match further down.
    const QString polish = QStringLiteral("Zażółć gęślą jaźń ĄĆĘŁŃÓŚŹŻ");
    Report report;
    Band &title = report.reportTitle();
    title.setHeight(30);
    memo(title, QStringLiteral("arial"), {0, 0, 150, 8}, polish).style().font =
        font(QStringLiteral("Arial"), 12);
    auto &tahoma = memo(title, QStringLiteral("tahoma"), {0, 10, 150, 8}, polish);
    tahoma.style().font = font(QStringLiteral("Tahoma"), 12, true);
    const auto reader = exportAndRead(report);
    const QString text = reader->text(0);
    // One whole match is due for each of the two memos. The regular and the bold font are written
    // separately, so one may lose a letter while the other keeps it, and the count would then drop
    // to 1.
    EXPECT_EQ(text.count(polish), 2) << text.toStdString();
    // Font names inside a PDF have no blanks and may carry a subset prefix, so the test looks for
    // a part of the name instead of comparing whole names.
    const QString fonts = reader->embeddedFonts().join(QLatin1Char(','));
    EXPECT_TRUE(fonts.contains(QLatin1String("LiberationSans"))) << fonts.toStdString();
    EXPECT_TRUE(fonts.contains(QLatin1String("DejaVuSans"))) << fonts.toStdString();
    // Equal counts mean that no font is merely referred to; such a font would be replaced on a
    // machine that lacks it.
    EXPECT_EQ(reader->embeddedFonts().size(), reader->fonts().size());
}

TEST_F(PdfExport, HeaderOnEveryPageButTheFirstAndPageNumbers)
{
    // Thirty rows of 26 mm need three pages. A4 less two margins of 5 mm leaves 287 mm: the first
    // page gives 8 to the title and fits 10 rows in 279, the later ones give 12 to the header and
    // fit 10 in 275.
    MemoryRows rows({QStringLiteral("NR")});
    for (int i = 1; i <= 30; ++i)
        rows.addRow({i});
    Report report;
    report.setPage(PageSetup::a4Portrait({5, 5, 5, 5}));
    report.addDataSet(QStringLiteral("frx_wizyty"), &rows);
    memo(report.reportTitle(), QStringLiteral("title"), {0, 0, 100, 6}, QStringLiteral("Pierwsza"));
    report.reportTitle().setHeight(8);
    Band &header = report.pageHeader();
    header.setHeight(12);
    header.setPrintOnFirstPage(false);
    memo(header, QStringLiteral("header"), {0, 0, 100, 6}, QStringLiteral("Kontynuacja"));
    // The memo ends at 150 + 50 = 200 mm, the full width between the margins, so the number stands
    // at the right margin. Both tokens can be filled only once the pages are known.
    memo(header, QStringLiteral("page"), {150, 0, 50, 6}, QStringLiteral("Strona: [Page]/[TotalPages#]"))
        .style()
        .align = Qt::AlignRight;
    DataBand &band = report.addDataBand(QStringLiteral("frx_wizyty"), QStringLiteral("band"), 26);
    memo(band, QStringLiteral("row"), {0, 0, 100, 6}, QStringLiteral("Wizyta [frx_wizyty.\"NR\"]"));

    const auto reader = exportAndRead(report);
    ASSERT_EQ(reader->pageCount(), 3);
    for (int p = 0; p < 3; ++p) {
        const QString text = reader->text(p);
        // Comparing with p > 0 checks both directions at once: the header must be missing from
        // page index 0 and present on indexes 1 and 2.
        EXPECT_EQ(text.contains(QLatin1String("Kontynuacja")), p > 0) << "page " << p + 1;
        // The first page has no visible number but is still counted, so the second page reads 2/3
        // and not 1/2.
        EXPECT_EQ(text.contains(QStringLiteral("Strona: %1/3").arg(p + 1)), p > 0) << text.toStdString();
        EXPECT_EQ(text.contains(QLatin1String("Pierwsza")), p == 0);
    }
    // Every row printed once.
    const QString all = reader->text(0) + reader->text(1) + reader->text(2);
    // The \b keeps "Wizyta 1" from also matching "Wizyta 10" to "Wizyta 19", which would make the
    // count for row 1 wrong.
    for (int i = 1; i <= 30; ++i)
        EXPECT_EQ(all.count(QRegularExpression(QStringLiteral("Wizyta %1\\b").arg(i))), 1) << i;
}

TEST_F(PdfExport, EmptySubReportPrintsNothingNotEvenItsHeading)
{
    // The master has rows 1 and 2, the detail a single row belonging to 2. Visit 1 thus meets an
    // empty detail and visit 2 a filled one within the same report.
    MemoryRows visits({QStringLiteral("ID")});
    visits.addRow({1});
    visits.addRow({2});
    MemoryRows documents({QStringLiteral("ID"), QStringLiteral("LISTA")});
    documents.addRow({2, QStringLiteral("<b>Skierowanie</b> do poradni")});
    // The link narrows the documents to those of the current visit. Without it the one document
    // would be printed under both visits.
    documents.linkTo(&visits, QStringLiteral("ID"), QStringLiteral("ID"));
    Report report;
    report.addDataSet(QStringLiteral("w"), &visits);
    report.addDataSet(QStringLiteral("d"), &documents);
    DataBand &visit = report.addDataBand(QStringLiteral("w"), {}, 6);
    memo(visit, QStringLiteral("v"), {0, 0, 60, 5}, QStringLiteral("Nr wizyty [w.\"ID\"]"));
    DataBand &doc = visit.addDetail(QStringLiteral("d"), {}, 6);
    // With html on, the tags in the field's value become formatting, so the expected words below
    // contain no markup.
    memo(doc, QStringLiteral("l"), {5, 0, 100, 5}, QStringLiteral("[d.\"LISTA\"]")).style().html = true;
    // The heading belongs to the detail band and not to the visit, so it has to follow the
    // detail's rows: it is due once, under visit 2.
    Band &heading = doc.addHeader({}, 6);
    memo(heading, QStringLiteral("h"), {0, 0, 60, 5}, QStringLiteral("DRUKI"));

    const auto reader = exportAndRead(report);
    const auto words = reader->words(0);
    QStringList order;
    for (const auto &w : words)
        order.append(w.text);
    // The joined string checks order as well as content. "DRUKI" right after "Nr wizyty 1" would
    // mean a heading printed over an empty list.
    EXPECT_EQ(order.join(QLatin1Char(' ')),
              QStringLiteral("Nr wizyty 1 Nr wizyty 2 DRUKI Skierowanie do poradni"));
}

TEST_F(PdfExport, LongRichTextSplitsOverPagesWithNoLineLostOrDoubled)
{
    // Paragraphs that wrap over several lines, with words that name their place.
    auto document = std::make_shared<QTextDocument>();
    QTextCursor cursor(document.get());
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    bold.setFont(font(QStringLiteral("Arial"), 11, true));
    QTextCharFormat plain;
    plain.setFont(font(QStringLiteral("Arial"), 11));
    QStringList expected;
    for (int p = 1; p <= 60; ++p) {
        // A new QTextDocument already has one empty block, which the first paragraph uses.
        // Inserting a block before it too would leave an empty line at the top.
        if (p > 1)
            cursor.insertBlock();
        for (int w = 1; w <= 25; ++w) {
            // The name tells paragraph and word, both zero-padded: paragraph 3, word 7 is
            // "a003w07". With 60 times 25 different words, a lost or doubled line shows exactly
            // where it was.
            const QString word =
                QStringLiteral("a%1w%2").arg(p, 3, 10, QLatin1Char('0')).arg(w, 2, 10, QLatin1Char('0'));
            // The blank gives the line a place to wrap and keeps neighbouring words apart when the
            // page text is split again.
            cursor.insertText(word + QLatin1Char(' '), w == 1 ? bold : plain);
            expected.append(word);
        }
    }

    MemoryRows visit({QStringLiteral("NR")});
    visit.addRow({7});
    Report report;
    report.setPage(PageSetup::a5Landscape());
    report.addDataSet(QStringLiteral("w"), &visit);
    memo(report.pageHeader(), QStringLiteral("head"), {0, 0, 100, 5}, QStringLiteral("Karta wizyty"));
    report.pageHeader().setHeight(7);
    memo(report.pageFooter(), QStringLiteral("foot"), {0, 0, 100, 5}, QStringLiteral("Stopka"));
    report.pageFooter().setHeight(7);
    DataBand &band = report.addDataBand(QStringLiteral("w"), {}, 10);
    // Without this the band would have to stay in one piece, though its text is far taller than a
    // page.
    band.setAllowSplit(true);
    auto &rich = band.add<RichTextObject>(QStringLiteral("BADANIE"), QRectF(0, 0, 190, 10));
    rich.setDocument(document);
    // The child band follows the rich text, so its word marks the end: it has to come after the
    // last piece, not after the first.
    memo(band.addChild({}, 6), QStringLiteral("after"), {0, 0, 50, 5}, QStringLiteral("Koniec"));

    const auto reader = exportAndRead(report);
    // Guards the sense of the test: on fewer pages there would be hardly any cuts at which a line
    // could go missing.
    ASSERT_GE(reader->pageCount(), 4);
    QStringList words = allWords(*reader);
    // Header and footer words repeat on the pages and stand between the pieces of text. They have
    // to go before the last word is taken, because the footer's "Stopka" follows "Koniec" on the
    // last page.
    words.removeAll(QStringLiteral("Karta"));
    words.removeAll(QStringLiteral("wizyty"));
    words.removeAll(QStringLiteral("Stopka"));
    ASSERT_EQ(words.takeLast(), QStringLiteral("Koniec"));
    // Finds the length of the common start. A failure can then show six words from the first
    // difference instead of two lists of 1500.
    qsizetype same = 0;
    while (same < words.size() && same < expected.size() && words[same] == expected[same])
        ++same;
    EXPECT_EQ(same, expected.size()) << "from word " << same << ": "
                                     << words.mid(same, 6).join(QLatin1Char(' ')).toStdString()
                                     << " instead of "
                                     << expected.mid(same, 6).join(QLatin1Char(' ')).toStdString();
    // Catches what the previous check can't see: extra words after a complete match, for instance
    // 1525 words of which the first 1500 are right.
    EXPECT_EQ(words.size(), expected.size());
    // The caller's document is left as it was (laid out for the screen, if at all).
    EXPECT_NE(document->documentLayout()->paintDevice(), layoutDevice());
}

TEST_F(PdfExport, DocumentPropertiesAndNoRestrictions)
{
    Report report;
    memo(report.reportTitle(), QStringLiteral("t"), {0, 0, 50, 5}, QStringLiteral("Wizyty"));
    report.reportTitle().setHeight(6);
    report.reportSummary().setHeight(400); // a second page
    // An existing file is replaced.
    QFile old(path());
    // The old content has to be on disk and the handle closed before the export, as some platforms
    // refuse to replace a file that is still open.
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("stary plik");
    old.close();

    // Title and subject are alike here, as are author and producer, so two swapped values would go
    // unnoticed; the next test uses different ones.
    const PdfProperties properties{QStringLiteral("PDF export - wizyty"),
                                   QStringLiteral("PDF export - wizyty"), QStringLiteral("Tavrel"),
                                   QStringLiteral("Tavrel"), QStringLiteral("Kalvora")};
    QStringList progress;
    // Called directly because exportAndRead() takes no progress callback. The null pointer shows
    // that the error text is optional.
    ASSERT_TRUE(exportPdf(report.prepare(), path(), properties, nullptr, [&](int done, int total) {
        progress.append(QStringLiteral("%1/%2").arg(done).arg(total));
    }));
    // The callback is due once per page with a count starting at 1, so the last call reports done
    // equal to total.
    EXPECT_EQ(progress, (QStringList{QStringLiteral("1/2"), QStringLiteral("2/2")}));
    const auto reader = std::make_unique<PdfReader>(path());
    EXPECT_EQ(reader->info(QStringLiteral("Title")), properties.title);
    EXPECT_EQ(reader->info(QStringLiteral("Subject")), properties.subject);
    EXPECT_EQ(reader->info(QStringLiteral("Author")), properties.author);
    EXPECT_EQ(reader->info(QStringLiteral("Producer")), properties.producer);
    EXPECT_EQ(reader->info(QStringLiteral("Creator")), properties.creator);
    EXPECT_FALSE(reader->isEncrypted());
    EXPECT_FALSE(reader->hasOutline());
    EXPECT_TRUE(reader->text(0).contains(QLatin1String("Wizyty")));
}

TEST_F(PdfExport, PropertiesInPolishAndThoseLeftUnsetKeepTheWritersValues)
{
    Report report;
    memo(report.reportTitle(), QStringLiteral("t"), {0, 0, 50, 5}, QStringLiteral("Skierowanie"));
    report.reportTitle().setHeight(6);
    // The expected title and creator are listed apart from the properties, since an unset property
    // need not read back as empty: the second case leaves the creator unset and still expects a
    // value.
    const struct {
        PdfProperties properties;
        QString title, creator;
    } cases[] = {
        {{QStringLiteral("Historia (wizyty) \\ Zażółć gęślą jaźń"), QStringLiteral("Ćma > ŻÓŁW"),
          QStringLiteral("Łukasz Ślęzak"), QStringLiteral("Tavrel"), QStringLiteral("Kalvora")},
         QStringLiteral("Historia (wizyty) \\ Zażółć gęślą jaźń"),
         QStringLiteral("Kalvora")},
        // Only the subject set: the title and creator stay as the page writer gave them.
        {{QString(), QStringLiteral("Temat"), QString(), QString(), QString()},
         QString(),
         QStringLiteral("Kalvora")},
    };
    // Both rounds write the same file from the same report. The reader lives inside the loop body,
    // so it is gone before the next export replaces the file.
    for (const auto &c : cases) {
        QString error;
        ASSERT_TRUE(exportPdf(report.prepare(), path(), c.properties, &error)) << error.toStdString();
        const PdfReader reader(path());
        ASSERT_TRUE(reader.isOpen());
        // QString's comparison treats null and empty as equal, so the unset title passes whichever
        // of the two the reader returns.
        EXPECT_EQ(reader.info(QStringLiteral("Title")), c.title);
        EXPECT_EQ(reader.info(QStringLiteral("Subject")), c.properties.subject);
        EXPECT_EQ(reader.info(QStringLiteral("Author")), c.properties.author);
        EXPECT_EQ(reader.info(QStringLiteral("Creator")), c.creator);
        // Null, not empty, marks a property as unset. In that case Qt's own producer text remains,
        // of which just the start is compared because the rest varies with the Qt version.
        if (!c.properties.producer.isNull())
            EXPECT_EQ(reader.info(QStringLiteral("Producer")), c.properties.producer);
        else
            EXPECT_TRUE(reader.info(QStringLiteral("Producer")).startsWith(QLatin1String("Qt")));
        EXPECT_TRUE(reader.text(0).contains(QLatin1String("Skierowanie")));
    }
}

TEST_F(PdfExport, UnwritableFileIsReportedAndNothingIsLeft)
{
    Report report;
    QString error;
    // The folders in this path are not created, so opening the target for writing must fail. The
    // caller should get false and a message, not an exception.
    const QString target = dir_.filePath(QStringLiteral("brak/folder/plik.pdf"));
    EXPECT_FALSE(exportPdf(report.prepare(), target, {}, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(target));
}

TEST_F(PdfExport, LongMemoSplitsOverPagesWithNoLineLostOrDoubled)
{
    // Seventy numbered lines, "d001" to "d070", joined into the value of a single field, so the
    // length comes from the data and not from the number of rows.
    QStringList lines;
    for (int i = 1; i <= 70; ++i)
        lines.append(QStringLiteral("d%1").arg(i, 3, 10, QLatin1Char('0')));
    MemoryRows drugs({QStringLiteral("DAWKOWANIE")});
    drugs.addRow({lines.join(QLatin1Char('\n'))});
    Report report;
    // The sheet has 210 - 7 - 15 = 188 mm of height to print on and the title takes 24 of them.
    // Seventy lines of 11 pt need roughly 310 mm and so can't fit on the first page.
    report.setPage({{99, 210}, {7, 7, 7, 15}});
    report.addDataSet(QStringLiteral("ds_p_leki"), &drugs);
    memo(report.reportTitle(), QStringLiteral("title"), {1, 5, 82, 18}, QStringLiteral("Dawkowanie"));
    report.reportTitle().setHeight(24);
    DataBand &band = report.addDataBand(QStringLiteral("ds_p_leki"), {}, 15);
    band.setAllowSplit(true);
    auto &text = band.add<TextObject>(QStringLiteral("lek"), QRectF(0, 0, 85, 15),
                                      QStringLiteral("[ds_p_leki.\"DAWKOWANIE\"]"));
    // Lets the object grow from its designed 15 mm to the height of its text. Stretching and the
    // band's permission to split are both needed here: one makes the text tall, the other lets it
    // cross the page end.
    text.setStretch(Stretch::Content);
    text.style().font = font(QStringLiteral("Arial"), 11);
    text.style().frame = {Side::Bottom, LineStyle::Dot, kReportUnitMm, Qt::gray};

    const auto reader = exportAndRead(report);
    ASSERT_GE(reader->pageCount(), 2);
    QStringList words = allWords(*reader);
    // The title prints first and once. There is no page header or footer in this report, so what
    // remains must equal the lines exactly, without filtering.
    ASSERT_EQ(words.takeFirst(), QStringLiteral("Dawkowanie"));
    EXPECT_EQ(words, lines) << words.join(QLatin1Char(' ')).toStdString();
}

TEST_F(PdfExport, SpacedPeselDigitsFallIntoTheirCells)
{
    Report report;
    report.setPage(PageSetup::a5Landscape({15, 10, 15, 10}));
    Band &title = report.reportTitle();
    title.setHeight(70);
    // The text is a row of eleven digits meant for preprinted cells 5 mm wide; the object starts
    // half a millimetre inside the first cell.
    auto &pesel = title.add<TextObject>(QStringLiteral("PESEL"), QRectF(25.5, 55.5, 60, 5),
                                        QStringLiteral("44051401359"));
    pesel.style().font = font(QStringLiteral("Arial"), 11);
    // Digit width and spacing together have to come to about 5 mm. An error adds up along the row:
    // 0.1 mm per digit is already 1 mm at the eleventh.
    pesel.style().charSpacingMm = 11 * kReportUnitMm;
    pesel.style().wordWrap = false;
    const auto reader = exportAndRead(report);

    QVector<QRectF> digits;
    for (const auto &word : reader->words(0)) {
        // Spaced this widely every digit stands alone, or the reader joins some.
        for (int i = 0; i < word.text.size(); ++i)
            digits.append(QRectF(word.boxMm.left() + i * word.boxMm.width() / word.text.size(),
                                 word.boxMm.top(), word.boxMm.width() / word.text.size(),
                                 word.boxMm.height()));
    }
    ASSERT_EQ(digits.size(), 11);
    for (int i = 0; i < 11; ++i) {
        // Left margin 15 plus 25 is the first cell's left edge, 40 mm, and each further cell lies
        // 5 mm on, so the last one starts at 90 mm. A digit must begin inside its cell and have
        // its centre before the cell's end.
        const qreal cellLeft = 15 + 25 + 5 * i;
        EXPECT_GT(digits[i].left(), cellLeft) << "digit " << i;
        EXPECT_LT(digits[i].center().x(), cellLeft + 5) << "digit " << i;
    }
}

TEST_F(PdfExport, PagesHaveTheTemplatesPaperSize)
{
    // A portrait, a landscape and a narrow sheet. For the landscape one, swapped sides would read
    // 148 by 210 and miss both checks below.
    for (const QSizeF size : {QSizeF(210, 297), QSizeF(210, 148), QSizeF(99, 210)}) {
        Report report;
        report.setPage({size, {7, 7, 7, 15}});
        memo(report.reportTitle(), QStringLiteral("corner"), {0, 0, 30, 5}, QStringLiteral("Róg"));
        report.reportTitle().setHeight(6);
        const auto reader = exportAndRead(report);
        const QSizeF read = reader->pageSizeMm(0);
        EXPECT_NEAR(read.width(), size.width(), 0.5) << size.width() << "x" << size.height();
        EXPECT_NEAR(read.height(), size.height(), 0.5) << size.width() << "x" << size.height();
        // The origin is the sheet's corner, whatever the orientation.
        const auto words = reader->words(0);
        const auto *word = findWord(words, QStringLiteral("Róg"));
        ASSERT_NE(word, nullptr);
        // The memo sits at the band's origin, so its word must appear at the left and top margins,
        // 7 mm each. An origin at another corner or a rotated page would move it.
        EXPECT_NEAR(word->boxMm.left(), 7, 0.5);
        EXPECT_NEAR(word->boxMm.top(), 7, 0.5);
    }
}

TEST_F(PdfExport, RichTextTableSplitsBetweenRows)
{
    // The words are collected while the table is built, row by row and left cell before right,
    // which is the order the reader is expected to return: r01a, r01b, r02a and so on.
    QString html = QStringLiteral("<p>Wyniki badań:</p><table border=\"1\" cellpadding=\"3\">");
    QStringList expected{QStringLiteral("Wyniki"), QStringLiteral("badań:")};
    for (int r = 1; r <= 45; ++r) {
        const QString a = QStringLiteral("r%1a").arg(r, 2, 10, QLatin1Char('0'));
        const QString b = QStringLiteral("r%1b").arg(r, 2, 10, QLatin1Char('0'));
        html += QStringLiteral("<tr><td>%1</td><td>%2</td></tr>").arg(a, b);
        expected << a << b;
    }
    html += QStringLiteral("</table>");
    auto document = std::make_shared<QTextDocument>();
    document->setDefaultFont(font(QStringLiteral("Arial"), 12));
    document->setHtml(html);

    Report report;
    report.setPage(PageSetup::a5Landscape());
    // No data set is named, and the expected list holds the content once, so the band has to print
    // a single time.
    DataBand &band = report.addDataBand({}, {}, 10);
    band.setAllowSplit(true);
    band.add<RichTextObject>(QStringLiteral("BADANIE"), QRectF(0, 0, 150, 10)).setDocument(document);
    const auto reader = exportAndRead(report);
    // Makes sure that a page end really falls inside the table; on one page the comparison below
    // would prove nothing about splitting.
    ASSERT_GE(reader->pageCount(), 2);
    EXPECT_EQ(allWords(*reader), expected) << allWords(*reader).join(QLatin1Char(' ')).toStdString();
}

TEST_F(PdfExport, DotLeadersFillTheirLine)
{
    // One leader at the end of a line, two around a word, and one behind bold markup. The boxes
    // lie 7 mm apart vertically, which the search below relies on.
    const struct {
        const char *text;
        QRectF rect;
    } cases[] = {
        {"Adres: …", {5, 49, 170, 5}},
        {"… telefon …", {81, 56, 94, 5}},
        {"<b>Rozpoznanie:</b> …", {5, 63, 170, 5}},
    };
    Report report;
    report.setPage(PageSetup::a5Landscape({15, 10, 15, 10}));
    Band &title = report.reportTitle();
    title.setHeight(100);
    for (const auto &c : cases) {
        auto &t = memo(title, QString::fromUtf8(c.text), c.rect, QString::fromUtf8(c.text));
        t.style().dotLeaders = true;
        t.style().html = true;
        t.style().font = font(QStringLiteral("Arial"), 11);
    }
    const auto reader = exportAndRead(report);
    const auto words = reader->words(0);
    for (const auto &c : cases) {
        const QRectF box = c.rect.translated(15, 10);
        qreal right = 0;
        int dotted = 0;
        for (const auto &w : words) {
            // Half the box height of 5 mm. As the lines are 7 mm apart, a word of a neighbouring
            // line is outside this range.
            if (qAbs(w.boxMm.center().y() - box.center().y()) > 2.5)
                continue;
            // Leaves out words that reach beyond the box sideways, with half a millimetre allowed
            // for glyph edges. An overlong leader is thus not counted and fails the check on the
            // number.
            if (w.boxMm.left() < box.left() - 0.5 || w.boxMm.right() > box.right() + 0.5)
                continue;
            right = qMax(right, w.boxMm.right());
            if (w.text.startsWith(QLatin1String("...")))
                ++dotted;
        }
        // Each ellipsis character must have become one run of plain dots: two for "… telefon …",
        // one for each of the other lines.
        EXPECT_EQ(dotted, QString::fromUtf8(c.text).count(QChar(0x2026))) << c.text;
        // The last run has to reach the right edge to within 2.5 mm. If no word was found, right
        // is still 0 and the check fails.
        EXPECT_NEAR(right, box.right(), 2.5) << c.text;
    }
}
