// Where prepared pages go besides a PDF: the print seam, rendered images and
// the embeddable preview.
#include "platform/report/pdfexport.h"
#include "platform/report/previewwidget.h"
#include "platform/report/printing.h"
#include "platform/report/render.h"
#include "platform/report/report.h"
#include "platform/report/rowsource.h"
#include "platform/report/units.h"
#include "support/pdf_reader.h"
#include "support/print_dialog.h"

#include <QBuffer>
#include <QLabel>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>
#include <QUrl>
#include <gtest/gtest.h>

using namespace kalvora::report;
using kalvora::test::PdfReader;

namespace
{

// The page count comes from the geometry: the A5 landscape sheet is 148 mm high and the band takes
// 120 mm, so a second row (240 mm) has to go to a new page. Raising the number of rows or lowering
// the band changes the counts the tests expect.
PreparedReport threePages()
{
    // The row source is local and dies on return, so prepare() must have read the rows by then;
    // the pages are used long after.
    MemoryRows rows({QStringLiteral("NR")});
    for (int i = 1; i <= 3; ++i)
        rows.addRow({i});
    Report report;
    report.setPage(PageSetup::a5Landscape());
    report.addDataSet(QStringLiteral("ds"), &rows);
    DataBand &band = report.addDataBand(QStringLiteral("ds"), {}, 120);
    // The bracketed field is replaced for each row, so the second page reads "Strona 2". The tests
    // tell the pages apart by this number.
    band.add<TextObject>(QStringLiteral("t"), QRectF(0, 0, 100, 10), QStringLiteral("Strona [ds.\"NR\"]"));
    return report.prepare();
}

// Restores the system print path when a test ends.
struct HandlerGuard {
    // The handler is shared by the whole process. Resetting it in a destructor also covers a
    // failed ASSERT, which returns from the test at once, so the next test does not print through
    // a handler left from this one.
    ~HandlerGuard() { setPrintHandler({}); }
};

} // namespace

TEST(Printing, GoesThroughTheReplaceableHandlerToAPdfFile)
{
    HandlerGuard guard;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("wydruk.pdf"));
    PrintRequest seen;
    // The handler gets the address of seen and copies the request there when it prints, so seen
    // has to exist until print() has returned.
    setPrintHandler(printToPdfFile(path, &seen));

    PrintRequest request;
    request.documentName = QStringLiteral("Karta wizyty");
    EXPECT_TRUE(print(threePages(), request));
    // The request above sets just the document name; this checks the printer name that the handler
    // gets when the caller gives none.
    EXPECT_EQ(seen.printerName, QStringLiteral("Default"));
    EXPECT_EQ(seen.documentName, QStringLiteral("Karta wizyty"));

    PdfReader reader(path);
    ASSERT_EQ(reader.pageCount(), 3);
    for (int p = 0; p < 3; ++p)
        EXPECT_TRUE(reader.text(p).contains(QStringLiteral("Strona %1").arg(p + 1)));

    // A handler that answers "cancelled" is what the caller sees.
    setPrintHandler([](const PreparedReport &, const PrintRequest &) { return false; });
    EXPECT_FALSE(print(threePages()));
}

TEST(Printing, PageRangeAndPaperOfTheTemplate)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("zakres.pdf"));
    const PreparedReport report = threePages();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    // Nothing else in this test sets a page size, so the A5 landscape paper measured below comes
    // from the report through this call.
    setUpPrinter(printer, report, {});
    const QSizeF paper = printer.pageLayout().fullRect(QPageLayout::Millimeter).size();
    EXPECT_NEAR(paper.width(), 210, 0.5);
    EXPECT_NEAR(paper.height(), 148, 0.5);
    // Pages are counted from 1 and both ends are printed: 2 to 3 gives two pages, and the first
    // page of the file is the report's second.
    ASSERT_TRUE(printOn(printer, report, 2, 3));
    PdfReader reader(path);
    ASSERT_EQ(reader.pageCount(), 2);
    EXPECT_TRUE(reader.text(0).contains(QLatin1String("Strona 2")));
}

