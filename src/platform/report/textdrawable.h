// A text laid out once for the layout device: lines that wrap or clip inside
// their box, cut between lines when a band continues on the next page.
#pragma once

#include "platform/report/drawable.h"
#include "platform/report/style.h"

#include <QTextLayout>

namespace kalvora::report
{

class TextDrawable : public Drawable
{
public:
    TextDrawable(QString text, std::shared_ptr<const TextStyle> style, qreal widthMm);

    qreal contentHeight() const override { return height_; }
    QVector<qreal> breaks() const override { return breaks_; }
    void paint(QPainter &painter, const QRectF &rect, qreal from, qreal to) const override;
    QString text() const override;
    bool hasPageTokens() const override;
    DrawablePtr withPageNumbers(int page, int totalPages) const override;

private:
    QString source_;
    std::shared_ptr<const TextStyle> style_;
    qreal widthMm_;
    std::unique_ptr<QTextLayout> layout_;
    qreal height_ = 0;
    QVector<qreal> breaks_;
};

} // namespace kalvora::report
