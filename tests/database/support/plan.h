// What the engine does with a statement: the plan it chooses, and how many records a piece of work
// reads from a table, for tests that a search or a draw goes through its index.
#pragma once

#include "platform/db/connection.h"

#include <QString>
#include <functional>

namespace kalvora::testdb
{

// The plan of `sql` (named parameters such as :PULA allowed), prepared in a transaction of its own.
QString planOf(db::Connection &connection, const QString &sql);

// The records of `table` read (through indexes and in storage order) on `connection` while `work` ran.
qint64 recordsRead(db::Connection &connection, const QString &table, const std::function<void()> &work);

} // namespace kalvora::testdb