// The print dialog knows only its papers: a custom size comes back from it as the printer's default (Letter
// here) and a landscape sheet may come back turned. Whatever it chose, each page has the report's paper.
TEST(Printing, EveryPrintoutKeepsItsOwnPaperWhateverTheDialogChose)
{
    HandlerGuard guard;
    // Sizes are width by height, so the card is a landscape sheet while the other two are
    // portrait. The 99 x 210 prescription is the custom size.
    const QSizeF prescription(99, 210), card(210, 148), a4(210, 297);
    struct Case {
        const char *name;
        QSizeF paper;
        bool realDialog; // otherwise a dialog whose printer feeds A4, turned to landscape
    } cases[] = {{"recepta_okno", prescription, true},
                 {"karta_okno", card, true},
                 {"a4_okno", a4, true},
                 {"recepta_a4", prescription, false},
                 {"karta_a4", card, false}};
    QTemporaryDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".pdf"));
        Report report;
        report.setPage({c.paper, QMarginsF(7, 7, 7, 15)});
        report.reportTitle().setHeight(20);
        report.reportTitle().add<TextObject>(QStringLiteral("t"), QRectF(0, 0, 60, 6), QStringLiteral("Rp."));
        const PreparedReport pages = report.prepare();
        std::unique_ptr<kalvora::test::PrintDialogToFile> dialog;
        if (c.realDialog) {
            dialog = std::make_unique<kalvora::test::PrintDialogToFile>(path);
        } else {
            // The handler answers true, as an accepted dialog does, but leaves the printer on a
            // 297 x 210 sheet. Neither paper used with it has that size, so a printout that kept
            // the dialog's choice would fail the size checks.
            setPrintDialogHandler([&path](QPrinter &printer, const PrintRequest &, int) {
                printer.setOutputFormat(QPrinter::PdfFormat);
                printer.setOutputFileName(path);
                printer.setPageSize(QPageSize(QPageSize::A4));
                printer.setPageOrientation(QPageLayout::Landscape);
                return true;
            });
        }
        // No print handler is set in this test, so print() takes its normal path and asks the
        // dialog prepared above.
        ASSERT_TRUE(print(pages));
        // Without this check the sizes below could be right merely because the dialog was never
        // asked.
        if (dialog)
            EXPECT_TRUE(dialog->shown());
        else
            setPrintDialogHandler({});
        const QVector<QSizeF> sizes = kalvora::test::pdfinfoPageSizes(path);
        ASSERT_EQ(sizes.size(), 1);
        // The tolerance leaves room for a size rounded to whole points: a point is 25.4 / 72 =
        // 0.353 mm, so rounding moves an edge by up to 0.18 mm.
        EXPECT_NEAR(sizes[0].width(), c.paper.width(), 0.2);
        EXPECT_NEAR(sizes[0].height(), c.paper.height(), 0.2);
        // Exported without a dialog, the file has the same sheet.
        const QString exported = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral("_eksport.pdf"));
        ASSERT_TRUE(exportPdf(pages, exported, {}));
        const QVector<QSizeF> exportedSizes = kalvora::test::pdfinfoPageSizes(exported);
        ASSERT_EQ(exportedSizes.size(), 1);
        EXPECT_NEAR(exportedSizes[0].width(), c.paper.width(), 0.2);
        EXPECT_NEAR(exportedSizes[0].height(), c.paper.height(), 0.2);
        // The text stands where the template puts it, 7 mm in from the sheet's corner.
        PdfReader reader(path);
        const auto words = reader.words(0);
        const auto *rp = kalvora::test::findWord(words, QStringLiteral("Rp."));
        ASSERT_NE(rp, nullptr);
        // The box starts at the 7 mm margin, and the text is expected two report units further in.
        EXPECT_NEAR(rp->boxMm.left(), 7 + 2 * kReportUnitMm, 0.5);
        EXPECT_LT(rp->boxMm.top(), 10);
    }
}

