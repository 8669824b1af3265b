/*
 * Exercises SmoothButton and RoundedPanel as real widgets, by events, painted pixels and laid-out
 * geometry. The button tests attach a QAction and follow its shortcut, text and enabled state into
 * badge, caption and clicks, then drive the hover colour through the entered and left signals. The
 * panel tests put a button in a layout and check that it stays below the title and inside the
 * margins, which needs the window shown and its events processed first.
 */
#include "platform/widgets/rounded_panel.h"
#include "platform/widgets/smooth_button.h"

#include <QAction>
#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using kalvora::widgets::RoundedPanel;
using kalvora::widgets::SmoothButton;

namespace
{

// Sends the event straight to the widget, so the test does not depend on where the real pointer
// is; sendEvent returns after the handlers have run.
void sendEnter(QWidget *w)
{
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(w, &enter);
}

void sendLeave(QWidget *w)
{
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(w, &leave);
}

// grab renders the widget afresh, so the colour read is what it paints in its present state.
QColor pixelAt(QWidget *w, QPoint p)
{
    return w->grab().toImage().pixelColor(p);
}

} // namespace

TEST(SmoothButton, BadgeShowsTheShortcutOfItsActionAndFollowsChanges)
{
    QWidget window;
    auto *button = new SmoothButton(&window);
    QAction save(QStringLiteral("&Zapisz"), &window);
    save.setShortcut(Qt::Key_F9);
    button->setAction(&save);
    EXPECT_EQ(button->badgeText(), QStringLiteral("F9"));
    // The ampersand marks the mnemonic in the action's text and is not part of the caption.
    EXPECT_EQ(button->caption(), QStringLiteral("Zapisz"));

    save.setShortcut(Qt::Key_F10);
    save.setText(QStringLiteral("Anuluj"));
    save.setEnabled(false);
    EXPECT_EQ(button->badgeText(), QStringLiteral("F10"));
    EXPECT_EQ(button->caption(), QStringLiteral("Anuluj"));
    EXPECT_FALSE(button->isEnabled());

    save.setShortcut(QKeySequence());
    EXPECT_TRUE(button->badgeText().isEmpty());
    EXPECT_TRUE(button->badgeRect().isNull());

    // An action without a key keeps the badge its button was given.
    button->setBadgeText(QStringLiteral("F4"));
    // The action was disabled above, so this is a real change and makes it notify the button,
    // which must not wipe F4 although the shortcut is empty.
    save.setEnabled(true);
    EXPECT_EQ(button->badgeText(), QStringLiteral("F4"));
    // A real shortcut takes over from the badge text set by hand.
    save.setShortcut(Qt::Key_F6);
    EXPECT_EQ(button->badgeText(), QStringLiteral("F6"));
}

TEST(SmoothButton, ClickTriggersTheActionOnlyWhileEnabled)
{
    QWidget window;
    auto *button = new SmoothButton(&window);
    button->resize(120, 40);
    QAction act(QStringLiteral("Koniec"), &window);
    QSignalSpy triggered(&act, &QAction::triggered);
    button->setAction(&act);
    window.show();

    // Without a position QTest clicks the centre of the widget, which the resize above has fixed.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(triggered.count(), 1);
    act.setEnabled(false);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(triggered.count(), 1);
}

