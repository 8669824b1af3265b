// Rich text (a QTextDocument, e.g. a visit description read from RTF) laid out
// at its box's width; it grows to its full height and is cut between lines.
#pragma once

#include "platform/report/drawable.h"

#include <QMarginsF>
#include <functional>

class QTextDocument;

namespace kalvora::report
{

class RichDrawable : public Drawable
{
public:
    using DocumentFill = std::function<void(QTextDocument &)>;

    // The document is copied: the caller's stays as it was.
    RichDrawable(const QTextDocument &document, qreal widthMm, QMarginsF gapsMm);
    // The text is written by `fill` straight into the document laid out, with no copy.
    RichDrawable(const DocumentFill &fill, qreal widthMm, QMarginsF gapsMm);
    ~RichDrawable() override;

    qreal contentHeight() const override { return height_; }
    QVector<qreal> breaks() const override { return breaks_; }
    void paint(QPainter &painter, const QRectF &rect, qreal from, qreal to) const override;
    QString text() const override;

private:
    void measure();
    void collectBreaks();

    std::unique_ptr<QTextDocument> document_;
    QMarginsF gaps_;
    qreal height_ = 0;
    QVector<qreal> breaks_;
};

} // namespace kalvora::report