TEST(Render, ObjectsThatAreNotPrintableShowOnScreenOnly)
{
    Report report;
    report.reportTitle().setHeight(40);
    auto &box = report.reportTitle().add<ShapeObject>(QStringLiteral("box"), QRectF(10, 10, 30, 20));
    box.setFill(fromBgr(16700346));
    box.setPrintable(false);
    const PreparedReport prepared = report.prepare();

    // The same prepared pages are rendered for both targets, so the choice is made while drawing
    // and not in prepare(). The screen image also proves that the sampled point lies in the box;
    // without it a white pixel on paper would show nothing.
    const QImage screen = renderPage(prepared, 0, 96, Target::Screen);
    const QImage paper = renderPage(prepared, 0, 96, Target::Paper);
    // The centre of the box is page margin + box offset + half its size: 35 mm across and 30 mm
    // down, which at 96 dots per inch is pixel (132, 113).
    const QPoint inside(int((10 + 10 + 15) * 96 / 25.4), int((10 + 10 + 10) * 96 / 25.4));
    // 16700346 = 0xFED4BA: blue FE, green D4, red BA.
    const QColor shown = screen.pixelColor(inside);
    EXPECT_NEAR(shown.red(), 0xBA, 2);
    EXPECT_NEAR(shown.green(), 0xD4, 2);
    EXPECT_NEAR(shown.blue(), 0xFE, 2);
    EXPECT_EQ(paper.pixelColor(inside), QColor(Qt::white));
}

TEST(Preview, PageButtonsMoveThroughThePages)
{
    PreviewWidget preview;
    preview.resize(600, 500);
    preview.setReport(threePages());
    preview.show();
    // The controls are found by object name, so renaming one in the widget makes findChild return
    // null and stops the test at the assertion below.
    auto *label = preview.findChild<QLabel *>(QStringLiteral("pageLabel"));
    auto *next = preview.findChild<QToolButton *>(QStringLiteral("nextPage"));
    auto *last = preview.findChild<QToolButton *>(QStringLiteral("lastPage"));
    auto *first = preview.findChild<QToolButton *>(QStringLiteral("firstPage"));
    ASSERT_TRUE(label && next && last && first);
    EXPECT_EQ(label->text(), QStringLiteral("1 / 3"));
    EXPECT_FALSE(first->isEnabled());

    QTest::mouseClick(next, Qt::LeftButton);
    // currentPage() counts from 0 while the label counts from 1: page 1 here is shown as "2 / 3".
    EXPECT_EQ(preview.currentPage(), 1);
    EXPECT_EQ(label->text(), QStringLiteral("2 / 3"));
    QTest::mouseClick(last, Qt::LeftButton);
    EXPECT_EQ(label->text(), QStringLiteral("3 / 3"));
    EXPECT_FALSE(next->isEnabled());
    QTest::mouseClick(first, Qt::LeftButton);
    EXPECT_EQ(preview.currentPage(), 0);
    // Three key presses from page 0 would lead to page 3, which does not exist; the last press
    // must leave the preview on page 2.
    QTest::keyClick(&preview, Qt::Key_PageDown);
    QTest::keyClick(&preview, Qt::Key_PageDown);
    QTest::keyClick(&preview, Qt::Key_PageDown);
    EXPECT_EQ(preview.currentPage(), 2);
    QTest::keyClick(&preview, Qt::Key_Home);
    EXPECT_EQ(label->text(), QStringLiteral("1 / 3"));

    // The whole page is drawn: some dark text on a white sheet.
    const QImage shot = preview.grab().toImage();
    bool dark = false;
    for (int y = 0; y < shot.height() && !dark; y += 1)
        for (int x = 0; x < shot.width() && !dark; x += 1)
            dark = qGray(shot.pixel(x, y)) < 60;
    EXPECT_TRUE(dark);
}

