// A text laid out once for the layout device: lines that wrap or clip inside
// their box, cut between lines when a band continues on the next page. A style
// with a smallest size fits the text to its box (TextStyle::minPointSize).
#pragma once

#include "platform/report/drawable.h"
#include "platform/report/style.h"

#include <QTextLayout>

namespace kalvora::report
{

// A text printed over two boxes, a line in the first and the rest in the second: the first line as a
// box of that width breaks it in that style, at a word that fits (a first word wider than the box is
// the whole first line), and the rest after it. The line break ending the first line belongs to neither.
struct FirstLine {
    QString line;
    QString rest;
};
FirstLine splitFirstLine(const QString &text, const TextStyle &style, qreal widthMm);

class TextDrawable : public Drawable
{
public:
    // `boxHeightMm` is the height a fitted text must keep within; 0 for a box that grows with it.
    TextDrawable(QString text, std::shared_ptr<const TextStyle> style, qreal widthMm, qreal boxHeightMm = 0);

    qreal contentHeight() const override { return height_; }
    QVector<qreal> breaks() const override { return breaks_; }
    void paint(QPainter &painter, const QRectF &rect, qreal from, qreal to) const override;
    bool overflows() const override { return overflows_; }
    QString text() const override;
    // The size the type was laid out in (smaller than the style's when it was fitted).
    qreal pointSize() const { return style_->font.pointSizeF(); }
    bool hasPageTokens() const override;
    DrawablePtr withPageNumbers(int page, int totalPages) const override;

private:
    // Lays the text out in `style`; answers whether every line keeps within the box's width.
    bool layOut(const TextStyle &style, const QString &text, bool breakAnywhere);
    void fit(const QString &text, qreal boxHeightMm);

    QString source_;
    std::shared_ptr<const TextStyle> style_;
    qreal widthMm_;
    qreal boxHeightMm_;
    bool overflows_ = false;
    std::unique_ptr<QTextLayout> layout_;
    qreal height_ = 0;
    QVector<qreal> breaks_;
};

} // namespace kalvora::report
