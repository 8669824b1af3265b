// A transaction on the program's connection. A connection carries several at
// once; ending one (commit or rollback) first closes every statement and data
// set opened in it.
#pragma once

#include <QStringList>
#include <functional>
#include <vector>

namespace Firebird
{
class ITransaction;
}

namespace kalvora::db
{

class Connection;

// Statements and data sets register with their transaction so that its end
// closes them.
class TransactionMember
{
public:
    virtual ~TransactionMember() = default;
    // The transaction is about to end: close cursors, drop pending edits.
    virtual void transactionEnding() = 0;
    // The connection closes: release every engine handle (prepared
    // statements belong to the attachment).
    virtual void connectionClosing() = 0;
    // The transaction object itself goes away: release every engine handle
    // and forget the transaction.
    virtual void transactionGone() = 0;
};

class Transaction
{
public:
    explicit Transaction(Connection &connection);
    // An active transaction is rolled back quietly: committing is the owning
    // window's decision, and a destructor never throws.
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    // Throws DbError when the connection object is gone.
    Connection &connection() const;

    // Without parameters the engine's defaults hold (concurrency, wait, read
    // write). Items: "concurrency", "consistency", "read_committed",
    // "rec_version", "no_rec_version", "wait", "nowait", "read", "write",
    // "lock_timeout=<seconds>". An unknown item throws DbError on start().
    void setParams(const QStringList &items) { m_params = items; }
    const QStringList &params() const { return m_params; }

    // Opens the connection first when it is closed.
    void start();
    void commit();
    void rollback();
    // Commits the work but keeps the transaction (and its cursors) going.
    void commitRetaining();
    bool isActive() const { return m_handle != nullptr; }

    // The engine's handle; throws DbError when the transaction is not active.
    Firebird::ITransaction *requireHandle() const;
    Firebird::ITransaction *handle() const { return m_handle; }

    void addMember(TransactionMember *member);
    void removeMember(TransactionMember *member);

private:
    friend class Connection;
    void endMembers();
    void forEachMember(const std::function<void(TransactionMember *)> &f);
    void connectionClosing();
    std::vector<unsigned char> buildTpb() const;

    Connection *m_connection;
    QStringList m_params;
    Firebird::ITransaction *m_handle = nullptr;
    std::vector<TransactionMember *> m_members;
};

} // namespace kalvora::db