TEST(Render, PicturesFromFieldsAndInsideRichText)
{
    QImage red(40, 20, QImage::Format_RGB32);
    red.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // A buffer has no file name to take the format from, so it is named here. The bytes end up in
    // png through the buffer.
    red.save(&buffer, "PNG");

    MemoryRows drugs({QStringLiteral("WYDRUK")});
    drugs.addRow({png});
    // The prefix is eight bytes: the length 7, then the seven letters of the name. The hex escape
    // ends at T, which is not a hex digit. The picture must be found behind this prefix.
    drugs.addRow({QByteArray("\x07TBitmap", 8) + png});
    drugs.addRow({QVariant()}); // a drug not prescribed has no picture
    auto document = std::make_shared<QTextDocument>();
    // The resource has the same name as the src in the HTML, so the image is found in the document
    // itself and no file is needed.
    document->addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("obraz.png")), red);
    document->setHtml(QStringLiteral("<p>Opis <img src=\"obraz.png\" width=\"40\" height=\"20\"></p>"));

    Report report;
    report.addDataSet(QStringLiteral("frx_leki"), &drugs);
    DataBand &band = report.addDataBand(QStringLiteral("frx_leki"), {}, 30);
    band.add<PictureObject>(QStringLiteral("pic"), QRectF(0, 0, 20, 10))
        .setField(QStringLiteral("frx_leki"), QStringLiteral("WYDRUK"));
    band.add<RichTextObject>(QStringLiteral("rich"), QRectF(50, 0, 100, 10)).setDocument(document);
    const QImage page = renderPage(report.prepare(), 0, 96);

    // Takes millimetres from the sheet's corner, margins included, and uses the 96 dots per inch
    // the page was rendered with. Both numbers have to change together.
    auto colourAt = [&](qreal xMm, qreal yMm) {
        return page.pixelColor(int(xMm * 96 / 25.4), int(yMm * 96 / 25.4));
    };
    // 10 mm margins; the pictures fill their boxes keeping their 2:1 shape; the
    // second one comes with the class name of the stream it was saved through.
    EXPECT_EQ(colourAt(10 + 10, 10 + 5), QColor(Qt::red));
    EXPECT_EQ(colourAt(10 + 10, 10 + 30 + 5), QColor(Qt::red));
    // Bands are 30 mm high, so the pictures of the three rows are sampled at 15, 45 and 75 mm. The
    // third row holds a null value and must leave the paper white.
    EXPECT_EQ(colourAt(10 + 10, 10 + 60 + 5), QColor(Qt::white));
    bool imageInText = false;
    // The image follows a word whose width depends on the font, so its exact place is not known.
    // The search starts at the left edge of the box (10 + 50 mm) and goes right along one line in
    // half-millimetre steps.
    for (qreal x = 60; x < 100 && !imageInText; x += 0.5)
        imageInText = colourAt(x, 10 + 3) == QColor(Qt::red);
    EXPECT_TRUE(imageInText);
}

TEST(Render, ALineItsBoxIsTooLowForShowsClippedWhileACutTextPrintsEachLineOnce)
{
    HandlerGuard guard;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("obciety.pdf"));
    setPrintHandler(printToPdfFile(path));
    Report report;
    report.setPage(PageSetup::a5Landscape());
    Band &title = report.reportTitle();
    title.setHeight(10);
    // 10 pt needs a little over 4 mm with its gaps: the box cuts the line's foot.
    auto &low =
        title.add<TextObject>(QStringLiteral("niski"), QRectF(0, 0, 60, 3.5), QStringLiteral("Obciete"));
    low.style().font = font(QStringLiteral("Arial"), 10);
    MemoryRows rows({QStringLiteral("T")});
    QStringList lines;
    for (int i = 1; i <= 10; ++i)
        lines << QStringLiteral("wiersz%1").arg(i);
    rows.addRow({lines.join(QLatin1Char('\n'))});
    report.addDataSet(QStringLiteral("ds"), &rows);
    DataBand &band = report.addDataBand(QStringLiteral("ds"), {}, 5);
    // Ten lines of 40 pt type need over 141 mm (40 pt is 14.1 mm), more than the 138 mm an A5
    // landscape sheet has below the title even without margins. The band therefore has to be split
    // between pages.
    band.setAllowSplit(true);
    auto &cut =
        band.add<TextObject>(QStringLiteral("dlugi"), QRectF(0, 0, 60, 5), QStringLiteral("[ds.\"T\"]"));
    cut.style().font = font(QStringLiteral("Arial"), 40);
    cut.setStretch(Stretch::Content);
    const PreparedReport pages = report.prepare();
    // With a single page there would be no cut, and the count of lines below would prove nothing
    // about lines at a page break.
    ASSERT_GE(pages.pageCount(), 2);
    ASSERT_TRUE(print(pages));

    PdfReader reader(path);
    EXPECT_TRUE(reader.text(0).contains(QStringLiteral("Obciete")));
    // The line break added after each page keeps its last word from joining the first word of the
    // next.
    QString all;
    for (int p = 0; p < reader.pageCount(); ++p)
        all += reader.text(p) + QLatin1Char('\n');
    // Whole words are compared, because a plain search for "wiersz1" would also find "wiersz10". A
    // count of 0 means a line lost at the cut, 2 a line printed on both pages.
    for (int i = 1; i <= 10; ++i)
        EXPECT_EQ(
            all.split(QRegularExpression(QStringLiteral("\\s+"))).count(QStringLiteral("wiersz%1").arg(i)), 1)
            << all.toStdString();
}
