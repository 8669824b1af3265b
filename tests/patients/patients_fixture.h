// A program folder in a temporary folder, a fresh database at version 166 built by the schema scripts
// and the data module on it: what the patient windows need to run as they do in the program.
#pragma once

#include "core/baza.h"
#include "core/seams.h"
#include "database/support/fresh_database.h"

#include <QDate>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace kalvora::test
{

// Types the text key by key; letters outside ASCII arrive as the keyboard sends them, with their text.
void typeText(QWidget *widget, const QString &text);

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
