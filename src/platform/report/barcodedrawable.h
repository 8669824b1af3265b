// Interleaved 2 of 5 bar codes: zint encodes the digits, the bars are drawn
// as vectors at the template's wide-to-narrow ratio, optionally with the digits.
#pragma once

#include "platform/report/drawable.h"

#include <QFont>
#include <QVector>

namespace kalvora::report
{

struct BarcodeStyle {
    qreal ratio = 2.0; // wide bar / narrow bar
    bool showText = true;
    QFont font;
};

class BarcodeDrawable : public Drawable
{
public:
    BarcodeDrawable(const QString &digits, BarcodeStyle style, qreal widthMm);

    void paint(QPainter &painter, const QRectF &rect, qreal from, qreal to) const override;
    QString text() const override { return text_; }
    bool isValid() const { return !elements_.isEmpty(); }
    // Bars and spaces from the start bar on, true for a wide one.
    const QVector<bool> &elements() const { return elements_; }

private:
    QString text_;
    BarcodeStyle style_;
    QVector<bool> elements_;
    DrawablePtr caption_;
};

} // namespace kalvora::report
