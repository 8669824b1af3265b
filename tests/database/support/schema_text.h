// The schema of a database as readable text, one line per fact (tables and their columns, views and
// their columns in order, procedures and their parameters, triggers, indexes, generators, exceptions),
// so that two schemas can be compared line by line and a difference read by a person.
#pragma once

#include <QString>
#include <QStringList>

namespace kalvora::db
{
class Connection;
}

namespace kalvora::testdb
{

QStringList describeSchema(db::Connection &connection);

// The schema a database upgraded to the current version must have, as kept beside the tests; empty when it
// cannot be read.
QStringList expectedSchema();

// Lines of `expected` missing from `actual` ("- ") and lines of `actual` not expected ("+ "), empty when
// they are the same.
QString schemaDifference(const QStringList &expected, const QStringList &actual);

} // namespace kalvora::testdb
