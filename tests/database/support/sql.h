// Small routines for tests that look into a database: one value, all rows, a statement, each in a
// transaction of its own that is committed at once.
#pragma once

#include "platform/db/connection.h"

#include <QString>
#include <QVariant>
#include <vector>

namespace kalvora::testdb
{

// The first column of the first row; a null QVariant when there is no row.
QVariant scalar(db::Connection &connection, const QString &sql);

// Every row, each as its columns' values.
std::vector<std::vector<QVariant>> allRows(db::Connection &connection, const QString &sql);

// Executes a statement without parameters, as it stands.
void exec(db::Connection &connection, const QString &sql);

} // namespace kalvora::testdb
