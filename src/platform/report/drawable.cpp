/*
 * Provides one shared 1x1 image, built on first use, whose resolution is kLayoutDpi converted to
 * dots per metre (an inch is 0.0254 m).
 */
#include "platform/report/drawable.h"

#include "platform/report/units.h"

#include <QImage>

namespace kalvora::report
{

QPaintDevice *layoutDevice()
{
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        const int dotsPerMeter = qRound(kLayoutDpi / 0.0254);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return &device;
}

} // namespace kalvora::report
