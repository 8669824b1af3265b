// Fixed-size drawables: pictures, lines and rectangles. They never grow and
// are never cut between pages.
#pragma once

#include "platform/report/drawable.h"
#include "platform/report/style.h"

#include <QImage>

namespace kalvora::report
{

enum class PictureFit { Stretch, KeepAspect, Center };

class PictureDrawable : public Drawable
{
public:
    PictureDrawable(QImage image, PictureFit fit) : image_(std::move(image)), fit_(fit) {}
    void paint(QPainter &painter, const QRectF &rect, qreal from, qreal to) const override;

private:
    QImage image_;
    PictureFit fit_;
};

// A line from the top left to the bottom right of its box (a zero width or
// height makes it vertical or horizontal).
class LineDrawable : public Drawable
{
public:
    explicit LineDrawable(Frame pen) : pen_(pen) {}
    void paint(QPainter &painter, const QRectF &rect, qreal from, qreal to) const override;

private:
    Frame pen_;
};

class RectDrawable : public Drawable
{
public:
    RectDrawable(Frame frame, QColor fill) : frame_(frame), fill_(fill) {}
    void paint(QPainter &painter, const QRectF &rect, qreal from, qreal to) const override;

private:
    Frame frame_;
    QColor fill_;
};

// A tick mark drawn as lines in the middle of its box, as large as the box's shorter side: sharp at any
// size, on paper and in a PDF alike.
class TickDrawable : public Drawable
{
public:
    explicit TickDrawable(QColor colour) : colour_(std::move(colour)) {}
    void paint(QPainter &painter, const QRectF &rect, qreal from, qreal to) const override;

private:
    QColor colour_;
};

} // namespace kalvora::report
