// Driving real windows in tests: opening one as the program does, finding its parts by the names the
// window gives them, typing as the keyboard does, and answering a modal dialog once it is on screen,
// so a test never waits for a person.
#pragma once

#include <QApplication>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <type_traits>

namespace kalvora::test
{

// Shows the window and makes it the active one, so that its keys reach it.
void showActive(QWidget *window);

// A window made, loaded with zaladuj_dane(arguments...), shown and active. A load that answers false
// fails the test (windows whose load says nothing are only loaded).
template <typename Okno, typename... Args> std::unique_ptr<Okno> otworz(Args &&...arguments)
{
    auto okno = std::make_unique<Okno>();
    if constexpr (std::is_same_v<decltype(okno->zaladuj_dane(std::forward<Args>(arguments)...)), bool>)
        EXPECT_TRUE(okno->zaladuj_dane(std::forward<Args>(arguments)...)) << "the window did not load";
    else
        okno->zaladuj_dane(std::forward<Args>(arguments)...);
    showActive(okno.get());
    return okno;
}

// The part of `window` of type T that carries the object name `name` (the part's given name, which
// the window sets as its object name); a test that asks for a part the window lacks fails, and gets
// null.
template <typename T = QWidget> T *named(const QObject &window, const QString &name)
{
    T *found = window.findChild<T *>(name);
    if (!found)
        ADD_FAILURE() << "no " << name.toStdString() << " in " << window.objectName().toStdString();
    return found;
}
template <typename T = QWidget> T *named(const QObject &window, const char *name)
{
    return named<T>(window, QString::fromLatin1(name));
}

// Types the text key by key; letters outside ASCII arrive as the keyboard sends them, with their text.
void typeText(QWidget *widget, const QString &text);

// Once a modal dialog of type T is on screen, runs `work` on it; a dialog still open afterwards is
// rejected, so a failing test never waits for a person. The flag it returns says whether it ran;
// dropping the flag stops the watch, so it never reaches into a later test.
template <typename T> std::shared_ptr<bool> whenModal(std::function<void(T &)> work)
{
    auto ran = std::make_shared<bool>(false);
    auto *timer = new QTimer(qApp); // goes with the application when a test ends before it fires
    timer->setInterval(10);
    std::weak_ptr<bool> watch = ran;
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, watch, tries, work = std::move(work)] {
        const std::shared_ptr<bool> flag = watch.lock();
        if (!flag || ++*tries > 300) {
            timer->stop();
            timer->deleteLater();
            return;
        }
        auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        *flag = true;
        // Function keys reach only the active window.
        QApplication::setActiveWindow(dialog);
        if (!QTest::qWaitForWindowActive(dialog))
            ADD_FAILURE() << "the dialog did not become active";
        work(*dialog);
        if (dialog->isVisible())
            dialog->reject();
    });
    timer->start();
    return ran;
}

} // namespace kalvora::test
