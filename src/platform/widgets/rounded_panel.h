// A rounded panel with a title strip along its top edge, the frame that groups the main window's
// operation buttons and the login fields.
#pragma once

#include <QColor>
#include <QWidget>

namespace kalvora::widgets
{

class RoundedPanel : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title WRITE setTitle)
    Q_PROPERTY(QColor fillColor READ fillColor WRITE setFillColor)
    Q_PROPERTY(QColor titleColor READ titleColor WRITE setTitleColor)
    Q_PROPERTY(int cornerRadius READ cornerRadius WRITE setCornerRadius)

public:
    explicit RoundedPanel(QWidget *parent = nullptr);
    explicit RoundedPanel(const QString &title, QWidget *parent = nullptr);

    QString title() const { return title_; }
    void setTitle(const QString &title);

    QColor fillColor() const { return fillColor_; }
    void setFillColor(const QColor &color);
    QColor titleColor() const { return titleColor_; }
    void setTitleColor(const QColor &color);
    int cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(int radius);

    // The strip the title is drawn in; children laid out by a layout stay below it because the
    // panel's contents margins are kept clear of the strip.
    QRect titleRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void updateMargins();

    QString title_;
    QColor fillColor_{0xF4, 0xF7, 0xFC};
    QColor titleColor_{0x30, 0x50, 0x90};
    int cornerRadius_ = 10;
};

} // namespace kalvora::widgets
