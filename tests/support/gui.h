// Driving real windows in tests: typing as the keyboard does, and answering a modal dialog once it is
// on screen, so a test never waits for a person.
#pragma once

#include <QApplication>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace kalvora::test
{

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
