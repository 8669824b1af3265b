// Painting prepared pages: onto any painter set up in page millimetres, or
// into an image (preview, tests reading bar codes).
#pragma once

#include "platform/report/prepared.h"

#include <QImage>
#include <QPageLayout>

class QPainter;
class QPaintDevice;

namespace kalvora::report
{

// The paper of a template's page, without printer margins (templates keep their own).
QPageLayout pageLayoutFor(const PageSetup &page);

// Scales the painter so that one unit is one millimetre of the device's page.
void useMillimetres(QPainter &painter, const QPaintDevice &device);

// Paper (printer, PDF) leaves out objects that are not printable.
enum class Target { Screen, Paper };

void paintPage(QPainter &painter, const PreparedPage &page, Target target);

// A white page at the given resolution.
QImage renderPage(const PreparedReport &report, int pageIndex, qreal dpi, Target target = Target::Screen);

} // namespace kalvora::report
