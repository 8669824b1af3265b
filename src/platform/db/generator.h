// Reading and drawing values of a database generator (sequence), the source of
// every record key.
#pragma once

#include <QString>

namespace kalvora::db
{

class Transaction;

// The next value: GEN_ID(generator, step) in the transaction. The name must
// be a plain identifier (letters, digits, '_', '$'); another throws DbError.
qint64 nextGeneratorValue(Transaction &transaction, const QString &generator, int step = 1);
// The current value, GEN_ID(generator, 0).
qint64 currentGeneratorValue(Transaction &transaction, const QString &generator);

} // namespace kalvora::db
