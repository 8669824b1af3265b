// A program folder whose setup.ini names a fresh database made by the delivered scripts and upgraded
// to the current version, with the data module Baza configured on it.
#pragma once

#include "../program_folder_fixture.h"
#include "core/baza.h"
#include "database/support/fresh_database.h"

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

    // The schema version the test starts from: the current one unless a test needs an older database.
    virtual int schemaVersion() const { return 166; }

    void SetUp() override;
    void TearDown() override;

    // Runs statements on a connection of its own in one transaction and commits them.
    void sql(const QStringList &statements);
    void sql(const QString &statement) { sql(QStringList{statement}); }
    // The first column of the first row (null when there is none), on a connection of its own.
    QVariant scalar(const QString &select);
    // A live patient with the given key and PESEL (the dictionaries' delivered rows for the rest).
    void addPatient(int id, const QString &pesel, const QString &stan);
};

} // namespace kalvora::test
