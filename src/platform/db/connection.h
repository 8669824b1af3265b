// The program's connection to its Firebird database: a local file through the
// embedded engine or host:path on a server, WIN1250 text, SQL dialect 3.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

namespace Firebird
{
class IAttachment;
}

namespace kalvora::db
{

class Transaction;

class Connection
{
public:
    Connection();
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // A path opens the file through the embedded engine; "host:path" (or
    // "host/port:path") goes to a server.
    void setDatabaseName(const QString &name) { m_databaseName = name; }
    const QString &databaseName() const { return m_databaseName; }
    void setUserName(const QString &user) { m_userName = user; }
    const QString &userName() const { return m_userName; }
    void setPassword(const QString &password) { m_password = password; }
    // For the services (backup, restore) that attach with the same account;
    // never for display or logs.
    const QString &password() const { return m_password; }
    void setRoleName(const QString &role) { m_roleName = role; }
    const QString &roleName() const { return m_roleName; }
    // Connection character set; the program always uses WIN1250.
    void setCharacterSet(const QString &charset) { m_charset = charset; }
    const QString &characterSet() const { return m_charset; }
    void setSqlDialect(int dialect) { m_dialect = dialect; }
    int sqlDialect() const { return m_dialect; }
    // How long open() waits for a server that does not answer before it gives up, in seconds (the
    // engine's own limit is three minutes). Only names on a server use it.
    static constexpr int defaultConnectTimeoutSeconds = 10;
    void setConnectTimeout(int seconds) { m_connectTimeout = seconds; }
    int connectTimeout() const { return m_connectTimeout; }
    // Page size of a database made by createDatabase().
    void setPageSize(int bytes) { m_pageSize = bytes; }
    int pageSize() const { return m_pageSize; }

    // The connection items as the settings give them: "USER_NAME=sysdba",
    // "PASSWORD=...", "lc_ctype=WIN1250", "sql_role_name=..."; keys are
    // case-insensitive. Items not given fall back to no user, no password and
    // WIN1250. An unknown key throws DbError.
    void setParams(const QStringList &items);
    void clearParams();

    // True for a name the embedded engine opens (no server part).
    static bool isLocalName(const QString &name);

    // A value of the attachment's USER_SESSION context (what RDB$GET_CONTEXT reads in triggers), set
    // again after every attach so that a reconnect keeps it, and at once when the connection is open.
    // An empty value removes the name. Throws DbError when setting it on the open connection fails.
    void setContextValue(const QString &name, const QString &value);
    // The value set for `name`, empty when none.
    QString contextValue(const QString &name) const;

    void open();
    void close();
    bool isOpen() const { return m_attachment != nullptr; }
    // Makes a new database with the page size, dialect 3 and WIN1250 as the
    // default character set of its columns, and leaves the connection open on it.
    void createDatabase();
    // Removes the database this connection is open on.
    void dropDatabase();

    // Points the embedded engine's lock files at a folder the user owns
    // (FIREBIRD_LOCK), unless FIREBIRD_LOCK is set already; the engine reads
    // it once, before its first attachment in the process. Returns the folder.
    static QString ensureLockFolder();

    // After a failure that shows the attachment is gone (DbError::isConnectionLost): the dead attachment
    // and the transactions' handles are let go, so that the next transaction attaches again.
    void forgetLostAttachment();
    // Called once the connection attached again after a lost attachment.
    void setReconnectedHandler(std::function<void()> handler) { m_reconnected = std::move(handler); }

    // The engine's attachment, for the parts of the layer that talk to the
    // engine directly (script runner, services). Null when closed.
    Firebird::IAttachment *attachment() const { return m_attachment; }
    // Throws DbError when the connection is closed.
    Firebird::IAttachment *requireAttachment() const;

    const std::vector<Transaction *> &transactions() const { return m_transactions; }

    // An open connection belongs to the thread that opened it: with the checks on (the tests turn
    // them on), a transaction or statement used from any other thread stops the program with a
    // message on standard error, so that a worker thread reaching into the database cannot pass
    // unnoticed. Off unless the environment has KALVORA_DB_THREAD_CHECKS=1.
    static void setThreadChecks(bool on);
    static bool threadChecks();
    // Stops the program when the checks are on and the calling thread is not the opening one.
    void requireOwnThread(const char *operation) const;

private:
    friend class Transaction;
    void addTransaction(Transaction *t);
    void removeTransaction(Transaction *t);
    // Ends every transaction of the connection (rolled back, never committed) before it detaches.
    void endTransactions();
    std::vector<unsigned char> buildDpb(bool forCreate) const;
    // Attaches to the named database, or creates it first.
    void attach(bool create);
    void applyContextValue(const QString &name, const QString &value);

    QString m_databaseName;
    QString m_userName;
    QString m_password;
    QString m_roleName;
    QString m_charset = QStringLiteral("WIN1250");
    int m_dialect = 3;
    int m_pageSize = 4096;
    int m_connectTimeout = defaultConnectTimeoutSeconds;
    Firebird::IAttachment *m_attachment = nullptr;
    bool m_lost = false;
    std::function<void()> m_reconnected;
    std::thread::id m_thread;
    std::vector<Transaction *> m_transactions;
    std::vector<std::pair<QString, QString>> m_contextValues;
};

} // namespace kalvora::db
