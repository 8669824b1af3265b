// The indexes every database needs; see indeksy.h.
#include "database/indeksy.h"

#include "database/indeksy_procedury.h"

#include "platform/db/connection.h"
#include "platform/db/script_runner.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QStringList>
#include <map>

namespace kalvora::database
{

namespace
{

// An entry fills either columns or expression. A non-empty expression decides both how present()
// looks for the index and which form statementFor() writes.
struct NeededIndex {
    const char *name;
    const char *table;
    QStringList columns;
    // An index on an expression instead of columns; it stands in for itself only, found by its name.
    QString expression;
};

// createMissingIndexes and neededIndexStatements both walk this table, so a new index needs only a
// new entry. Names are in capitals because they are compared with the system tables exactly as
// written. The expressions are built with an empty alias, as CREATE INDEX knows only the table's
// bare columns.
const NeededIndex neededIndexes[] = {
    {"IDX_WIZYTA_PACJENT_ID", "WIZYTA_PACJENT", {QStringLiteral("ID_PACJENT")}, {}},
    {"IDX_WIZYTA_PACJENT_WIZYTA", "WIZYTA_PACJENT", {QStringLiteral("WIZYTA_ID")}, {}},
    {"IDX_WIZYTA_SKIEROWANIE_WIZYTA", "WIZYTA_SKIEROWANIE", {QStringLiteral("ID_WIZYTA")}, {}},
    {"IDX_PACJENT_NAZWISKO_IMIE", "PACJENT", {QStringLiteral("NAZWISKO"), QStringLiteral("IMIE")}, {}},
    {"IDX_PACJENT_NAZWISKO_IMIE_PL", "PACJENT", {}, polishNameOrder(QString())},
    {"IDX_LEKI_NAZWA_PL", "LEKI", {}, polishDrugOrder()},
    {"IDX_RECEPTA_WOLNA", "RECEPTA", {}, freeNumberKey(QString())},
};

// The columns of every active ascending index on the table, by index.
std::vector<QStringList> ascendingIndexes(db::Transaction &transaction, const QString &table)
{
    // A NULL in either flag counts as active and ascending. Sorting by the field position puts
    // each index's columns in key order, which servedBy relies on.
    db::Statement query(transaction,
                        QStringLiteral("SELECT i.RDB$INDEX_NAME, s.RDB$FIELD_NAME FROM RDB$INDICES i "
                                       "JOIN RDB$INDEX_SEGMENTS s ON s.RDB$INDEX_NAME = i.RDB$INDEX_NAME "
                                       "WHERE i.RDB$RELATION_NAME = :TABELA "
                                       "AND COALESCE(i.RDB$INDEX_INACTIVE, 0) = 0 "
                                       "AND COALESCE(i.RDB$INDEX_TYPE, 0) = 0 "
                                       "ORDER BY i.RDB$INDEX_NAME, s.RDB$FIELD_POSITION"));
    query.param(QStringLiteral("TABELA")).setString(table);
    query.open();
    std::map<QString, QStringList> columns;
    // System names may come padded with spaces, so they are trimmed before they are compared with
    // the names in the table above.
    while (query.fetch())
        columns[query.field(0).toVariant().toString().trimmed()]
            << query.field(1).toVariant().toString().trimmed();
    query.close();
    std::vector<QStringList> result;
    for (auto &[name, list] : columns)
        result.push_back(std::move(list));
    return result;
}

// Only the leading columns count, and in order. For NAZWISKO, IMIE an index on NAZWISKO, IMIE and
// a third column serves; one on NAZWISKO alone, or on IMIE, NAZWISKO, does not.
bool servedBy(const std::vector<QStringList> &existing, const QStringList &columns)
{
    for (const QStringList &index : existing)
        if (index.mid(0, columns.size()) == columns)
            return true;
    return false;
}

// Inactive indexes are counted as well, since their name is taken and CREATE INDEX would fail on
// it.
bool indexNamed(db::Transaction &transaction, const char *name)
{
    db::Statement query(transaction,
                        QStringLiteral("SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = :NAZWA"));
    query.param(QStringLiteral("NAZWA")).setString(QString::fromLatin1(name));
    query.open();
    const bool found = query.fetch() && query.field(0).toInt() > 0;
    query.close();
    return found;
}

bool present(db::Transaction &transaction, const NeededIndex &index)
{
    if (!index.expression.isEmpty())
        return indexNamed(transaction, index.name);
    return servedBy(ascendingIndexes(transaction, QString::fromLatin1(index.table)), index.columns);
}

// For example, CREATE INDEX IDX_PACJENT_NAZWISKO_IMIE ON PACJENT (NAZWISKO, IMIE).
QString statementFor(const NeededIndex &index)
{
    if (!index.expression.isEmpty())
        return QStringLiteral("CREATE INDEX %1 ON %2 COMPUTED BY (%3)")
            .arg(QLatin1String(index.name), QLatin1String(index.table), index.expression);
    return QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
        .arg(QLatin1String(index.name), QLatin1String(index.table), index.columns.join(QStringLiteral(", ")));
}

QString column(const QString &alias, const char *name)
{
    return alias.isEmpty() ? QString::fromLatin1(name) : alias + QLatin1Char('.') + QLatin1String(name);
}

} // namespace

// A query has to sort by this same expression for the engine to use the index, so take the text
// from here and do not retype it. The index is found by its name alone: if the expression changes,
// databases that already have it keep the old keys unless the index gets a new name.
QString polishNameOrder(const QString &alias)
{
    return QStringLiteral(
               "CAST(%1 || ASCII_CHAR(1) || %2 AS VARCHAR(255) CHARACTER SET WIN1250) COLLATE PXW_PLK")
        .arg(column(alias, "NAZWISKO"), column(alias, "IMIE"));
}

QString polishDrugOrder()
{
    return QStringLiteral("CAST(NAZWA AS VARCHAR(255) CHARACTER SET WIN1250) COLLATE PXW_PLK");
}

// A free number with key 7 in pool 3 gives 3 * 4294967296 + 7 = 12884901895. A NULL flag counts as
// 'N'. Once either flag is 'T' the key becomes NULL, and the number drops out of the range that
// freeNumbersOfPool searches.
QString freeNumberKey(const QString &alias)
{
    return QStringLiteral("IIF(COALESCE(%1, 'N') <> 'T' AND COALESCE(%2, 'N') <> 'T', "
                          "%3 * 4294967296 + %4, NULL)")
        .arg(column(alias, "WYSTAWIONA"), column(alias, "ZABLOKOWANA"), column(alias, "RECEPTY_PULA_ID"),
             column(alias, "ID_RECEPTA"));
}

// The name must be written as the system table stores it, in capitals for ordinary names. Views
// are listed there too and count as found.
bool tableExists(db::Transaction &transaction, const QString &table)
{
    db::Statement query(
        transaction, QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :TABELA"));
    query.param(QStringLiteral("TABELA")).setString(table);
    query.open();
    const bool found = query.fetch() && query.field(0).toInt() > 0;
    query.close();
    return found;
}

// Gives the statements for the whole table without asking a database, so the caller has to allow
// for missing tables and for indexes that already exist.
std::vector<IndexStatement> neededIndexStatements()
{
    std::vector<IndexStatement> statements;
    for (const NeededIndex &index : neededIndexes)
        statements.push_back({QString::fromLatin1(index.table), statementFor(index)});
    return statements;
}

// Can be run again at any time: what is present is skipped. All missing indexes are committed
// together.
void createMissingIndexes(db::Connection &connection)
{
    db::Transaction transaction(connection);
    transaction.start();
    for (const NeededIndex &index : neededIndexes) {
        const QString table = QString::fromLatin1(index.table);
        // A table an older schema does not have yet gets its index in the run that makes it.
        if (!tableExists(transaction, table) || present(transaction, index))
            continue;
        // The statements hold only ASCII characters, so the conversion loses nothing.
        db::ScriptRunner::executeStatement(transaction, statementFor(index).toLatin1());
    }
    // The commit has to come first: Firebird finishes building an index at commit, and the
    // procedures are altered in a separate transaction and read through these indexes.
    transaction.commit();
    updateNeededProcedures(connection);
}

} // namespace kalvora::database
