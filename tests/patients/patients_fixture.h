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
// rejected, so a failing test never waits for a person. Returns a flag that says whether it ran.
template <typename T> std::shared_ptr<bool> whenModal(std::function<void(T &)> work)
{
    auto ran = std::make_shared<bool>(false);
    auto tries = std::make_shared<int>(0);
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [ran, tries, poll, work = std::move(work)] {
        auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) {
            if (++*tries < 300)
                QTimer::singleShot(10, *poll);
            else
                *poll = nullptr;
            return;
        }
        *ran = true;
        // Function keys reach only the active window.
        QApplication::setActiveWindow(dialog);
        if (!QTest::qWaitForWindowActive(dialog))
            ADD_FAILURE() << "the dialog did not become active";
        work(*dialog);
        if (dialog->isVisible())
            dialog->reject();
        *poll = nullptr;
    };
    QTimer::singleShot(0, *poll);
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
