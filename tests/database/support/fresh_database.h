// Databases for tests: made in a temporary folder of the test's own from the delivered scripts, at
// version 131 or upgraded to the current version (made once per test process, then copied for every test).
#pragma once

#include "database/upgrade_steps.h"
#include "platform/db/connection.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace kalvora::testdb
{

// The first member of staff of every test database (PERSONEL row 1).
inline const char *const testAdminLogin = "ADMIN";
inline const char *const testAdminPassword = "haslo-testowe";

class FreshDatabase
{
public:
    // A database at `version`: 131 as delivered, currentSchemaVersion as after the first login, or anything
    // between.
    explicit FreshDatabase(int version = database::currentSchemaVersion);

    // The database file, BAZA_KALVORA.FDB in the test's own folder.
    const QString &path() const { return m_path; }
    QString folder() const { return m_dir.path(); }

    // Points a connection at the database (embedded engine, SYSDBA, WIN1250) without opening it.
    void configure(db::Connection &connection) const;
    // A new connection, open.
    std::unique_ptr<db::Connection> connect() const;

    // Makes the database's folder the program's folder, with a setup.ini that names this database as a
    // local file, so that a core::TBaza created afterwards connects to it. Returns setup.ini's path.
    QString makeProgramFolder() const;

private:
    QTemporaryDir m_dir;
    QString m_path;
};

// The file all copies of `version` are made from, made on first use in this process. Nobody may open it.
QString templateDatabase(int version);

// Points a connection at any database file as the tests do.
void configureConnection(db::Connection &connection, const QString &path);

} // namespace kalvora::testdb
