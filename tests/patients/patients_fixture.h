// A program folder in a temporary folder, a fresh database at version 166 built by the schema scripts
// and the data module on it: what the patient windows need to run as they do in the program.
#pragma once

#include "core/baza.h"
#include "core/seams.h"
#include "database/support/fresh_database.h"

#include <QApplication>
#include <QDate>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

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

class PatientsTest : public ::testing::Test
{
protected:
    // The day the clock says in every test.
    static QDate today() { return QDate(2026, 12, 22); }

    QTemporaryDir home;
    std::unique_ptr<testdb::FreshDatabase> database;
    std::unique_ptr<core::TBaza> baza;
    // No box waits for a person; tests read what was shown.
    std::unique_ptr<core::ScriptedMessages> boxes;

    void SetUp() override;
    void TearDown() override;

    // Runs statements on a connection of their own and commits them.
    void sql(const QStringList &statements);
    void sql(const QString &statement) { sql(QStringList{statement}); }
    // The first column of the first row (null when there is none), read on a connection of its own.
    QVariant scalar(const QString &select);

    // A live patient; returns the key.
    int addPatient(const QString &nazwisko, const QString &imie, const QString &pesel, const QDate &urodzony,
                   const QString &stan = QStringLiteral("OK"), const QString &info = {});

    QByteArray fileBytes(const QString &name) const;

private:
    core::ClockHandler previousClock;
};

} // namespace kalvora::test
