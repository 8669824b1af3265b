// The large push button of the program's windows: a caption over a rounded gradient fill, with a small
// badge in a corner naming the function key that presses it ("F9").
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QPointer>

class QAction;

namespace kalvora::widgets
{

class SmoothButton : public QAbstractButton
{
    Q_OBJECT
    Q_PROPERTY(QColor startColor READ startColor WRITE setStartColor)
    Q_PROPERTY(QColor endColor READ endColor WRITE setEndColor NOTIFY endColorChanged)
    Q_PROPERTY(QString badgeText READ badgeText WRITE setBadgeText)
    Q_PROPERTY(int cornerRadius READ cornerRadius WRITE setCornerRadius)

public:
    // The resting end colour is the one the shared leave handler puts back, so a button that was never
    // hovered looks the same as one the mouse has left.
    static constexpr QRgb defaultEndColor = 0xA6CAF0;
    static constexpr QRgb defaultStartColor = 0xFFFFFF;

    explicit SmoothButton(QWidget *parent = nullptr);
    explicit SmoothButton(const QString &caption, QWidget *parent = nullptr);

    QString caption() const { return text(); }
    void setCaption(const QString &caption) { setText(caption); }

    QColor startColor() const { return startColor_; }
    void setStartColor(const QColor &color);
    QColor endColor() const { return endColor_; }
    void setEndColor(const QColor &color);

    // An empty text hides the badge. A badge set here stays when the button follows an action that has
    // no key of its own (a button labelled F4 whose action takes no key).
    QString badgeText() const { return badgeText_; }
    void setBadgeText(const QString &text);
    Qt::Corner badgeCorner() const { return badgeCorner_; }
    void setBadgeCorner(Qt::Corner corner);

    int cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(int radius);

    // Takes caption, badge (the action's shortcut), enabled state and tool tip from the action and
    // triggers it when clicked; follows later changes of the action. Nullptr detaches.
    void setAction(QAction *action);
    QAction *action() const { return action_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Where the badge is drawn, for layout checks.
    QRect badgeRect() const;

signals:
    void entered();
    void left();
    void endColorChanged(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void syncFromAction();
    void showBadge(const QString &text);

    QColor startColor_{defaultStartColor};
    QColor endColor_{defaultEndColor};
    QString badgeText_;
    QString ownBadge_;
    Qt::Corner badgeCorner_ = Qt::TopRightCorner;
    int cornerRadius_ = 8;
    QPointer<QAction> action_;
};

// The text a badge shows for an action: its first shortcut in the portable form ("F9"), or empty.
QString badgeTextFor(const QAction *action);

} // namespace kalvora::widgets
