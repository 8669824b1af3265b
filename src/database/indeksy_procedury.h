// The procedures whose bodies read through the program's own indexes (indeksy.h): a database made by
// the delivered scripts has older bodies that sort or scan, so the index run replaces them, keeping
// their parameters, their results and their behaviour for several desks.
#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

namespace kalvora::db
{
class Connection;
}

namespace kalvora::database
{

// The statement that finds SP_RECEPTA's candidates in one pool (its parameter :PULA), in the order
// the numbers are drawn: through the index on freeNumberKey, skipping the numbers already on paper
// under another pool that covers the same range.
QString freeNumbersOfPool();

struct NeededProcedure {
    QString name;
    QString source;       // what follows AS, as RDB$PROCEDURE_SOURCE keeps it
    QByteArray statement; // ALTER PROCEDURE ...
};
std::vector<NeededProcedure> neededProcedures();

// Alters each procedure whose stored body differs from its needed one, in a transaction of its own.
// Throws DbError.
void updateNeededProcedures(db::Connection &connection);

} // namespace kalvora::database
