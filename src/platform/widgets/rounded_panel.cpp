/*
 * Paints a rounded box with an optional title strip and reserves room for both through the
 * widget's contents margins, so that a layout inside stays clear of them. Title, corner radius and
 * font affect those margins, so a change to one of them must run updateMargins; colours need only
 * a repaint.
 */
#include "platform/widgets/rounded_panel.h"

#include <QEvent>
#include <QLayout>
#include <QPainter>
#include <QPainterPath>

namespace kalvora::widgets
{

namespace
{

QFont titleFont(const QFont &base)
{
    QFont f = base;
    f.setBold(true);
    return f;
}

} // namespace

RoundedPanel::RoundedPanel(QWidget *parent) : QWidget(parent)
{
    updateMargins();
}

RoundedPanel::RoundedPanel(const QString &title, QWidget *parent) : QWidget(parent), title_(title)
{
    updateMargins();
}

void RoundedPanel::setTitle(const QString &title)
{
    if (title_ == title)
        return;
    title_ = title;
    updateMargins();
    update();
}

void RoundedPanel::setFillColor(const QColor &color)
{
    fillColor_ = color;
    update();
}

void RoundedPanel::setTitleColor(const QColor &color)
{
    titleColor_ = color;
    update();
}

void RoundedPanel::setCornerRadius(int radius)
{
    cornerRadius_ = qMax(0, radius);
    updateMargins();
    update();
}

QRect RoundedPanel::titleRect() const
{
    if (title_.isEmpty())
        return {};
    // The same height, text plus 8 pixels, is used in updateMargins; change both together or the
    // contents will overlap the strip.
    const int h = QFontMetrics(titleFont(font())).height() + 8;
    return {0, 0, width(), h};
}

void RoundedPanel::updateMargins()
{
    // The side margin grows with the corners so that contents keep away from the curve: radius 12
    // gives 12 / 2 + 4 = 10, while radii up to 5 give the minimum of 6.
    const int side = qMax(6, cornerRadius_ / 2 + 4);
    const int top = title_.isEmpty() ? side : QFontMetrics(titleFont(font())).height() + 8 + 6;
    setContentsMargins(side, top, side, side);
}

QSize RoundedPanel::sizeHint() const
{
    // The layout's hint leaves out the panel's own margins (title strip and border).
    const QMargins m = contentsMargins();
    QSize s = layout() ? layout()->sizeHint().grownBy(m) : QSize(100, 40);
    // The title can be wider than the contents; its text is inset by the radius on both sides when
    // painted, hence twice the radius.
    const int titleWidth = QFontMetrics(titleFont(font())).horizontalAdvance(title_) + 2 * cornerRadius_ + 8;
    return {qMax(s.width(), titleWidth), s.height()};
}

QSize RoundedPanel::minimumSizeHint() const
{
    QSize s = layout() ? layout()->minimumSize() : QSize(0, 0);
    const QMargins m = contentsMargins();
    return s.expandedTo(QSize(m.left() + m.right(), m.top() + m.bottom()));
}

void RoundedPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A one-pixel pen is centred on its path, so the half-pixel inset keeps the whole outline
    // inside the widget.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(frame, cornerRadius_, cornerRadius_);
    p.fillPath(path, fillColor_);

    if (!title_.isEmpty()) {
        const QRect tr = titleRect();
        p.save();
        // Clipping gives the rectangular strip the panel's rounded top corners; restore lifts the
        // clip before the text and outline are drawn.
        p.setClipPath(path);
        p.fillRect(tr, titleColor_);
        p.restore();
        p.setPen(Qt::white);
        p.setFont(titleFont(font()));
        p.drawText(tr.adjusted(cornerRadius_, 0, -cornerRadius_, 0), Qt::AlignVCenter | Qt::AlignLeft,
                   title_);
    }
    // Drawn last so that neither the fill nor the strip covers the outline.
    p.setPen(QPen(titleColor_, 1));
    p.drawPath(path);
}

void RoundedPanel::changeEvent(QEvent *event)
{
    // The title strip's height follows the font, so the top margin has to be worked out again.
    if (event->type() == QEvent::FontChange)
        updateMargins();
    QWidget::changeEvent(event);
}

} // namespace kalvora::widgets
