// Small routines for tests that look into a database; see sql.h.
#include "database/support/sql.h"

#include "platform/db/script_runner.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/text/win1250.h"

namespace kalvora::testdb
{

// Fetches the whole result through allRows() and keeps one value, so it suits queries that return
// few rows.
QVariant scalar(db::Connection &connection, const QString &sql)
{
    const auto rows = allRows(connection, sql);
    return rows.empty() || rows.front().empty() ? QVariant() : rows.front().front();
}

std::vector<std::vector<QVariant>> allRows(db::Connection &connection, const QString &sql)
{
    std::vector<std::vector<QVariant>> result;
    db::Transaction t(connection);
    t.start();
    {
        // The inner block destroys the statement before its transaction is committed.
        db::Statement q(t, sql);
        q.open();
        while (q.fetch()) {
            std::vector<QVariant> row;
            for (int i = 0; i < q.fieldCount(); ++i)
                row.push_back(q.field(i).toVariant());
            result.push_back(std::move(row));
        }
        q.close();
    }
    t.commit();
    return result;
}

// The runner is given bytes in WIN1250, the character set of the test connections, so Polish
// letters in the SQL arrive intact. The commit makes the change visible to later transactions.
void exec(db::Connection &connection, const QString &sql)
{
    db::Transaction t(connection);
    t.start();
    db::ScriptRunner::executeStatement(t, text::toWin1250(sql));
    t.commit();
}

} // namespace kalvora::testdb
