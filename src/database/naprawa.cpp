// The repair of a database after a kill during a commit of new tables; see naprawa.h.
//
// The engine writes a new table's pages (and their entries in RDB$PAGES) in its own system
// transaction while it commits the table. Killed in between, the table's RDB$RELATIONS row goes with
// the dead transaction but the pages stay, and the next CREATE TABLE, which is given the same number,
// finds an index root there and fails with "cannot create index ...". A table that takes the number
// and is dropped again frees them properly.
#include "database/naprawa.h"

#include "platform/db/connection.h"
#include "platform/db/script_runner.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QStringList>
#include <set>

namespace kalvora::database
{

namespace
{

std::set<int> orphanedNumbers(db::Transaction &transaction)
{
    db::Statement query(transaction, QStringLiteral("SELECT DISTINCT p.RDB$RELATION_ID FROM RDB$PAGES p "
                                                    "WHERE NOT EXISTS (SELECT 1 FROM RDB$RELATIONS r "
                                                    "WHERE r.RDB$RELATION_ID = p.RDB$RELATION_ID)"));
    query.open();
    std::set<int> numbers;
    while (query.fetch())
        numbers.insert(query.field(0).toVariant().toInt());
    query.close();
    return numbers;
}

int numberOf(db::Transaction &transaction, const QString &table)
{
    db::Statement query(
        transaction,
        QStringLiteral("SELECT RDB$RELATION_ID FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :T"));
    query.param(QStringLiteral("T")).setString(table);
    query.open();
    const int number = query.fetch() ? query.field(0).toVariant().toInt() : -1;
    query.close();
    return number;
}

void runAlone(db::Transaction &transaction, const QString &statement)
{
    transaction.start();
    db::ScriptRunner::executeStatement(transaction, statement.toLatin1());
    transaction.commit();
}

} // namespace

int releaseOrphanedTablePages(db::Connection &connection)
{
    db::Transaction transaction(connection);
    transaction.start();
    const std::set<int> orphaned = orphanedNumbers(transaction);
    transaction.commit();
    if (orphaned.empty())
        return 0;

    // New tables are numbered upwards from the greatest number given so far; stop once one of ours has
    // gone past the last orphaned number (numbers below every table's never come back).
    QStringList made;
    std::size_t freed = 0;
    for (std::size_t i = 0; i < orphaned.size() + 8; ++i) {
        const QString name = QStringLiteral("TMP_NAPRAWA_%1").arg(i + 1);
        runAlone(transaction, QStringLiteral("CREATE TABLE %1 (A INTEGER)").arg(name));
        made << name;
        transaction.start();
        const int number = numberOf(transaction, name);
        transaction.commit();
        if (orphaned.count(number))
            ++freed;
        if (number >= *orphaned.rbegin())
            break;
    }
    for (const QString &name : made)
        runAlone(transaction, QStringLiteral("DROP TABLE %1").arg(name));
    return int(freed);
}

void sweepSchemaTables(db::Connection &connection)
{
    db::Transaction transaction(connection);
    transaction.start();
    for (const char *table :
         {"RDB$RELATIONS", "RDB$RELATION_FIELDS", "RDB$FIELDS", "RDB$INDICES", "RDB$INDEX_SEGMENTS",
          "RDB$RELATION_CONSTRAINTS", "RDB$REF_CONSTRAINTS", "RDB$CHECK_CONSTRAINTS", "RDB$TRIGGERS",
          "RDB$PROCEDURES", "RDB$PROCEDURE_PARAMETERS", "RDB$DEPENDENCIES", "RDB$GENERATORS", "RDB$FORMATS",
          "RDB$VIEW_RELATIONS", "RDB$USER_PRIVILEGES", "RDB$SECURITY_CLASSES"}) {
        db::Statement count(transaction, QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)));
        count.execute();
    }
    transaction.commit();
}

} // namespace kalvora::database
