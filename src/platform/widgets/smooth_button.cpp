/*
 * Paints a gradient push button with a corner badge and keeps it in step with an optional QAction.
 * A change of the action runs syncFromAction, which copies the action's state into the button, and
 * a click travels back by triggering the action. The badge has two sources, the action's shortcut
 * first and the button's own text second, and both the size hint and the painting depend on which
 * one is shown.
 */
#include "platform/widgets/smooth_button.h"

#include <QAction>
#include <QEnterEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionFocusRect>

namespace kalvora::widgets
{

namespace
{

constexpr int badgeMargin = 3;

QString withoutMnemonic(QString text)
{
    // "&&" is a literal ampersand; a single "&" only marks the accelerator letter.
    text.replace(QLatin1String("&&"), QStringLiteral("\x01"));
    // The pairs are parked as a control character first, or this line would take them too: "Save
    // && &Exit" ends as "Save & Exit".
    text.remove(QLatin1Char('&'));
    text.replace(QChar(0x01), QLatin1Char('&'));
    return text;
}

QFont badgeFont(const QFont &base)
{
    QFont f = base;
    f.setBold(true);
    // A font sized in pixels reports a point size of -1, which the floor of 6 also covers; 12 pt
    // gives 9, and 7 pt gives 6 rather than 5.25.
    f.setPointSizeF(qMax(6.0, base.pointSizeF() * 0.75));
    return f;
}

} // namespace

QString badgeTextFor(const QAction *action)
{
    if (!action || action->shortcut().isEmpty())
        return {};
    return action->shortcut().toString(QKeySequence::PortableText);
}

SmoothButton::SmoothButton(QWidget *parent) : QAbstractButton(parent)
{
    setAttribute(Qt::WA_Hover);
    // Tab reaches the button, but a click does not take the focus away from the field being
    // edited.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

SmoothButton::SmoothButton(const QString &caption, QWidget *parent) : SmoothButton(parent)
{
    setText(caption);
}

void SmoothButton::setStartColor(const QColor &color)
{
    if (startColor_ == color)
        return;
    startColor_ = color;
    update();
}

void SmoothButton::setEndColor(const QColor &color)
{
    if (endColor_ == color)
        return;
    endColor_ = color;
    update();
    // Sent after the colour is stored and not for an equal colour, so a slot that sets the same
    // colour again cannot loop.
    emit endColorChanged(color);
}

void SmoothButton::setBadgeText(const QString &text)
{
    // Kept even while the action's shortcut hides it, so syncFromAction can fall back to it: with
    // "F4" here and "F9" on the action F9 shows, and F4 returns once the shortcut is removed.
    ownBadge_ = text;
    const QString fromAction = badgeTextFor(action_);
    showBadge(fromAction.isEmpty() ? text : fromAction);
}

void SmoothButton::showBadge(const QString &text)
{
    if (badgeText_ == text)
        return;
    badgeText_ = text;
    // The size hint reserves room for the badge, so the layout has to ask for it again.
    updateGeometry();
    update();
}

void SmoothButton::setBadgeCorner(Qt::Corner corner)
{
    badgeCorner_ = corner;
    update();
}

void SmoothButton::setCornerRadius(int radius)
{
    cornerRadius_ = qMax(0, radius);
    update();
}

void SmoothButton::setAction(QAction *action)
{
    if (action_ == action)
        return;
    if (action_) {
        // Both directions are cut, or a click would still trigger the former action.
        disconnect(action_, nullptr, this, nullptr);
        disconnect(this, &QAbstractButton::clicked, action_, nullptr);
    }
    action_ = action;
    if (!action)
        return;
    connect(action, &QAction::changed, this, &SmoothButton::syncFromAction);
    // The action is the context object, so the connection ends with it and the captured pointer is
    // not used after the action is gone.
    connect(this, &QAbstractButton::clicked, action, [action] {
        // The action may have been disabled since the button was last painted.
        if (action->isEnabled())
            action->trigger();
    });
    syncFromAction();
}

void SmoothButton::syncFromAction()
{
    if (!action_)
        return;
    setText(withoutMnemonic(action_->text()));
    const QString fromAction = badgeTextFor(action_);
    showBadge(fromAction.isEmpty() ? ownBadge_ : fromAction);
    setEnabled(action_->isEnabled());
    // Calling setVisible(true) on a button without a parent would open it as a window of its own.
    if (parentWidget())
        setVisible(action_->isVisible());
    // An action without a tool tip of its own reports one made from its text, which would only
    // repeat the caption.
    if (!action_->toolTip().isEmpty() && action_->toolTip() != withoutMnemonic(action_->text()))
        setToolTip(action_->toolTip());
    if (!action_->icon().isNull())
        setIcon(action_->icon());
}

QRect SmoothButton::badgeRect() const
{
    if (badgeText_.isEmpty())
        return {};
    const QFontMetrics fm(badgeFont(font()));
    const int w = fm.horizontalAdvance(badgeText_) + 8;
    const int h = fm.height() + 2;
    const QRect r = rect().adjusted(badgeMargin, badgeMargin, -badgeMargin, -badgeMargin);
    switch (badgeCorner_) {
    case Qt::TopLeftCorner:
        return {r.left(), r.top(), w, h};
    case Qt::BottomLeftCorner:
        return {r.left(), r.bottom() - h + 1, w, h};
    case Qt::BottomRightCorner:
        // QRect::right() is the last pixel inside, hence the + 1: in a button 100 wide the inner
        // right edge is 96, and a badge 30 wide starts at 67.
        return {r.right() - w + 1, r.bottom() - h + 1, w, h};
    case Qt::TopRightCorner:
    default:
        return {r.right() - w + 1, r.top(), w, h};
    }
}

QSize SmoothButton::sizeHint() const
{
    const QFontMetrics fm(font());
    int w = fm.horizontalAdvance(withoutMnemonic(text())) + 2 * cornerRadius_ + 16;
    int h = qMax(fm.height() * 2 + 8, 36);
    if (!icon().isNull())
        w += iconSize().width() + 6;
    if (!badgeText_.isEmpty()) {
        const QFontMetrics bfm(badgeFont(font()));
        // The caption is centred, so the badge's width is kept free on both sides although only
        // one carries it.
        w += 2 * (bfm.horizontalAdvance(badgeText_) + 8);
        h = qMax(h, 2 * (bfm.height() + 2) + fm.height());
    }
    return {w, h};
}

QSize SmoothButton::minimumSizeHint() const
{
    const QFontMetrics fm(font());
    return {fm.horizontalAdvance(QLatin1Char('M')) * 4, fm.height() + 8};
}

void SmoothButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards puts the one-pixel outline on pixel centres, where antialiasing keeps
    // it sharp.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);

    QColor top = startColor_;
    QColor bottom = endColor_;
    if (!isEnabled()) {
        top = palette().color(QPalette::Disabled, QPalette::Button);
        bottom = top.darker(110);
    } else if (isDown()) {
        std::swap(top, bottom);
    }
    QLinearGradient fill(frame.topLeft(), frame.bottomLeft());
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);

