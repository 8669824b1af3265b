/*
 * Builds the test tables with their rows and opens data sets on them. The constructor creates both
 * tables, fills POZYCJA, starts one transaction and adds the dictionary rows. openRows,
 * openDictionary and stored work in that transaction, so a value posted through a data set can be
 * read back before any commit.
 */
#include "widgets_database.h"

#include "platform/db/statement.h"

#include <gtest/gtest.h>

namespace kalvora::widgets::test
{

WidgetsDatabase::WidgetsDatabase(int rows)
{
    database_.exec(
        QStringLiteral("CREATE TABLE POZYCJA (ID INTEGER NOT NULL PRIMARY KEY, NAZWA VARCHAR(30), "
                       "DRUK SMALLINT, ZNAK CHAR(1), DATA DATE, INFO VARCHAR(255), KASA_ID INTEGER, "
                       "REFUNDACJA VARCHAR(10), KWOTA NUMERIC(9,2))"));
    database_.exec(
        QStringLiteral("CREATE TABLE SL_KASA (ID_KASA INTEGER NOT NULL PRIMARY KEY, KOD VARCHAR(5), "
                       "NAZWA VARCHAR(30))"));
    // The loop runs in the server, with %1 replaced by the row count; the percent sign in '100%'
    // has no digit after it, so arg leaves it alone. For I = 6 the row is N6, DRUK 1, ZNAK T, DATA
    // 2021-01-07, KASA_ID 1 and KWOTA 9.00. A count of 0 inserts nothing.
    database_.exec(
        QStringLiteral(
            "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN "
            "WHILE (I <= %1) DO BEGIN "
            "INSERT INTO POZYCJA (ID, NAZWA, DRUK, ZNAK, DATA, INFO, KASA_ID, REFUNDACJA, KWOTA) VALUES (:I, "
            "'N' || "
            ":I, "
            "IIF(MOD(:I, 2) = 0, 1, 0), IIF(MOD(:I, 3) = 0, 'T', 'N'), DATEADD(:I DAY TO DATE '2021-01-01'), "
            "NULL, 1 + MOD(:I, 3), '100%', :I * 1.5); I = I + 1; END END")
            .arg(rows));
    transaction_ = std::make_unique<db::Transaction>(database_.connection());
    database_.exec(QStringLiteral("INSERT INTO SL_KASA VALUES (1, 'K1', 'Kasa 1')"));
    database_.exec(QStringLiteral("INSERT INTO SL_KASA VALUES (2, 'K2', 'Kasa 2')"));
    database_.exec(QStringLiteral("INSERT INTO SL_KASA VALUES (3, 'K3', 'Kasa 3')"));
}

// The data set works in this object's transaction, so release it before the WidgetsDatabase goes.
std::unique_ptr<db::DataSet> WidgetsDatabase::openRows()
{
    auto ds = std::make_unique<db::DataSet>(*transaction_);
    ds->setSelectSql(QStringLiteral(
        "SELECT ID, NAZWA, DRUK, ZNAK, DATA, INFO, KASA_ID, REFUNDACJA, KWOTA FROM POZYCJA ORDER BY ID"));
    // Neither this statement nor the insert names KWOTA, so edits to that column are not stored.
    ds->setModifySql(
        QStringLiteral("UPDATE POZYCJA SET NAZWA = :NAZWA, DRUK = :DRUK, ZNAK = :ZNAK, "
                       "DATA = :DATA, INFO = :INFO, KASA_ID = :KASA_ID, REFUNDACJA = :REFUNDACJA "
                       "WHERE ID = :OLD_ID"));
    ds->setInsertSql(QStringLiteral("INSERT INTO POZYCJA (ID, NAZWA, DRUK, ZNAK, DATA, INFO, KASA_ID, "
                                    "REFUNDACJA) VALUES (:ID, :NAZWA, :DRUK, :ZNAK, :DATA, :INFO, :KASA_ID, "
                                    ":REFUNDACJA)"));
    ds->open();
    return ds;
}

std::unique_ptr<db::DataSet> WidgetsDatabase::openDictionary()
{
    auto ds = std::make_unique<db::DataSet>(*transaction_);
    ds->setSelectSql(QStringLiteral("SELECT ID_KASA, KOD, NAZWA FROM SL_KASA ORDER BY KOD"));
    ds->open();
    return ds;
}

QVariant WidgetsDatabase::stored(int id, const QString &column)
{
    // In the data sets' own transaction: what they posted is not committed yet.
    db::Statement st(*transaction_, QStringLiteral("SELECT %1 FROM POZYCJA WHERE ID = :ID").arg(column));
    st.param(QStringLiteral("ID")).setInt(id);
    st.execute();
    // A missing row gives an invalid QVariant, which is how a test recognises a deleted row.
    return st.hasRow() ? st.field(0).toVariant() : QVariant();
}

} // namespace kalvora::widgets::test
