/*
 * Paints pictures, lines, rectangles and ticks into a box given in millimetres. The window
 * arguments are ignored, so a call draws the whole shape. Pictures, lines and ticks change the
 * painter only between save() and restore(), so their pens and hints do not reach later drawing.
 */
#include "platform/report/shapedrawables.h"

#include <QPainter>

namespace kalvora::report
{

void PictureDrawable::paint(QPainter &painter, const QRectF &rect, qreal, qreal) const
{
    if (image_.isNull() || rect.isEmpty())
        return;
    QRectF target = rect;
    if (fit_ != PictureFit::Stretch) {
        // A picture's own size comes from its resolution (96 dpi when it has none).
        const qreal dpmX = image_.dotsPerMeterX() > 0 ? image_.dotsPerMeterX() : 96 / 0.0254;
        const qreal dpmY = image_.dotsPerMeterY() > 0 ? image_.dotsPerMeterY() : 96 / 0.0254;
        // Pixels to millimetres: 300 pixels at 3780 dots per metre are about 79.4 mm.
        QSizeF size(image_.width() * 1000.0 / dpmX, image_.height() * 1000.0 / dpmY);
        // Center only shrinks: 80 x 40 mm in a 40 x 40 box becomes 40 x 20, while a smaller
        // picture keeps its size; KeepAspect enlarges too.
        if (fit_ == PictureFit::KeepAspect || size.width() > rect.width() || size.height() > rect.height())
            size.scale(rect.size(), Qt::KeepAspectRatio);
        target = QRectF(QPointF(0, 0), size);
        target.moveCenter(rect.center());
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image_);
    painter.restore();
}

void LineDrawable::paint(QPainter &painter, const QRectF &rect, qreal, qreal) const
{
    painter.save();
    painter.setPen(pen(pen_.colour, pen_.widthMm, pen_.style));
    painter.drawLine(rect.topLeft(), rect.bottomRight());
    painter.restore();
}

void RectDrawable::paint(QPainter &painter, const QRectF &rect, qreal, qreal) const
{
    if (fill_.isValid())
        painter.fillRect(rect, fill_);
    Frame frame = frame_;
    // A frame naming no side gets all four, so only a width of 0 or less omits the border.
    frame.sides = frame.sides == Side::None ? Sides(Side::All) : frame.sides;
    if (frame.widthMm > 0)
        paintFrame(painter, rect, frame);
}

void TickDrawable::paint(QPainter &painter, const QRectF &rect, qreal, qreal) const
{
    const qreal side = qMin(rect.width(), rect.height());
    if (side <= 0)
        return;
    QRectF square(0, 0, side, side);
    square.moveCenter(rect.center());
    const auto at = [&square](qreal x, qreal y) {
        return QPointF(square.left() + x * square.width(), square.top() + y * square.height());
    };
    const QPointF tick[] = {at(0.15, 0.55), at(0.4, 0.8), at(0.85, 0.2)};
    painter.save();
    // The stroke scales with the square: 0.6 mm for a 5 mm side. Its round caps reach 0.06 of the
    // side past the end points, within the 0.15 margin.
    QPen pen(colour_, side * 0.12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(tick, 3);
    painter.restore();
}

} // namespace kalvora::report
