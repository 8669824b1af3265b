/*
 * Presses function keys in a focused line edit and checks that the ActionList of its window runs
 * the matching callbacks. Window bundles a top-level widget, its edit and the list, and showActive
 * must run before keys are sent, because Qt delivers window shortcuts to the active window. The
 * tests cover the mapping from key number to action, the enabling condition with a bound button,
 * and separation between two windows.
 */
#include "platform/widgets/function_key_actions.h"
#include "platform/widgets/smooth_button.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using kalvora::widgets::ActionList;
using kalvora::widgets::SmoothButton;

namespace
{

struct Window {
    QWidget widget;
    QLineEdit *edit = new QLineEdit(&widget);
    // Declared after widget, so the list is destroyed while the widget it was given still exists.
    ActionList actions{&widget};

    Window()
    {
        new QVBoxLayout(&widget);
        widget.layout()->addWidget(edit);
    }
    void showActive()
    {
        widget.show();
        QApplication::setActiveWindow(&widget);
        edit->setFocus();
        // A failed ASSERT returns from this function alone; the calling test carries on.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&widget));
    }
};

} // namespace

TEST(ActionList, EveryFunctionKeyFiresItsActionFromAFocusedChild)
{
    Window w;
    QList<int> fired;
    for (int n = 1; n <= 12; ++n)
        w.actions.add(QStringLiteral("A_%1").arg(n), QStringLiteral("F%1").arg(n), n,
                      [&fired, n] { fired << n; });
    w.showActive();
    // Qt numbers its function keys consecutively, so n = 9 gives Key_F1 + 8, which is Key_F9.
    for (int n = 1; n <= 12; ++n)
        QTest::keyClick(w.edit, Qt::Key(Qt::Key_F1 + n - 1));
    QList<int> expected;
    for (int n = 1; n <= 12; ++n)
        expected << n;
    EXPECT_EQ(fired, expected);
    EXPECT_EQ(w.actions.find(QStringLiteral("A_9"))->shortcut(), QKeySequence(Qt::Key_F9));
    EXPECT_EQ(w.actions.find(QStringLiteral("nothing")), nullptr);
}

TEST(ActionList, EnabledStateFollowsItsConditionAndABlockedKeyDoesNothing)
{
    Window w;
    // The condition captures this by reference, so changing it alone tells the action nothing
    // until something makes it ask again.
    bool listHasRows = false;
    int edits = 0;
    QAction *edit = w.actions.add(
        QStringLiteral("A_Edycja"), QStringLiteral("Edycja"), 3, [&] { ++edits; },
        [&] { return listHasRows; });
    auto *button = new SmoothButton(&w.widget);
    w.actions.bind(button, edit);
    w.showActive();

    EXPECT_FALSE(edit->isEnabled());
    EXPECT_FALSE(button->isEnabled());
    QTest::keyClick(w.edit, Qt::Key_F3);
    EXPECT_EQ(edits, 0);

    listHasRows = true;
    QTest::keyClick(w.edit, Qt::Key_F3); // the key press itself re-reads the condition
    EXPECT_EQ(edits, 1);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(button->badgeText(), QStringLiteral("F3"));

    // Triggered directly after the condition turned false: refused, and the state catches up.
    listHasRows = false;
    edit->trigger();
    EXPECT_EQ(edits, 1);
    EXPECT_FALSE(edit->isEnabled());
}

TEST(ActionList, KeysOfAnotherWindowDoNotFire)
{
    Window first;
    Window second;
    int fired = 0;
    first.actions.add(QStringLiteral("A_zapisz"), QStringLiteral("Zapisz"), 9, [&] { ++fired; });
    first.widget.show();
    second.showActive();
    // The first window is visible and owns an F9 action, but the key goes to the second, which has
    // none.
    QTest::keyClick(second.edit, Qt::Key_F9);
    EXPECT_EQ(fired, 0);
}
