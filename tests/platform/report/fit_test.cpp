// Texts fitted to their boxes, printed to PDF and read back with poppler: lines break at words, the type
// shrinks down to its smallest size where a word or the lines do not fit, every character is printed
// inside the box, and a text that does not fit even then is named by the prepared report.
#include "platform/report/pdfexport.h"
#include "platform/report/report.h"
#include "platform/report/textdrawable.h"
#include "support/pdf_reader.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kalvora::report;
using kalvora::test::PdfReader;
using kalvora::test::Word;

namespace
{

QString withoutSpaces(QString text)
{
    return text.remove(QRegularExpression(QStringLiteral("\\s")));
}

// The words printed inside the box (page millimetres), in reading order.
QStringList wordsIn(const QVector<Word> &words, const QRectF &box)
{
    QStringList inside;
    for (const Word &w : words) {
        if (box.adjusted(-0.3, -0.3, 0.3, 0.3).contains(w.boxMm))
            inside << w.text;
    }
    return inside;
}

} // namespace

TEST(FittedText, EveryCharacterIsPrintedInsideItsBoxAndLinesBreakAtWords)
{
    const QString longWord = QStringLiteral("Chlorowodorekmetforminyprzedluzonegouwalniania");
    const QString purpose =
        QStringLiteral("Bóle łydek, nocne kurcze mięśni i ból w spoczynku od kilku tygodni, "
                       "narastające po wysiłku");
    struct Case {
        const char *name;
        QString text;
        QSizeF box;
        qreal pt;
        bool grows;
        bool wordWrap;
        bool shrinks; // the type comes out smaller than the style's
    } cases[] = {
        {"fits as it is", QStringLiteral("Kaszel od trzech dni"), {60, 5}, 11, false, true, false},
        {"one line too many words", purpose, {124, 5}, 11, false, true, true},
        {"three lines in a box for two", purpose + purpose, {80, 10}, 9, false, true, true},
        {"a word wider than a growing box",
         QStringLiteral("Tabl. ") + longWord + QStringLiteral(" 3 x 1"),
         {45, 13},
         8,
         true,
         true,
         true},
        {"one line that may not wrap",
         QStringLiteral("ul. Generała Władysława Andersa 123/45 m. 6"),
         {40, 5},
         9,
         false,
         false,
         true},
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Report report;
        report.setPage(PageSetup::a4Portrait());
        report.reportTitle().setHeight(60);
        auto &t = report.reportTitle().add<TextObject>(QStringLiteral("pole"), QRectF(QPointF(5, 5), c.box));
        t.setText([text = c.text](const Context &) { return text; });
        t.style().font = font(QStringLiteral("Arial"), c.pt);
        t.style().wordWrap = c.wordWrap;
        t.style().minPointSize = 5;
        if (c.grows)
            t.setStretch(Stretch::Content);
        const PreparedReport pages = report.prepare();
        ASSERT_EQ(pages.pageCount(), 1);
        EXPECT_TRUE(pages.overflowingTexts().isEmpty());
        const auto *laid = dynamic_cast<const TextDrawable *>(
            pages.pages[0].itemsNamed(QStringLiteral("pole")).value(0)->drawable.get());
        ASSERT_NE(laid, nullptr);
        EXPECT_EQ(laid->pointSize() < c.pt, c.shrinks) << laid->pointSize();
        EXPECT_GE(laid->pointSize(), 5);

        const QString path = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".pdf"));
        ASSERT_TRUE(exportPdf(pages, path, {}));
        PdfReader reader(path);
        const QRectF box = pages.pages[0].itemsNamed(QStringLiteral("pole")).value(0)->rectMm;
        const QStringList printed = wordsIn(reader.words(0), box);
        EXPECT_EQ(withoutSpaces(printed.join(QString())), withoutSpaces(c.text))
            << printed.join(' ').toStdString();
        // No word is broken between lines: each printed word is one of the text's own.
        const QStringList own = c.text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (const QString &w : printed)
            EXPECT_TRUE(own.contains(w)) << w.toStdString();
    }
}

TEST(FittedText, WhatDoesNotFitEvenInTheSmallestTypeIsNamedAndTheRestStaysInItsBox)
{
    QString tooMuch;
    for (int i = 0; i < 40; ++i)
        tooMuch += QStringLiteral("słowo%1 ").arg(i);
    Report report;
    report.reportTitle().setHeight(40);
    auto &small = report.reportTitle().add<TextObject>(QStringLiteral("male"), QRectF(0, 0, 30, 5), tooMuch);
    small.style().minPointSize = 6;
    auto &cut =
        report.reportTitle().add<TextObject>(QStringLiteral("obciete"), QRectF(0, 10, 30, 5), tooMuch);
    cut.style().minPointSize = 0; // a box that cuts, as before: it says nothing
    auto &fits = report.reportTitle().add<TextObject>(QStringLiteral("miesci"), QRectF(0, 20, 60, 5),
                                                      QStringLiteral("krótki"));
    fits.style().minPointSize = 6;
    const PreparedReport pages = report.prepare();
    EXPECT_EQ(pages.overflowingTexts(), QStringList{tooMuch.trimmed() + QLatin1Char(' ')});
    const auto *laid = dynamic_cast<const TextDrawable *>(
        pages.pages[0].itemsNamed(QStringLiteral("male")).value(0)->drawable.get());
    ASSERT_NE(laid, nullptr);
    EXPECT_DOUBLE_EQ(laid->pointSize(), 6);
}