TEST(SmoothButton, HoverSignalsDriveTheEndColourAndThePaintedGradient)
{
    // The shared hover handlers set yellow on entering and sky blue on leaving.
    QWidget window;
    auto *button = new SmoothButton(QStringLiteral("Przejdź do wizyty"), &window);
    button->resize(200, 50);
    QObject::connect(button, &SmoothButton::entered, button,
                     [button] { button->setEndColor(QColor(0xFF, 0xFF, 0x00)); });
    QObject::connect(button, &SmoothButton::left, button,
                     [button] { button->setEndColor(QColor(0xA6, 0xCA, 0xF0)); });
    QSignalSpy changed(button, &SmoothButton::endColorChanged);
    window.show();

    // The colour before any hover equals the one set on leaving, so the first and last pixels can
    // be compared for equality.
    EXPECT_EQ(button->endColor(), QColor(0xA6, 0xCA, 0xF0));
    // Four pixels above the lower edge of a 50 pixel button, where the end colour shows strongly
    // in the gradient.
    const QPoint nearBottom(100, 46);
    const QColor before = pixelAt(button, nearBottom);

    sendEnter(button);
    EXPECT_EQ(button->endColor(), QColor(0xFF, 0xFF, 0x00));
    const QColor hovered = pixelAt(button, nearBottom);
    // Yellow has more red (FF against A6) and less blue (00 against F0), so the direction of
    // change is checked without fixing exact gradient values.
    EXPECT_GT(hovered.red(), before.red());
    EXPECT_LT(hovered.blue(), before.blue());

    sendLeave(button);
    EXPECT_EQ(button->endColor(), QColor(0xA6, 0xCA, 0xF0));
    EXPECT_EQ(pixelAt(button, nearBottom), before);
    // One change for entering and one for leaving.
    EXPECT_EQ(changed.count(), 2);
}

TEST(SmoothButton, BadgeSitsInsideTheButtonInEveryCorner)
{
    SmoothButton button(QStringLiteral("Anuluj"));
    button.setBadgeText(QStringLiteral("F10"));
    // At its size hint the button has no spare room that could hide a badge sticking out.
    button.resize(button.sizeHint());
    for (Qt::Corner c :
         {Qt::TopLeftCorner, Qt::TopRightCorner, Qt::BottomLeftCorner, Qt::BottomRightCorner}) {
        button.setBadgeCorner(c);
        const QRect badge = button.badgeRect();
        EXPECT_TRUE(button.rect().contains(badge)) << int(c);
        // The badge reads F10, so it must be at least as wide as the shorter F1.
        EXPECT_GE(badge.width(), QFontMetrics(button.font()).horizontalAdvance(QStringLiteral("F1")));
    }
}

TEST(RoundedPanel, ChildrenAreLaidOutBelowTheTitle)
{
    RoundedPanel panel(QStringLiteral("Rodzaj operacji"));
    auto *layout = new QVBoxLayout(&panel);
    auto *button = new SmoothButton(QStringLiteral("Koniec"));
    layout->addWidget(button);
    panel.resize(300, 200);
    panel.show();
    // Lets the pending layout work finish, so the geometry read below is final.
    QApplication::processEvents();
    EXPECT_EQ(panel.title(), QStringLiteral("Rodzaj operacji"));
    EXPECT_GE(button->geometry().top(), panel.titleRect().bottom());

    panel.setTitle(QString());
    EXPECT_TRUE(panel.titleRect().isNull());
}

TEST(RoundedPanel, AtItsSizeHintChildrenKeepClearOfTheBorder)
{
    QWidget window;
    auto *outer = new QVBoxLayout(&window);
    auto *panel = new RoundedPanel(QStringLiteral("Rodzaj operacji"));
    auto *layout = new QVBoxLayout(panel);
    auto *button = new SmoothButton(QStringLiteral("Przejdź do wizyty"));
    button->setMinimumWidth(200);
    layout->addWidget(button);
    outer->addWidget(panel);
    // Fixing the window at its hint leaves the panel no extra space, so a hint that forgot the
    // margins would push the button over the border.
    window.setFixedSize(window.sizeHint());
    window.show();
    QApplication::processEvents();
    const QMargins m = panel->contentsMargins();
    EXPECT_GE(button->geometry().left(), m.left());
    // QRect::right() is the last pixel inside, hence the minus 1: with a width of 300 and a margin
    // of 10 the button may reach 289.
    EXPECT_LE(button->geometry().right(), panel->width() - 1 - m.right());
    EXPECT_LE(button->geometry().bottom(), panel->height() - 1 - m.bottom());
}
