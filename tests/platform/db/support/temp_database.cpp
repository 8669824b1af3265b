/*
 * Gives a test a new Firebird database file with an open connection. The constructor first points
 * FIREBIRD_LOCK at a folder shared by the whole process, then names a file in its own temporary
 * folder and creates it with the settings from configure(). A second connection passed to
 * configure() therefore reaches the same file.
 */
#include "support/temp_database.h"

#include "platform/db/db_error.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QDir>
#include <ibase.h>
#include <memory>

namespace kalvora::test
{

void TempDatabase::useOwnLockFolder()
{
    // Lives until the process ends: the engine holds its lock files open.
    static const std::unique_ptr<QTemporaryDir> lockDir = [] {
        auto dir =
            std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/kalvora-test-lock-XXXXXX"));
        qputenv("FIREBIRD_LOCK", QFile::encodeName(dir->path()));
        return dir;
    }();
}

TempDatabase::TempDatabase()
{
    useOwnLockFolder();
    if (!m_dir.isValid())
        throw kalvora::db::DbError(QStringLiteral("cannot make a temporary folder"));
    m_path = QDir(m_dir.path()).filePath(QStringLiteral("test.fdb"));
    configure(m_connection);
    m_connection.createDatabase();
}

TempDatabase::~TempDatabase()
{
    // An exception leaving a destructor would end the whole test process, so a failed close is
    // dropped here.
    try {
        m_connection.close();
    } catch (...) {
    }
}

void TempDatabase::configure(kalvora::db::Connection &other) const
{
    other.setDatabaseName(m_path);
    other.setParams({QStringLiteral("USER_NAME=SYSDBA"), QStringLiteral("PASSWORD=masterkey"),
                     QStringLiteral("lc_ctype=WIN1250")});
    other.setSqlDialect(3);
    other.setPageSize(4096);
}

void TempDatabase::exec(const QStringList &statements)
{
    // One transaction each: a table made by DDL is usable only after commit.
    for (const QString &sql : statements) {
        // If the statement throws, commit() is not reached and the transaction rolls back.
        kalvora::db::Transaction t(m_connection);
        kalvora::db::Statement st(t, sql);
        st.execute();
        t.commit();
    }
}

} // namespace kalvora::test
