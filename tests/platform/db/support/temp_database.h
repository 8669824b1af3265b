// A fresh, empty Firebird database in a temporary folder for tests: dialect 3,
// WIN1250, page size 4096, opened through the program's own Connection.
#pragma once

#include "platform/db/connection.h"
#include "support/qstring_print.h"

#include <QString>
#include <QTemporaryDir>

namespace kalvora::test
{

class TempDatabase
{
public:
    // Creates the database (the connection is left open on it). The embedded
    // engine of this test process keeps its lock files in a folder of its own.
    TempDatabase();
    ~TempDatabase();

    kalvora::db::Connection &connection() { return m_connection; }
    QString path() const { return m_path; }
    QString folder() const { return m_dir.path(); }

    // Gives another connection the same database and credentials (not opened).
    void configure(kalvora::db::Connection &other) const;
    // Runs statements (DDL, fixtures), each in a transaction of its own.
    void exec(const QStringList &statements);
    void exec(const QString &statement) { exec(QStringList{statement}); }

    // Sets FIREBIRD_LOCK to a folder private to this test process.
    static void useOwnLockFolder();

private:
    QTemporaryDir m_dir;
    QString m_path;
    kalvora::db::Connection m_connection;
};

} // namespace kalvora::test
