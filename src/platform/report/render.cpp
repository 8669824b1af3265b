/*
 * Paints prepared pages in millimetre coordinates, either through a painter the caller has scaled
 * or into a new image that renderPage sizes and scales itself.
 */
#include "platform/report/render.h"

#include <QPaintDevice>
#include <QPainter>

namespace kalvora::report
{

void useMillimetres(QPainter &painter, const QPaintDevice &device)
{
    // At 254 dpi the factor is 10, so a 20 mm line covers 200 dots.
    painter.scale(device.logicalDpiX() / 25.4, device.logicalDpiY() / 25.4);
}

void paintPage(QPainter &painter, const PreparedPage &page, Target target)
{
    painter.setRenderHint(QPainter::Antialiasing, target == Target::Screen);
    for (const auto &item : page.items) {
        if (!item.drawable || (target == Target::Paper && !item.printable))
            continue;
        item.drawable->paint(painter, item.rectMm, item.from, item.to);
    }
}

QImage renderPage(const PreparedReport &report, int pageIndex, qreal dpi, Target target)
{
    // A 210 x 297 mm page at 254 dpi becomes 2100 x 2970 pixels.
    const QSizeF size = report.page.sizeMm * dpi / 25.4;
    QImage image(size.toSize(), QImage::Format_RGB32);
    // useMillimetres reads the image's resolution back, so it must be set before that call or the
    // drawing would not match the pixel size.
    const int dotsPerMeter = qRound(dpi / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    if (pageIndex < 0 || pageIndex >= report.pageCount())
        return image;
    QPainter painter(&image);
    useMillimetres(painter, image);
    paintPage(painter, report.pages[pageIndex], target);
    return image;
}

} // namespace kalvora::report
