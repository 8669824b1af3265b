// One object of a prepared page, ready to paint: text already laid out, a
// picture, a line, a bar code. Painting is in page millimetres.
#pragma once

#include <QRectF>
#include <QString>
#include <QVector>
#include <memory>

class QPainter;
class QPaintDevice;

namespace kalvora::report
{

// Text is measured on this device (kLayoutDpi) whatever it is painted on later.
QPaintDevice *layoutDevice();

class Drawable
{
public:
    virtual ~Drawable() = default;

    // Height the content needs at its width, in mm (growing objects use it).
    virtual qreal contentHeight() const { return 0; }
    // Offsets from the top (mm, ascending) where the content may be cut between
    // pages without cutting a line; empty when it must not be cut.
    virtual QVector<qreal> breaks() const { return {}; }
    // Paints the part [from, to) of the content (mm from the content's top)
    // into rect, which is in page millimetres.
    virtual void paint(QPainter &painter, const QRectF &rect, qreal from, qreal to) const = 0;

    // Whether some of its content does not fit its box and is not printed.
    virtual bool overflows() const { return false; }

    // The text it shows, for inspection and tests.
    virtual QString text() const { return {}; }
    virtual bool hasPageTokens() const { return false; }
    // A copy with [Page] and [TotalPages#] filled in.
    virtual std::shared_ptr<const Drawable> withPageNumbers(int, int) const { return nullptr; }
};

using DrawablePtr = std::shared_ptr<const Drawable>;

} // namespace kalvora::report
