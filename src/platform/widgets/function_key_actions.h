// Window actions bound to function keys (F1 "Odśwież", F9 "Zapisz", ...): a caption, a shortcut the
// big buttons show in their badge, and an enabled state that follows a condition of the window.
#pragma once

#include <QList>
#include <QObject>
#include <functional>

class QAction;
class QWidget;

namespace kalvora::widgets
{

class SmoothButton;

// Qt key for F1..F12; anything else gives no key.
int functionKey(int number);

// One action list per window: each action is added to the owner widget so its function key works
// anywhere inside the window, and its enabled condition is re-evaluated after every key press, mouse
// click and activation of the window, and once more right before the action would run.
class ActionList : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<void()>;
    using Condition = std::function<bool()>;

    explicit ActionList(QWidget *owner);

    // fKey 1..12 binds F1..F12; 0 binds no key. The object name is the action's name in the window
    // ("A_zapisz"), by which it can be found again.
    QAction *add(const QString &name, const QString &caption, int fKey, Handler handler,
                 Condition enabledWhen = {});

    void setEnabledWhen(QAction *action, Condition enabledWhen);

    // Makes the button show the action's caption and key and press it.
    void bind(SmoothButton *button, QAction *action);

    QAction *find(const QString &name) const;
    QList<QAction *> actions() const { return actions_; }
    QWidget *owner() const { return owner_; }

    // Applies every enabled condition now.
    void refresh();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void scheduleRefresh();

    struct Entry {
        QAction *action;
        Condition enabledWhen;
    };
    QWidget *owner_;
    QList<QAction *> actions_;
    QList<Entry> conditions_;
    bool refreshPending_ = false;
};

} // namespace kalvora::widgets
