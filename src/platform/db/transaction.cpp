/*
 * Runs one engine transaction from start to end and keeps the objects that work inside it in step.
 * A non-null m_handle is what makes the transaction active: start() sets it, and commit, rollback,
 * the destructor and connectionClosing() clear it. Those four tell the members first, while the
 * handle is still set, so that cursors are closed before the engine ends the transaction.
 * commitRetaining() leaves both handle and members alone. The object can be started again after it
 * ends, with the same parameters and members.
 */
#include "platform/db/transaction.h"

#include "platform/db/connection.h"
#include "platform/db/db_error.h"
#include "platform/db/fb_api.h"

#include <algorithm>

using namespace Firebird;

namespace kalvora::db
{

Transaction::Transaction(Connection &connection) : m_connection(&connection)
{
    connection.addTransaction(this);
}

Transaction::~Transaction()
{
    // The members hear transactionEnding() while the handle is still set. The rollback goes
    // through quietly() because nothing may be thrown from a destructor.
    if (m_handle) {
        endMembers();
        ITransaction *handle = m_handle;
        m_handle = nullptr;
        detail::quietly([&](ThrowStatusWrapper *s) { handle->rollback(s); });
    }
    // Runs for an inactive transaction too, since members hold a pointer to this object whether or
    // not it was started.
    forEachMember([](TransactionMember *m) { m->transactionGone(); });
    if (m_connection)
        m_connection->removeTransaction(this);
}

Connection &Transaction::connection() const
{
    if (!m_connection)
        throw DbError(QStringLiteral("the transaction's connection no longer exists"));
    return *m_connection;
}

// Turns the textual items into the engine's parameter buffer, in list order. Case and surrounding
// spaces don't matter and blank items are skipped. The bytes are copied into the vector because
// the builder that owns them is disposed when the lambda returns.
std::vector<unsigned char> Transaction::buildTpb() const
{
    return detail::guarded([&](ThrowStatusWrapper *s) {
        IXpbBuilder *tpb = detail::util()->getXpbBuilder(s, IXpbBuilder::TPB, nullptr, 0);
        struct Dispose {
            IXpbBuilder *b;
            ~Dispose() { b->dispose(); }
        } dispose{tpb};
        for (const QString &raw : m_params) {
            const QString item = raw.trimmed().toLower();
            if (item.isEmpty())
                continue;
            static const std::pair<const char *, unsigned char> tags[] = {
                {"concurrency", isc_tpb_concurrency},
                {"consistency", isc_tpb_consistency},
                {"read_committed", isc_tpb_read_committed},
                {"rec_version", isc_tpb_rec_version},
                {"no_rec_version", isc_tpb_no_rec_version},
                {"wait", isc_tpb_wait},
                {"nowait", isc_tpb_nowait},
                {"read", isc_tpb_read},
                {"write", isc_tpb_write},
            };
            bool known = false;
            for (const auto &[name, tag] : tags) {
                if (item == QLatin1String(name)) {
                    tpb->insertTag(s, tag);
                    known = true;
                }
            }
            if (!known && item.startsWith(QLatin1String("lock_timeout="))) {
                bool ok = false;
                // 13 is the length of "lock_timeout=", so "lock_timeout=10" leaves "10" and
                // inserts 10. When the rest is not a whole number, known stays false and the item
                // is refused below.
                const int seconds = item.mid(13).toInt(&ok);
                if (ok) {
                    tpb->insertInt(s, isc_tpb_lock_timeout, seconds);
                    known = true;
                }
            }
            if (!known)
                throw DbError(QStringLiteral("unknown transaction parameter: %1").arg(raw));
        }
        const unsigned char *buffer = tpb->getBuffer(s);
        return std::vector<unsigned char>(buffer, buffer + tpb->getBufferLength(s));
    });
}

void Transaction::start()
{
    if (m_handle)
        throw DbError(QStringLiteral("the transaction is active already"));
    if (!m_connection)
        throw DbError(QStringLiteral("the transaction has no connection"));
    // Built before the connection is opened, so an unknown item throws without touching the
    // server. An empty list sends no buffer at all, which leaves the engine's defaults in force.
    const std::vector<unsigned char> tpb = m_params.isEmpty() ? std::vector<unsigned char>() : buildTpb();
    m_connection->open();
    m_connection->requireOwnThread("a transaction starts");
    const auto startOn = [&](IAttachment *attachment) {
        return detail::guarded([&](ThrowStatusWrapper *s) {
            return attachment->startTransaction(s, unsigned(tpb.size()), tpb.empty() ? nullptr : tpb.data());
        });
    };
    try {
        // The handle is assigned only when the engine has started the transaction; a throw leaves
        // the object inactive.
        m_handle = startOn(m_connection->requireAttachment());
    } catch (const DbError &e) {
        if (!e.isConnectionLost())
            throw;
        // The server came back, or the connection broke while idle: a new attachment, once.
        m_connection->forgetLostAttachment();
        m_connection->open();
        // Outside the try block, so a second failure goes straight to the caller and there is no
        // endless reconnecting.
        m_handle = startOn(m_connection->requireAttachment());
    }
}

void Transaction::commit()
{
    ITransaction *handle = requireHandle();
    if (m_connection)
        m_connection->requireOwnThread("a commit");
    endMembers();
    // If this throws, m_handle stays set: the transaction still counts as active and the caller
    // can roll it back. Its members have already been closed by then.
    detail::guarded([&](ThrowStatusWrapper *s) { handle->commit(s); });
    m_handle = nullptr;
}

void Transaction::rollback()
{
    ITransaction *handle = requireHandle();
    if (m_connection)
        m_connection->requireOwnThread("a rollback");
    endMembers();
    try {
        detail::guarded([&](ThrowStatusWrapper *s) { handle->rollback(s); });
    } catch (const DbError &e) {
        // The engine ends the transaction even when rollback reports a
        // failure (a lost server): the handle is of no further use.
        handle->release();
        m_handle = nullptr;
        if (e.isConnectionLost() && m_connection)
            m_connection->forgetLostAttachment();
        throw;
    } catch (...) {
        handle->release();
        m_handle = nullptr;
        throw;
    }
    m_handle = nullptr;
}

void Transaction::commitRetaining()
{
    ITransaction *handle = requireHandle();
    if (m_connection)
        m_connection->requireOwnThread("a commit");
    detail::guarded([&](ThrowStatusWrapper *s) { handle->commitRetaining(s); });
}

ITransaction *Transaction::requireHandle() const
{
    if (!m_handle)
        throw DbError(QStringLiteral("the transaction is not active"));
    return m_handle;
}

void Transaction::addMember(TransactionMember *member)
{
    // Adding the same member twice has no effect, so each is notified once per walk.
    if (std::find(m_members.begin(), m_members.end(), member) == m_members.end())
        m_members.push_back(member);
}

void Transaction::removeMember(TransactionMember *member)
{
    m_members.erase(std::remove(m_members.begin(), m_members.end(), member), m_members.end());
}

void Transaction::endMembers()
{
    forEachMember([](TransactionMember *m) { m->transactionEnding(); });
}

void Transaction::forEachMember(const std::function<void(TransactionMember *)> &f)
{
    // A member may drop or destroy others while we walk (a data set frees its
    // statement, a master closes its details).
    const std::vector<TransactionMember *> members = m_members;
    // Walks the copy but asks the live list before each call. With members A and B, if A's
    // callback removes B, B is still in the copy but is skipped, so a destroyed member that took
    // itself off the list is not called. One added during the walk is not visited.
    for (TransactionMember *m : members) {
        if (std::find(m_members.begin(), m_members.end(), m) != m_members.end())
            f(m);
    }
}

void Transaction::connectionClosing()
{
    if (m_handle) {
        endMembers();
        ITransaction *handle = m_handle;
        // Cleared before the rollback, whose failure is swallowed, so the object is inactive
        // whatever the engine answers.
        m_handle = nullptr;
        detail::quietly([&](ThrowStatusWrapper *s) { handle->rollback(s); });
    }
    // Prepared statements belong to the attachment that is going away.
    forEachMember([](TransactionMember *m) { m->connectionClosing(); });
}

} // namespace kalvora::db
