/*
 * Keeps a window's actions enabled or disabled according to their conditions and runs their
 * handlers. The application-wide event filter triggers the re-evaluation: at once where the result
 * is needed immediately, otherwise through a queued refresh that merges several requests into one.
 * Conditions therefore run very often and should be quick and free of side effects.
 */
#include "platform/widgets/function_key_actions.h"

#include "platform/widgets/smooth_button.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace kalvora::widgets
{

int functionKey(int number)
{
    // Qt numbers its function keys consecutively, so 9 gives Key_F1 + 8, which is Key_F9. The 0
    // returned otherwise makes add() set no shortcut.
    if (number < 1 || number > 12)
        return 0;
    return Qt::Key_F1 + (number - 1);
}

ActionList::ActionList(QWidget *owner) : QObject(owner), owner_(owner)
{
    // Key and mouse events reach the focused child, not the owner, so they are watched application
    // wide and filtered by window.
    qApp->installEventFilter(this);
}

QAction *ActionList::add(const QString &name, const QString &caption, int fKey, Handler handler,
                         Condition enabledWhen)
{
    auto *action = new QAction(caption, owner_);
    action->setObjectName(name);
    if (const int key = functionKey(fKey))
        action->setShortcut(QKeySequence(key));
    action->setShortcutContext(Qt::WindowShortcut);
    owner_->addAction(action);
    actions_.append(action);
    if (handler) {
        connect(action, &QAction::triggered, this, [this, action, handler = std::move(handler)] {
            // A condition can turn false between two refreshes (a list emptied by the last key press).
            for (const Entry &e : std::as_const(conditions_)) {
                if (e.action == action && e.enabledWhen && !e.enabledWhen()) {
                    action->setEnabled(false);
                    return;
                }
            }
            handler();
            scheduleRefresh();
        });
    }
    // The condition is evaluated right here, before add() returns, so whatever it reads must
    // already exist.
    if (enabledWhen)
        setEnabledWhen(action, std::move(enabledWhen));
    return action;
}

void ActionList::setEnabledWhen(QAction *action, Condition enabledWhen)
{
    // An action has one entry at most: a second call replaces its condition. An empty condition
    // enables the action now, and refresh() then leaves its state alone.
    for (Entry &e : conditions_) {
        if (e.action == action) {
            e.enabledWhen = std::move(enabledWhen);
            action->setEnabled(!e.enabledWhen || e.enabledWhen());
            return;
        }
    }
    conditions_.append({action, std::move(enabledWhen)});
    action->setEnabled(!conditions_.last().enabledWhen || conditions_.last().enabledWhen());
}

void ActionList::bind(SmoothButton *button, QAction *action)
{
    button->setAction(action);
}

QAction *ActionList::find(const QString &name) const
{
    for (QAction *a : actions_) {
        if (a->objectName() == name)
            return a;
    }
    return nullptr;
}

void ActionList::refresh()
{
    // Cleared before the conditions run, so a request made during the pass queues another one.
    refreshPending_ = false;
    for (const Entry &e : std::as_const(conditions_)) {
        if (e.enabledWhen)
            e.action->setEnabled(e.enabledWhen());
    }
}

void ActionList::scheduleRefresh()
{
    if (refreshPending_)
        return;
    refreshPending_ = true;
    QTimer::singleShot(0, this, &ActionList::refresh);
}

bool ActionList::eventFilter(QObject *watched, QEvent *event)
{
    const auto type = event->type();
    // The filter sees every event of the application, so the cheap type test comes before the
    // widget lookup.
    if (type != QEvent::Show && type != QEvent::WindowActivate && type != QEvent::ShortcutOverride &&
        type != QEvent::KeyRelease && type != QEvent::MouseButtonRelease)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    // isAncestorOf() is false across windows, so events inside a dialog opened over the owner are
    // passed over.
    if (!widget || (widget != owner_ && !owner_->isAncestorOf(widget)))
        return false;
    switch (type) {
    case QEvent::Show:
    case QEvent::WindowActivate:
    // Before a function key is matched against the actions, so a key that now applies fires.
    case QEvent::ShortcutOverride:
        refresh();
        break;
    case QEvent::KeyRelease:
    case QEvent::MouseButtonRelease:
        // A filter runs before the widget receives the event; waiting for the event loop lets the
        // release take effect before the conditions read the state.
        scheduleRefresh();
        break;
    default:
        break;
    }
    return false;
}

} // namespace kalvora::widgets
