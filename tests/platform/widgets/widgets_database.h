// A fresh Firebird database in a temporary folder with the two small tables the widget tests bind
// to: a list of rows with flag, date and text columns, and a dictionary for the lookup combo.
#pragma once

#include "platform/db/dataset.h"
#include "platform/db/transaction.h"
#include "support/temp_database.h"

#include <memory>

namespace kalvora::widgets::test
{

class WidgetsDatabase
{
public:
    // rows rows in POZYCJA: ID 1..rows, NAZWA "N<id>", DRUK 1 on even ids, ZNAK 'T' on ids divisible
    // by 3, DATA 2021-01-01 plus id days, KASA_ID 1 + id % 3, REFUNDACJA '100%',
    // KWOTA NUMERIC(9,2) 1.5 * id.
    explicit WidgetsDatabase(int rows);

    db::Connection &connection() { return database_.connection(); }
    db::Transaction &transaction() { return *transaction_; }

    // POZYCJA in ID order, posting through plain update/insert statements.
    std::unique_ptr<db::DataSet> openRows();
    // SL_KASA (ID_KASA 1..3, KOD "K1".., NAZWA "Kasa 1"..).
    std::unique_ptr<db::DataSet> openDictionary();

    // A value as the data sets' transaction sees it.
    QVariant stored(int id, const QString &column);

private:
    kalvora::test::TempDatabase database_;
    std::unique_ptr<db::Transaction> transaction_;
};

} // namespace kalvora::widgets::test
