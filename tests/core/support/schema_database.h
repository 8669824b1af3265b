// A program folder whose setup.ini names a fresh database made by the delivered scripts and upgraded
// to the current version, with the data module Baza configured on it and the clock fixed: what the
// data module, the query routines and every window above them need to run as they do in the program.
#pragma once

#include "../program_folder_fixture.h"
#include "core/baza.h"
#include "core/seams.h"
#include "database/support/fresh_database.h"
#include "database/upgrade_steps.h"
#include "support/qstring_print.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace kalvora::test
{

class SchemaDatabaseTest : public ProgramFolderTest
{
protected:
    std::unique_ptr<testdb::FreshDatabase> database;
    std::unique_ptr<core::TBaza> baza;

    // The day the clock says in every test, at 09:30.
    static QDate today() { return QDate(2026, 12, 22); }
    static QDateTime now() { return QDateTime(today(), QTime(9, 30)); }

    // The schema version the test starts from: the current one unless a test needs an older database.
    virtual int schemaVersion() const { return database::currentSchemaVersion; }

    void SetUp() override;
    void TearDown() override;

    // Runs statements on a connection of its own in one transaction and commits them.
    void sql(const QStringList &statements);
    void sql(const QString &statement) { sql(QStringList{statement}); }
    // The first column of the first row (null when there is none), on a connection of its own.
    QVariant scalar(const QString &select);

    // A live patient with the given key and PESEL (the dictionaries' delivered rows for the rest).
    void addPatient(int id, const QString &pesel, const QString &stan);
    // A patient with a key from the generator and an address in Rzeszów; returns the key.
    int addPatient(const QString &nazwisko, const QString &imie, const QString &pesel, const QDate &urodzony,
                   const QString &stan = QStringLiteral("OK"), const QString &info = {});
    // JAN KOWALSKI, PESEL 85031512344, born on 15 March 1985: the patient most tests need; returns the key.
    int addKowalski()
    {
        return addPatient(QStringLiteral("KOWALSKI"), QStringLiteral("JAN"), QStringLiteral("85031512344"),
                          QDate(1985, 3, 15));
    }
    // A visit of the patient by member of staff 1, started now unless `start` says otherwise; the
    // database gives its number and place. Returns the key.
    int addVisit(int pacjentId, const QString &stan = QStringLiteral("OK"), const QDateTime &start = {});

private:
    core::ClockHandler previousClock;
};

} // namespace kalvora::test
