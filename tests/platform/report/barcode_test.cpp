// Interleaved 2 of 5 bar codes as the printouts carry them, decoded by zbar
// from the page poppler renders out of the exported PDF.
#include "platform/report/pdfexport.h"
#include "platform/report/render.h"
#include "platform/report/report.h"
#include "support/pdf_reader.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kalvora::report;
using kalvora::test::decodeBarcodes;
using kalvora::test::PdfReader;

namespace
{

struct BarcodeCase {
    const char *what;
    const char *digits;
    QSizeF sizeMm;
    bool showText;
    qreal ratio;
};

// Sizes as on the prescription: number in the footer, REGON, PESEL, doctor's licence.
const BarcodeCase kCases[] = {
    {"prescription number", "0412345678901234567892", {54.8, 10}, true, 3},
    {"PESEL with its check digit", "440514013590", {24.3, 6}, false, 2},
    {"REGON", "21234567850005", {28, 8}, true, 2},
    {"licence number", "3012345677", {16.9, 6}, false, 2},
    {"another PESEL, ratio 2.5", "020708036288", {40, 8}, true, 2.5},
};

} // namespace

TEST(Barcode, DecodedDigitsAreExactlyTheText)
{
    QTemporaryDir dir;
    Report report;
    report.setPage({{99, 210}, {7, 7, 7, 15}});
    Band &title = report.reportTitle();
    title.setHeight(190);
    qreal y = 5;
    for (const auto &c : kCases) {
        auto &code = title.add<BarcodeObject>(QString::fromUtf8(c.what), QRectF(QPointF(10, y), c.sizeMm),
                                              QString::fromLatin1(c.digits));
        code.style().showText = c.showText;
        code.style().ratio = c.ratio;
        y += c.sizeMm.height() + 12;
    }
    const QString path = dir.filePath(QStringLiteral("kody.pdf"));
    ASSERT_TRUE(exportPdf(report.prepare(), path, {}));
    PdfReader reader(path);
    const QImage page = reader.render(0, 600);
    ASSERT_FALSE(page.isNull());

    y = 7 + 5;
    const qreal dotsPerMm = 600 / 25.4;
    for (const auto &c : kCases) {
        // Each code alone, with white space around it, as a scanner would see it.
        const QRect area(0, int((y - 4) * dotsPerMm), page.width(), int((c.sizeMm.height() + 8) * dotsPerMm));
        EXPECT_EQ(decodeBarcodes(page.copy(area)), QStringList{QString::fromLatin1(c.digits)}) << c.what;
        y += c.sizeMm.height() + 12;
    }
    const QString text = reader.text(0);
    for (const auto &c : kCases)
        EXPECT_EQ(text.contains(QString::fromLatin1(c.digits)), c.showText) << c.what;
}

TEST(Barcode, WideBarsFollowTheRatio)
{
    for (qreal ratio : {2.0, 3.0}) {
        BarcodeStyle style;
        style.ratio = ratio;
        style.showText = false;
        BarcodeDrawable code(QStringLiteral("12"), style, 20);
        ASSERT_TRUE(code.isValid());
        // Start (4 narrow), one pair of digits (5 bars, 5 spaces, 2 + 2 wide), stop (wide, narrow, narrow).
        const auto &elements = code.elements();
        ASSERT_EQ(elements.size(), 4 + 10 + 3);
        EXPECT_EQ(std::count(elements.begin(), elements.end(), true), 5);
    }
}

TEST(Barcode, OddDigitCountGetsALeadingZero)
{
    // Interleaved 2 of 5 codes digits in pairs; the digits printed say so too.
    BarcodeStyle style;
    BarcodeDrawable code(QStringLiteral("12345"), style, 30);
    ASSERT_TRUE(code.isValid());
    EXPECT_EQ(code.text(), QStringLiteral("012345"));

    Report report;
    report.reportTitle().setHeight(30);
    report.reportTitle().add<BarcodeObject>(QStringLiteral("bc"), QRectF(20, 10, 40, 12),
                                            QStringLiteral("12345"));
    EXPECT_EQ(decodeBarcodes(renderPage(report.prepare(), 0, 600)), QStringList{QStringLiteral("012345")});
}

TEST(Barcode, TextThatIsNotDigitsDrawsNoBars)
{
    BarcodeStyle style;
    BarcodeDrawable code(QStringLiteral("12A4"), style, 20);
    EXPECT_FALSE(code.isValid());

    Report report;
    report.reportTitle().setHeight(20);
    report.reportTitle().add<BarcodeObject>(QStringLiteral("bc"), QRectF(0, 0, 40, 10),
                                            QStringLiteral("12A4"));
    const QImage image = renderPage(report.prepare(), 0, 150);
    EXPECT_TRUE(decodeBarcodes(image).isEmpty());
}
