// The values a data set gives for its rows are the same whichever way a row is read: as it is
// fetched during a scan, later from the rows kept, after local inserts and edits move rows about;
// and the row signals reach a receiver connected in the middle of a scan.
#include "platform/db/dataset.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "support/temp_database.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace kalvora::db;
using kalvora::test::TempDatabase;

namespace
{

const char *const selectAll =
    "select id, txt, kod, kwota, dzien, chwila, waga, maly, duzy from t order by id";

class DataSetRowsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db.exec("create table t (id integer not null primary key, txt varchar(300), kod char(5), "
                "kwota numeric(9,2), dzien date, chwila timestamp, waga double precision, maly smallint, "
                "duzy bigint)");
        // Each row leaves a different column null; texts around the one- and two-byte lengths.
        db.exec(
            {"insert into t values (1, '', 'AB', 1.25, '2027-01-02', '2027-01-02 10:15:30', 0.5, 7, "
             "9000000000)",
             "insert into t values (2, null, 'ABCDE', null, '2000-02-29', null, -1.5, null, -1)",
             "insert into t values (3, 'a', null, -0.01, null, '1999-12-31 23:59:59', null, -32768, null)",
             "insert into t values (4, lpad('', 127, 'x'), 'Z', 0, '2027-12-31', "
             "'2027-12-31 00:00:00', 1e10, 32767, 0)",
             "insert into t values (5, lpad('', 128, 'y'), '', 99999.99, '1900-01-01', "
             "'1900-01-01 00:00:01', 0, 0, 1)",
             "insert into t values (6, lpad('', 300, 'ą'), 'ĄĘ', null, null, null, null, null, null)"});
    }

    // Every value of the current row, as text with nulls marked.
    static QStringList currentValues(const DataSet &ds)
    {
        QStringList out;
        for (int c = 0; c < ds.fieldCount(); ++c)
            out << (ds.field(c).isNull() ? QStringLiteral("<null>") : ds.field(c).toString());
        return out;
    }

    static QStringList rowValues(const DataSet &ds, int row)
    {
        QStringList out;
        for (int c = 0; c < ds.fieldCount(); ++c)
            out << (ds.isNull(row, c) ? QStringLiteral("<null>") : ds.text(row, c));
        return out;
    }

    // The same rows read by a bare statement.
    QList<QStringList> statementRows()
    {
        Transaction t(db.connection());
        Statement st(t, selectAll);
        st.open();
        QList<QStringList> rows;
        while (st.fetch()) {
            QStringList row;
            for (int c = 0; c < st.fieldCount(); ++c)
                row << (st.field(c).isNull() ? QStringLiteral("<null>") : st.field(c).toString());
            rows << row;
        }
        return rows;
    }

    TempDatabase db;
};

TEST_F(DataSetRowsTest, GivesTheSameValuesDuringAScanAndFromTheRowsKept)
{
    const QList<QStringList> expected = statementRows();
    ASSERT_EQ(expected.size(), 6);
    Transaction t(db.connection());
    DataSet ds(t);
    ds.setSelectSql(selectAll);
    ds.open();
    QList<QStringList> scanned, byRow;
    for (bool ok = !ds.isEmpty(); ok; ok = ds.next()) {
        scanned << currentValues(ds);
        // The row just fetched, read by its number and as variants, before the next fetch.
        byRow << rowValues(ds, ds.currentRow());
        EXPECT_EQ(ds.value(ds.currentRow(), 1), ds.field(1).toVariant());
    }
    EXPECT_EQ(scanned, expected);
    EXPECT_EQ(byRow, expected);
    ASSERT_TRUE(ds.allFetched());
    QList<QStringList> kept;
    for (int row = 0; row < ds.rowCount(); ++row)
        kept << rowValues(ds, row);
    EXPECT_EQ(kept, expected);
    // Going back over the rows reads them from where they are kept.
    QList<QStringList> backwards;
    for (bool ok = ds.last(); ok; ok = ds.prior())
        backwards.prepend(currentValues(ds));
    EXPECT_EQ(backwards, expected);
}

TEST_F(DataSetRowsTest, TheRowFetchedLastShowsWhatLocalChangesMadeOfIt)
{
    Transaction t(db.connection());
    DataSet ds(t);
    ds.setSelectSql(selectAll);
    ds.setInsertSql("insert into t (id, txt) values (:ID, :TXT)");
    ds.setModifySql("update t set txt = :TXT where id = :OLD_ID");
    ds.setDeleteSql("delete from t where id = :OLD_ID");
    ds.open();
    ASSERT_TRUE(ds.moveTo(1)); // rows 0 and 1 fetched, row 1 the last
    ASSERT_EQ(ds.rowCount(), 2);

    // A row inserted before both moves them down one.
    ASSERT_TRUE(ds.first());
    ds.insert();
    ds.setValue("ID", 10);
    ds.setValue("TXT", QStringLiteral("nowy"));
    ds.post();
    EXPECT_EQ(ds.value(0, 0).toInt(), 10);
    EXPECT_EQ(ds.value(1, 0).toInt(), 1);
    EXPECT_EQ(ds.text(1, 1), QString());
    EXPECT_EQ(ds.value(2, 0).toInt(), 2);
    EXPECT_TRUE(ds.isNull(2, 1));
    ASSERT_TRUE(ds.moveTo(1));
    EXPECT_EQ(ds.field("ID").toInt(), 1);

    // An edit of the row fetched last.
    ASSERT_TRUE(ds.moveTo(3));
    ASSERT_EQ(ds.rowCount(), 4);
    ds.edit();
    ds.setValue("TXT", QStringLiteral("zmieniony"));
    ds.post();
    EXPECT_EQ(ds.field("TXT").toString(), QStringLiteral("zmieniony"));
    EXPECT_EQ(ds.text(3, 1), QStringLiteral("zmieniony"));

    // Removing rows before it, then reading on.
    ASSERT_TRUE(ds.moveTo(0));
    ds.remove();
    ds.remove();
    EXPECT_EQ(ds.field("ID").toInt(), 2);
    EXPECT_EQ(ds.value(1, 1).toString(), QStringLiteral("zmieniony"));
    ASSERT_TRUE(ds.moveTo(2));
    EXPECT_EQ(ds.field("ID").toInt(), 4);
    EXPECT_EQ(ds.value(1, 0).toInt(), 3);
    EXPECT_FALSE(ds.moveTo(5));
    EXPECT_EQ(ds.rowCount(), 5);
    EXPECT_EQ(ds.value(4, 0).toInt(), 6);
}

TEST_F(DataSetRowsTest, ReceiversConnectedDuringAScanGetTheRowSignals)
{
    Transaction t(db.connection());
    DataSet ds(t);
    ds.setSelectSql(selectAll);
    ds.open();
    ASSERT_TRUE(ds.next());
    QSignalSpy fetched(&ds, &DataSet::rowsFetched);
    QList<int> rows;
    QObject receiver;
    QObject::connect(&ds, &DataSet::currentRowChanged, &receiver, [&](int row) { rows << row; });
    ASSERT_TRUE(ds.next());
    ASSERT_TRUE(ds.next());
    ASSERT_EQ(fetched.size(), 2);
    EXPECT_EQ(fetched[0][0].toInt(), 2);
    EXPECT_EQ(fetched[1][1].toInt(), 3);
    EXPECT_EQ(rows, (QList<int>{2, 3}));
}

} // namespace
