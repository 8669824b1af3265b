/*
 * Asks the engine about its own work on a connection: planOf prepares a statement without
 * executing it and returns the plan's text, while recordsRead takes the engine's read counters
 * before and after a piece of work and returns the difference.
 */
#include "database/support/plan.h"

#include "database/support/sql.h"
#include "platform/text/win1250.h"

#include <QRegularExpression>
#include <firebird/Interface.h>

using namespace Firebird;

namespace kalvora::testdb
{

QString planOf(db::Connection &connection, const QString &sql)
{
    // The engine takes positional markers.
    static const QRegularExpression named(QStringLiteral(":[A-Z_a-z][A-Z_a-z0-9]*"));
    const QByteArray text = text::toWin1250(QString(sql).replace(named, QStringLiteral("?")));
    ThrowStatusWrapper status(fb_get_master_interface()->getStatus());
    IAttachment *attachment = connection.requireAttachment();
    ITransaction *transaction = attachment->startTransaction(&status, 0, nullptr);
    // Length 0 means the text ends at its null byte, and 3 is the SQL dialect.
    IStatement *statement = attachment->prepare(&status, transaction, 0, text.constData(), 3, 0);
    const QString plan = QString::fromLatin1(statement->getPlan(&status, false)).trimmed();
    statement->free(&status);
    transaction->commit(&status);
    status.dispose();
    return plan;
}

qint64 recordsRead(db::Connection &connection, const QString &table, const std::function<void()> &work)
{
    // MON$ tables keep one snapshot per transaction; each reading takes a new one.
    const QString reads =
        QStringLiteral("SELECT COALESCE(SUM(r.MON$RECORD_IDX_READS + r.MON$RECORD_SEQ_READS), 0) "
                       "FROM MON$TABLE_STATS t JOIN MON$RECORD_STATS r "
                       "ON r.MON$STAT_ID = t.MON$RECORD_STAT_ID "
                       "JOIN MON$ATTACHMENTS a ON a.MON$STAT_ID = t.MON$STAT_ID "
                       "WHERE a.MON$ATTACHMENT_ID = CURRENT_CONNECTION "
                       "AND t.MON$TABLE_NAME = '%1'")
            .arg(table);
    // The counters are cumulative for this connection, so 120 before and 123 after means 3 records
    // read; `work` has to use this same connection to be counted.
    const qint64 before = scalar(connection, reads).toLongLong();
    work();
    return scalar(connection, reads).toLongLong() - before;
}

} // namespace kalvora::testdb