    QPainterPath path;
    path.addRoundedRect(frame, cornerRadius_, cornerRadius_);
    p.fillPath(path, fill);
    p.setPen(QPen(bottom.darker(150), 1));
    p.drawPath(path);

    QRect content = rect().adjusted(cornerRadius_, 2, -cornerRadius_, -2);
    if (!icon().isNull()) {
        const QSize is = iconSize();
        const QRect ir(content.left(), content.center().y() - is.height() / 2, is.width(), is.height());
        icon().paint(&p, ir, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
        content.setLeft(ir.right() + 6);
    }
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    p.setFont(font());
    p.drawText(content, Qt::AlignCenter | Qt::TextWordWrap, withoutMnemonic(text()));

    if (!badgeText_.isEmpty()) {
        const QRect br = badgeRect();
        QPainterPath badge;
        badge.addRoundedRect(QRectF(br), br.height() / 2.0, br.height() / 2.0);
        p.fillPath(badge, isEnabled() ? QColor(0x30, 0x50, 0x90) : QColor(0x90, 0x90, 0x90));
        p.setPen(Qt::white);
        p.setFont(badgeFont(font()));
        p.drawText(br, Qt::AlignCenter, badgeText_);
    }

    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = rect().adjusted(3, 3, -3, -3);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &p, this);
    }
}

void SmoothButton::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    emit entered();
}

void SmoothButton::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    emit left();
}

} // namespace kalvora::widgets
