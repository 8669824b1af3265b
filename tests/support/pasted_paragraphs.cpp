#include "support/pasted_paragraphs.h"

#include "support/fixtures.h"

#include <QFile>
#include <gtest/gtest.h>

namespace kalvora::test
{

namespace
{

constexpr qreal twips(int t)
{
    return t * 25.4 / 1440;
}

constexpr qreal kTolerance = 0.4;

// The word's box, failing the test when it is not on the page.
QRectF boxOf(const QVector<Word> &words, const QString &text)
{
    const Word *w = findWord(words, text);
    EXPECT_NE(w, nullptr) << text.toStdString() << " is printed";
    return w ? w->boxMm : QRectF();
}

// The words of the lines below the first line of a paragraph, up to (not including) the next one.
QVector<Word> laterLines(const QVector<Word> &words, const QRectF &first, const QRectF &next)
{
    QVector<Word> later;
    for (const Word &w : words) {
        if (w.boxMm.center().y() > first.bottom() + 0.5 && w.boxMm.center().y() < next.top())
            later.append(w);
    }
    return later;
}

qreal leftmost(const QVector<Word> &words)
{
    qreal left = 1e9;
    for (const Word &w : words)
        left = qMin(left, w.boxMm.left());
    return left;
}

} // namespace

QByteArray pastedParagraphsRtf()
{
    QFile file(sourceFile(QStringLiteral("reports/data/opis_z_edytora.rtf")));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    return file.readAll();
}

void checkPastedParagraphs(const QVector<Word> &words, qreal x0, qreal width)
{
    const QRectF wywiad = boxOf(words, QStringLiteral("Wywiad"));
    EXPECT_NEAR(wywiad.left(), x0, kTolerance) << "a paragraph without indents";
    // \li567: 1 cm.
    EXPECT_NEAR(boxOf(words, QStringLiteral("Alfa")).left(), x0 + twips(567), kTolerance);
    // \li1440\fi-720: the number hangs at 1.27 cm, its tab goes to the left indent (2.54 cm), where the
    // following lines start too.
    const QRectF numer = boxOf(words, QStringLiteral("1."));
    const QRectF beta = boxOf(words, QStringLiteral("Beta"));
    const QRectF gamma = boxOf(words, QStringLiteral("Gamma"));
    EXPECT_NEAR(numer.left(), x0 + twips(720), kTolerance);
    EXPECT_NEAR(beta.left(), x0 + twips(1440), kTolerance);
    const QVector<Word> betaLater = laterLines(words, beta, gamma);
    ASSERT_FALSE(betaLater.isEmpty()) << "the hanging paragraph wraps";
    EXPECT_NEAR(leftmost(betaLater), x0 + twips(1440), kTolerance);
    // \ri2835: the lines end 5 cm before the right edge, and do reach close to it.
    const QRectF cisnienie = boxOf(words, QStringLiteral("Ciśnienie"));
    qreal right = 0;
    int lines = 0;
    for (const Word &w : words) {
        if (w.boxMm.center().y() < gamma.top() || w.boxMm.center().y() > cisnienie.top())
            continue;
        right = qMax(right, w.boxMm.right());
        lines += w.boxMm.left() < x0 + 1 ? 1 : 0;
    }
    EXPECT_GE(lines, 2) << "the paragraph wraps at its right indent";
    EXPECT_LE(right, x0 + width - twips(2835) + kTolerance);
    EXPECT_GE(right, x0 + width - twips(2835) - 15);
    // \tx2268\tx4536\tqr\tx9072: left stops at 4 and 8 cm, a right stop at 16 cm.
    EXPECT_NEAR(cisnienie.left(), x0, kTolerance);
    EXPECT_NEAR(boxOf(words, QStringLiteral("RR")).left(), x0 + twips(2268), kTolerance);
    EXPECT_NEAR(boxOf(words, QStringLiteral("Tętno")).left(), x0 + twips(4536), kTolerance);
    EXPECT_NEAR(boxOf(words, QStringLiteral("prawidłowe")).right(), x0 + twips(9072), kTolerance);
    // \fi567: the first line 1 cm in, the others from the margin.
    const QRectF epsilon = boxOf(words, QStringLiteral("Epsilon"));
    const QRectF zeta = boxOf(words, QStringLiteral("Zeta"));
    EXPECT_NEAR(epsilon.left(), x0 + twips(567), kTolerance);
    const QVector<Word> epsilonLater = laterLines(words, epsilon, zeta);
    ASSERT_FALSE(epsilonLater.isEmpty()) << "the paragraph wraps";
    EXPECT_NEAR(leftmost(epsilonLater), x0, kTolerance);
    // \li567\tx2268: a tab stop is measured from the margin, not from the indent.
    EXPECT_NEAR(zeta.left(), x0 + twips(567), kTolerance);
    EXPECT_NEAR(boxOf(words, QStringLiteral("wiersz")).left(), x0 + twips(2268), kTolerance);
}

} // namespace kalvora::test
