// The practice's own counter of e-prescription documents: a database generator, so a number is never
// given twice, also across desks and also when the transaction that drew it is rolled back.
#pragma once

#include <QtGlobal>

namespace kalvora::db
{
class Transaction;
}

namespace kalvora::eprescriptions
{

qint64 nastepny_numer_dokumentu(db::Transaction &t);

} // namespace kalvora::eprescriptions
