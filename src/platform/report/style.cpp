/*
 * Builds the fonts and pens that report objects draw with, and strokes the chosen sides of a box.
 * Frames take their pen from pen(), so line widths are in the painter's own units, millimetres.
 */
#include "platform/report/style.h"

#include <QPainter>

namespace kalvora::report
{

QFont TextStyle::defaultFont()
{
    return report::font(QStringLiteral("Arial"), 10);
}

QFont font(const QString &family, qreal pointSize, bool bold, bool italic, bool underline)
{
    QFont f(family);
    f.setPointSizeF(pointSize);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    // Without kerning, a character's advance does not depend on its neighbour.
    f.setKerning(false);
    return f;
}

QPen pen(const QColor &colour, qreal widthMm, LineStyle style)
{
    QPen p(colour);
    p.setWidthF(widthMm);
    // Qt's default square cap would lengthen each line and dash by half the pen's width at both
    // ends.
    p.setCapStyle(Qt::FlatCap);
    switch (style) {
    case LineStyle::Solid:
        p.setStyle(Qt::SolidLine);
        break;
    case LineStyle::Dash:
        p.setStyle(Qt::DashLine);
        break;
    case LineStyle::Dot:
        // Dots of the line's width one width apart, like the templates' dotted frames.
        p.setDashPattern({1.0, 2.0});
        break;
    case LineStyle::DashDot:
        p.setStyle(Qt::DashDotLine);
        break;
    case LineStyle::DashDotDot:
        p.setStyle(Qt::DashDotDotLine);
        break;
    }
    return p;
}

void paintFrame(QPainter &painter, const QRectF &rect, const Frame &frame)
{
    if (frame.sides == Side::None)
        return;
    painter.save();
    // The stroke is centred on the box's edge, so half its width lies outside: about 0.13 mm for a
    // frame one report pixel wide.
    painter.setPen(pen(frame.colour, frame.widthMm, frame.style));
    painter.setBrush(Qt::NoBrush);
    if (frame.sides & Side::Left)
        painter.drawLine(rect.topLeft(), rect.bottomLeft());
    if (frame.sides & Side::Top)
        painter.drawLine(rect.topLeft(), rect.topRight());
    if (frame.sides & Side::Right)
        painter.drawLine(rect.topRight(), rect.bottomRight());
    if (frame.sides & Side::Bottom)
        painter.drawLine(rect.bottomLeft(), rect.bottomRight());
    painter.restore();
}

} // namespace kalvora::report
