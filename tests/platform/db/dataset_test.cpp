// Data sets on a real embedded database: lazy fetching, posting through the
// window's statements with :OLD_ values, generator keys, hooks, locate,
// master-detail and the end of their transaction.
#include "platform/db/dataset.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "support/temp_database.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace kalvora::db;
using kalvora::test::TempDatabase;

namespace
{

// Exercises DataSet on the small table p and checks the outcome in the data set's own rows and,
// where something is written, in the database through rows(). A test makes a Transaction and a
// DataSet on it, gives it the SQL texts and opens it; changes then go through edit(), insert() or
// append(), setValue() and post(). Ending the transaction closes the data set, so checks of its
// rows come before the commit. Three fixed rows and the generator gen_p are the shared starting
// point on which the expected ids and counts build.
class DataSetTest : public ::testing::Test
{
protected:
    // NOWAK has nulls in kwota and opis, which the null checks below rely on, and WÓJCIK brings a
    // letter outside ASCII. Setting gen_p to 100 makes 101 the first key drawn.
    void SetUp() override
    {
        db.exec(
            {"create table p (id integer not null primary key, nazwisko varchar(30), kwota numeric(10,2), "
             "opis blob sub_type text)",
             "create generator gen_p", "set generator gen_p to 100",
             "insert into p values (1, 'KOWALSKI', 10.50, 'pierwszy')",
             "insert into p values (2, 'NOWAK', null, null)",
             "insert into p values (3, 'WÓJCIK', 3.25, 'trzeci')"});
    }

    // What the database holds, read in a transaction of its own.
    QStringList rows()
    {
        // Being separate, this transaction does not see what a test has not yet committed. Nulls
        // come out as empty text: a row 7 without kwota and opis reads "7 NOWY" followed by two
        // spaces.
        Transaction t(db.connection());
        Statement st(t, "select id, nazwisko, kwota, opis from p order by id");
        st.open();
        QStringList out;
        while (st.fetch())
            out << QStringLiteral("%1 %2 %3 %4")
                       .arg(st.field(0).toString(), st.field(1).toString(), st.field(2).toString(),
                            st.field(3).toString());
        return out;
    }

    // A parameter is filled from the field of the same name; with the prefix OLD_ it gets the
    // value from before the edit. The update and the delete therefore find their row even when ID
    // itself was changed.
    void useEditStatements(DataSet &ds)
    {
        ds.setSelectSql("select id, nazwisko, kwota, opis from p order by id");
        ds.setInsertSql("insert into p (id, nazwisko, kwota, opis) values (:ID, :NAZWISKO, :KWOTA, :OPIS)");
        ds.setModifySql("update p set id = :ID, nazwisko = :NAZWISKO, kwota = :KWOTA, opis = :OPIS "
                        "where id = :OLD_ID");
        ds.setDeleteSql("delete from p where id = :OLD_ID");
    }

    // As a member of the fixture it outlives the transactions and data sets, which the tests hold
    // as locals on its connection.
    TempDatabase db;
};

TEST_F(DataSetTest, OpensLazilyOnALargeSelect)
{
    db.exec("create table big (id integer, txt varchar(20))");
    // Ids run from 0 to 99999 and the select orders by them, so in this test a row's id equals its
    // row number.
    db.exec("execute block as declare i integer = 0; begin while (i < 100000) do begin "
            "insert into big values (:i, 'wiersz ' || :i); i = i + 1; end end");
    Transaction t(db.connection());
    DataSet ds(t);
    ds.setSelectSql("select id, txt from big order by id");
    QSignalSpy fetched(&ds, &DataSet::rowsFetched);
    ds.open();
    // Opening reads a single row, enough to know that the result is not empty.
    EXPECT_EQ(ds.rowCount(), 1);
    EXPECT_FALSE(ds.allFetched());
    EXPECT_EQ(ds.currentRow(), 0);
    EXPECT_TRUE(ds.bof());
    EXPECT_FALSE(ds.eof());

    ASSERT_TRUE(ds.moveTo(49));
    EXPECT_EQ(ds.rowCount(), 50);
    EXPECT_EQ(ds.field("TXT").toString(), "wiersz 49");
    // One signal came from open() and one from moveTo(), which announces its rows as one block.
    // The arguments are the first and the last new row, here 1 and 49.
    ASSERT_EQ(fetched.size(), 2);
    EXPECT_EQ(fetched[1][0].toInt(), 1);
    EXPECT_EQ(fetched[1][1].toInt(), 49);
    ASSERT_TRUE(ds.prior());
    EXPECT_EQ(ds.field("ID").toInt(), 48);
    // Stepping back uses rows already held, so nothing more is read.
    EXPECT_EQ(ds.rowCount(), 50);

    // The last row number is 99999, so this move fails, but only after reading everything up to
    // the end. A failed move leaves the current row where it was, at 48.
    EXPECT_FALSE(ds.moveTo(100000));
    EXPECT_TRUE(ds.allFetched());
    EXPECT_EQ(ds.rowCount(), 100000);
    EXPECT_EQ(ds.currentRow(), 48);
    EXPECT_EQ(ds.value(54321, 1).toString(), "wiersz 54321");
    ASSERT_TRUE(ds.last());
    EXPECT_EQ(ds.field("ID").toInt(), 99999);
    EXPECT_FALSE(ds.next());
    EXPECT_TRUE(ds.eof());
}

// The engine's own keys of the statements prepared on this attachment with exactly this text.
QList<qint64> preparedAs(Connection &connection, const QString &text)
{
    // Each call takes a new transaction because the engine freezes the monitoring tables at their
    // first read in a transaction; an older one would go on showing the old picture. This query
    // has a different text, so it does not count itself.
    Transaction t(connection);
    // MON$SQL_TEXT is a blob, cast here for the comparison, so the texts looked for must fit in
    // 200 characters.
    Statement st(t,
                 "select MON$STATEMENT_ID from MON$STATEMENTS where MON$ATTACHMENT_ID = CURRENT_CONNECTION "
                 "and cast(MON$SQL_TEXT as varchar(200)) = :T");
    st.param("T").setString(text);
    st.open();
    QList<qint64> ids;
    while (st.fetch())
        ids << st.field(0).toVariant().toLongLong();
    return ids;
}

TEST_F(DataSetTest, KeepsItsPreparedSelectWhileTheTextStaysAndTheLastFewItRan)
{
    const QString all = "select id, nazwisko from p order by nazwisko";
    const QString filtered = "select id, nazwisko from p where nazwisko like :SZUKAJ order by nazwisko";
    Transaction t(db.connection());
    DataSet ds(t);
    ds.setSelectSql(all);
    ds.open();
    // The engine's id serves as the identity of the prepared statement: preparing the same text
    // again would give another id or a longer list.
    const QList<qint64> first = preparedAs(db.connection(), all);
    ASSERT_EQ(first.size(), 1);

    // The same text set again and opened in a new transaction: bound and run, not prepared again.
    ds.setSelectSql(all);
    // The commit closes the data set, yet its prepared statement survives and runs in the next
    // transaction.
    t.commit();
    ds.open();
    EXPECT_EQ(preparedAs(db.connection(), all), first);
    ds.fetchAll();
    EXPECT_EQ(ds.rowCount(), 3);

    // Another shape and back: the first one was kept.
    for (const char *pattern : {"K%", "N%"}) {
        ds.setSelectSql(filtered);
        // The pattern is a parameter, so K% and N% share one text and one prepared statement. Each
        // finds a single name, first KOWALSKI and then NOWAK.
        ds.setParam("SZUKAJ", QString::fromLatin1(pattern));
        ds.open();
        ds.fetchAll();
        EXPECT_EQ(ds.rowCount(), 1) << pattern;
    }
    EXPECT_EQ(ds.field("NAZWISKO").toString(), "NOWAK");
    // The engine is given the text with a positional marker.
    EXPECT_EQ(preparedAs(db.connection(), QString(filtered).replace(":SZUKAJ", "?")).size(), 1);
    ds.setSelectSql(all);
    ds.open();
    // Equal lists mean the same single id as at the start, although another select ran twice in
    // between.
    EXPECT_EQ(preparedAs(db.connection(), all), first);
    ds.fetchAll();
    EXPECT_EQ(ds.rowCount(), 3);
    EXPECT_EQ(ds.field("NAZWISKO").toString(), "KOWALSKI");
}

TEST_F(DataSetTest, AReopeningAnnouncesOneResetWithTheNewRowsAndAFailedOneLeavesItClosed)
{
    Transaction t(db.connection());
    DataSet ds(t);
    ds.setSelectSql("select id, nazwisko from p order by id");
    ds.open();
    QSignalSpy resets(&ds, &DataSet::reset);
    QSignalSpy closed(&ds, &DataSet::closed);
    QSignalSpy opened(&ds, &DataSet::opened);
    // What a listener of the reset finds: whether open, and the first name.
    QStringList seen;
    // Reads the data set while the signal is being sent, so seen records what a listener gets at
    // that moment. A single entry with the new name means one reset, sent when the new rows can
    // already be read. ensureFetched(0) asks for the first row before it is read by number.
    QObject::connect(&ds, &DataSet::reset, [&] {
        ds.ensureFetched(0);
        seen << (ds.isOpen() ? ds.value(0, 1).toString() : QStringLiteral("closed"));
    });

    struct Case {
        const char *sql;
        bool fails;
        QString firstName; // after the reopening
    };
    const Case cases[] = {
        {"select id, nazwisko from p where id > :OD order by id", false, "NOWAK"},
        {"select id, nazwisko from p order by id desc", false, "WÓJCIK"},
        {"select id, nazwisko from brak_takiej order by id", true, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql);
        resets.clear();
        closed.clear();
        opened.clear();
        seen.clear();
        // Setting the text this way leaves the old result open, as checked below; the change takes
        // place in open().
        ds.setSelectSqlForReopen(QString::fromUtf8(c.sql));
        // Only the first text has :OD, where id > 1 makes NOWAK the first row. The second opens
        // normally although a value is set for a parameter it lacks.
        ds.setParam("OD", 1);
        ASSERT_TRUE(ds.isOpen());
        // The missing table makes open() throw. The old result is given up all the same, so the
        // listener hears its one reset with the data set closed, and opened() is not sent.
        if (c.fails) {
            EXPECT_THROW(ds.open(), DbError);
            EXPECT_FALSE(ds.isOpen());
            EXPECT_EQ(seen, QStringList{QStringLiteral("closed")});
            EXPECT_EQ(opened.count(), 0);
        } else {
            ds.open();
            EXPECT_EQ(seen, QStringList{c.firstName});
            EXPECT_EQ(opened.count(), 1);
            EXPECT_EQ(ds.currentRow(), 0);
            EXPECT_EQ(ds.field("NAZWISKO").toString(), c.firstName);
        }
        // One of each per reopening, failed or not: closing the old result and opening the new one
        // are not announced as two resets.
        EXPECT_EQ(resets.count(), 1);
        EXPECT_EQ(closed.count(), 1);
    }
    // Opened from closed, and closed, it announces its reset as before.
    resets.clear();
    ds.setSelectSql("select id, nazwisko from p order by id");
    // The failed case left the data set closed. From there the opening and the closing give one
    // reset each, hence 2.
    ds.open();
    ds.close();
    EXPECT_EQ(resets.count(), 2);
}

TEST_F(DataSetTest, WalksAndReadsTypedFields)
{
    Transaction t(db.connection());
    DataSet ds(t);
    ds.setSelectSql("select id, nazwisko, kwota, opis from p where id >= :od order by id");
    ds.setParam("od", 1);
    ds.open();
    QStringList seen;
    // Field names are found in either case, nazwisko as well as KWOTA. A null reads as empty text,
    // which gives "NOWAK//" for the row with two of them.
    for (ds.first(); !ds.eof(); ds.next())
        seen << ds.field("nazwisko").toString() + "/" + ds.field("KWOTA").toString() + "/" +
                    ds.field("OPIS").toString();
    EXPECT_EQ(seen,
              (QStringList{"KOWALSKI/10.50/pierwszy", "NOWAK//", QString::fromUtf8("WÓJCIK/3.25/trzeci")}));
    EXPECT_EQ(ds.fieldDef(2).type, FieldType::Numeric);
    EXPECT_EQ(ds.fieldDef(1).size, 30);
    // The arguments are row, then column: row 1 is NOWAK and column 2 is kwota.
    EXPECT_TRUE(ds.isNull(1, 2));
    EXPECT_EQ(ds.text(0, 2), "10.50"); // exact scale for display
    EXPECT_EQ(ds.value(2, 1).toString(), QString::fromUtf8("WÓJCIK"));
    EXPECT_THROW(ds.field("BRAK"), DbError);

    ds.setParam("od", 3);
    // Calling open() on an open data set runs the select again with the new value; only id 3
    // passes id >= 3.
    ds.open();
    EXPECT_EQ(ds.rowCount(), 1);
    ds.clearParams();
    ds.setParam(0, 4); // the first parameter, as the query routines set it
    ds.open();
    // No id reaches 4. An empty result has -1 as its current row, and reading a field of it gives
    // null and does not throw, unlike an unknown field name.
    EXPECT_TRUE(ds.isEmpty());
    EXPECT_TRUE(ds.eof());
    EXPECT_EQ(ds.currentRow(), -1);
    EXPECT_TRUE(ds.field("ID").isNull());
}

TEST_F(DataSetTest, PostsThroughTheWindowsStatements)
{
    Transaction t(db.connection());
    DataSet ds(t);
    useEditStatements(ds);
    ds.open();

    // Changing the key itself: the update finds the row by its old key.
    ASSERT_TRUE(ds.locate("ID", 2));
    QSignalSpy changed(&ds, &DataSet::rowChanged);
    QSignalSpy states(&ds, &DataSet::stateChanged);
    ds.edit();
    EXPECT_EQ(ds.state(), DataSet::State::Edit);
    // The update still carries 2 in :OLD_ID, the key as it was read, and so hits the stored row.
    // With the new key 20 in the condition it would find nothing, and lastRowsAffected() would be
    // 0.
    ds.setValue("ID", 20);
    ds.setValue("NAZWISKO", QString::fromUtf8("NOWAK-ŻAK"));
    ds.setValue("KWOTA", 0.1);
    ds.setValue("OPIS", QString::fromUtf8("zmieniony opis ąę"));
    EXPECT_EQ(ds.field("ID").toInt(), 20);
    ds.post();
    EXPECT_EQ(ds.lastRowsAffected(), 1);
    EXPECT_EQ(ds.state(), DataSet::State::Browse);
    EXPECT_EQ(changed.size(), 1);
    // Two changes of state, from Browse to Edit and back. The four setValue() calls send no
    // rowChanged of their own, as the count of one above shows.
    EXPECT_EQ(states.size(), 2);
    EXPECT_EQ(ds.field("NAZWISKO").toString(), QString::fromUtf8("NOWAK-ŻAK"));

    // The new row goes behind the last one of the whole result. Finding id 2 needed only the first
    // two rows, so the third has to be read as well: 3 + 1 rows, with the new one at number 3.
    ds.append();
    EXPECT_EQ(ds.state(), DataSet::State::Insert);
    ds.setValue("ID", 7);
    ds.setValue("NAZWISKO", "NOWY");
    ds.post();
    EXPECT_EQ(ds.rowCount(), 4);
    EXPECT_EQ(ds.currentRow(), 3);
    EXPECT_EQ(ds.field("ID").toInt(), 7);

    ASSERT_TRUE(ds.locate("ID", 1));
    // Rows keep their local places, so the order is now 1, 20, 3, 7, and removing the first makes
    // 20 current.
    ds.remove();
    EXPECT_EQ(ds.rowCount(), 3);
    EXPECT_EQ(ds.field("ID").toInt(), 20); // the next row moves up
    t.commit();
    EXPECT_FALSE(ds.isOpen());

    // Read back by id, so the order differs from the one the data set held. The 0.1 went into
    // numeric(10,2) and comes back as 0.10.
    EXPECT_EQ(rows(), (QStringList{QString::fromUtf8("3 WÓJCIK 3.25 trzeci"), "7 NOWY  ",
                                   QString::fromUtf8("20 NOWAK-ŻAK 0.10 zmieniony opis ąę")}));
}

TEST_F(DataSetTest, FailedPostKeepsTheEditAndWritesNothing)
{
    Transaction t(db.connection());
    DataSet ds(t);
    useEditStatements(ds);
    ds.setModifySql("update p set nazwisko = :NAZWISKO where id = :OLD_IDX");
    ds.open();
    ds.edit();
    ds.setValue("NAZWISKO", "X");
    EXPECT_THROW(ds.post(), DbError); // a misspelt parameter, not a silent null
    // A failed post leaves the record being edited with its values, so it can be corrected and
    // posted again, or cancelled.
    EXPECT_EQ(ds.state(), DataSet::State::Edit);

    // The statement may be replaced in the middle of an edit, and the next post() uses the new
    // one. Key 3 belongs to WÓJCIK, so the primary key rejects it.
    ds.setModifySql("update p set id = :ID where id = :OLD_ID");
    ds.setValue("ID", 3); // duplicate key: the engine refuses
    EXPECT_THROW(ds.post(), DbError);
    EXPECT_EQ(ds.state(), DataSet::State::Edit);
    // Restores both changed fields to what was read: ID from 3 to 1 and NAZWISKO from X to
    // KOWALSKI.
    ds.cancel();
    EXPECT_EQ(ds.field("ID").toInt(), 1);
    EXPECT_EQ(ds.field("NAZWISKO").toString(), "KOWALSKI");
    // The refused statement did not end the transaction; it can still commit, with nothing to
    // write.
    t.commit();
    EXPECT_EQ(rows().first(), "1 KOWALSKI 10.50 pierwszy");
}

TEST_F(DataSetTest, CancelDropsPendingEditsAndNewRows)
{
    Transaction t(db.connection());
    DataSet ds(t);
    useEditStatements(ds);
    ds.open();
    ds.edit();
    ds.setValue("NAZWISKO", "ZMIANA");
    ds.cancel();
    EXPECT_EQ(ds.field("NAZWISKO").toString(), "KOWALSKI");
    const int fetched = ds.rowCount();
    ds.insert();
    ds.setValue("ID", 50);
    // Cancelling an insert removes the new row and goes back to the one that was current before
    // it, so the count and the id are as they were.
    ds.cancel();
    EXPECT_EQ(ds.rowCount(), fetched);
    EXPECT_EQ(ds.field("ID").toInt(), 1);
    EXPECT_THROW(ds.setValue("ID", 1), DbError); // not editing
    t.commit();
    EXPECT_EQ(rows().size(), 3);
}

TEST_F(DataSetTest, DrawsGeneratorKeys)
{
    // The order of the two passes matters, as the keys expected in the second count on from those
    // drawn in the first.
    for (const auto apply : {DataSet::GeneratorApply::OnPost, DataSet::GeneratorApply::OnNewRecord}) {
        const bool onNew = apply == DataSet::GeneratorApply::OnNewRecord;
        SCOPED_TRACE(onNew ? "on new record" : "on post");
        Transaction t(db.connection());
        DataSet ds(t);
        useEditStatements(ds);
        ds.setGeneratorField("ID", "GEN_P", apply);
        ds.open();
        // gen_p starts at 100. The OnPost pass draws 101 for its first row and nothing for its
        // second, which brings its own key, so OnNewRecord gets 102 for its first row.
        const int before = onNew ? 102 : 101;
        ds.append();
        // On post the field stays null until post() fills it; on new record append() has already
        // filled it.
        EXPECT_EQ(ds.field("ID").isNull(), !onNew);
        ds.setValue("NAZWISKO", "GEN");
        ds.post();
        EXPECT_EQ(ds.field("ID").toInt(), before);
        // A key the window gave itself is kept.
        ds.append();
        // Gives 500 and then 501, because both passes write to the same table. In the second pass
        // this replaces a key that append() has already drawn.
        ds.setValue("ID", 500 + int(onNew));
        ds.post();
        EXPECT_EQ(ds.field("ID").toInt(), 500 + int(onNew));
        t.commit();
    }
    // Three rows from the fixture and two from each pass.
    EXPECT_EQ(rows().size(), 7);
}

TEST_F(DataSetTest, HooksRunAndCanStopAPost)
{
    Transaction t(db.connection());
    DataSet ds(t);
    useEditStatements(ds);
    int opens = 0;
    QList<int> scrolls;
    ds.setAfterOpen([&](DataSet &) { ++opens; });
    ds.setAfterScroll([&](DataSet &d) { scrolls << d.currentRow(); });
    // Runs before anything is written and may do two things: throw, which stops the post, or set
    // values, which are then the ones stored.
    ds.setBeforePost([](DataSet &d) {
        if (d.field("NAZWISKO").toString().isEmpty())
            throw DbError("Podaj nazwisko");
        d.setValue("NAZWISKO", d.field("NAZWISKO").toString().toUpper());
    });
    ds.open();
    ds.next();
    ds.next();
    ds.next(); // at the end: no scroll
    EXPECT_EQ(opens, 1);
    // The 0 comes from open(), which places the data set on its first row and counts as a scroll.
    EXPECT_EQ(scrolls, (QList<int>{0, 1, 2}));

    ds.edit();
    ds.setValue("NAZWISKO", QString());
    EXPECT_THROW(ds.post(), DbError);
    EXPECT_EQ(ds.state(), DataSet::State::Edit);
    // The refused post left the edit open, so a new value and another post() are enough. The
    // hook's toUpper() also turns ó into Ó.
    ds.setValue("NAZWISKO", QString::fromUtf8("wójcik-nowa"));
    ds.post();
    t.commit();
    EXPECT_EQ(rows().last(), QString::fromUtf8("3 WÓJCIK-NOWA 3.25 trzeci"));
}

TEST_F(DataSetTest, LocatesAndRefreshesByKey)
{
    Transaction t(db.connection());
    DataSet ds(t);
    // Descending by name gives WÓJCIK, NOWAK, KOWALSKI, that is ids 3, 2, 1, so first() stands on
    // id 3.
    ds.setSelectSql("select id, nazwisko, kwota from p order by nazwisko desc");
    ds.open();
    struct Case {
        const char *field;
        QVariant value;
        int options;
        int id; // 0: not found
    };
    // Values are compared by content and not by type: the text "3" finds the integer 3, and 10.5
    // finds 10.50. An empty QVariant looks for a null, here NOWAK's kwota. PartialKey accepts the
    // beginning of a value, KOW for KOWALSKI, and case counts unless CaseInsensitive is given.
    const Case cases[] = {
        {"ID", 2, DataSet::NoLocateOptions, 2},
        {"ID", QString("3"), DataSet::NoLocateOptions, 3},
        {"NAZWISKO", QString::fromUtf8("wójcik"), DataSet::CaseInsensitive, 3},
        {"NAZWISKO", QString::fromUtf8("wójcik"), DataSet::NoLocateOptions, 0},
        {"NAZWISKO", "KOW", DataSet::PartialKey, 1},
        {"KWOTA", 10.5, DataSet::NoLocateOptions, 1},
        {"KWOTA", QVariant(), DataSet::NoLocateOptions, 2},
        {"ID", 99, DataSet::NoLocateOptions, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.value.toString().toStdString());
        // Each search starts from the same row, so a miss can be told by the row that is still
        // current.
        ds.first();
        EXPECT_EQ(ds.locate(c.field, c.value, c.options), c.id != 0);
        EXPECT_EQ(ds.field("ID").toInt(), c.id ? c.id : 3); // a miss stays on the first row
    }

    ds.locate("ID", 1);
    {
        Transaction other(db.connection());
        Statement ins(other, "insert into p (id, nazwisko) values (4, 'ZIELIŃSKI')");
        ins.execute();
        other.commit();
    }
    // Ending t closes the data set, and the next open() reads in a new transaction, begun after
    // the other one committed. ZIELIŃSKI then sorts ahead of WÓJCIK, which moves id 1 down by one
    // row.
    t.commit();
    ds.open();
    ds.locate("ID", 1);
    ds.refresh("ID");
    EXPECT_EQ(ds.rowCount() >= 3, true);
    EXPECT_EQ(ds.field("ID").toInt(), 1);
    // Nothing changed since the refresh by key, so the same row number leads to the same patient.
    ds.refresh(); // by row number
    EXPECT_EQ(ds.field("ID").toInt(), 1);
}

TEST_F(DataSetTest, DetailFollowsItsMaster)
{
    db.exec({"create table w (id_wizyta integer, pacjent_id integer, opis varchar(20))",
             "insert into w values (10, 1, 'a')", "insert into w values (11, 1, 'b')",
             "insert into w values (30, 3, 'c')"});
    Transaction t(db.connection());
    DataSet master(t);
    // The alias is needed: the detail's :PACJENT_ID takes its value from the master's field of
    // that name.
    master.setSelectSql("select id as pacjent_id, nazwisko from p order by id");
    DataSet detail(t);
    detail.setSelectSql("select id_wizyta from w where pacjent_id = :PACJENT_ID order by id_wizyta");
    detail.setMaster(&master);
    master.open();
    detail.open();
    auto visits = [&] {
        QList<int> ids;
        // ensureFetched() serves as the end of the loop: it reads row r if it is not held yet and
        // returns false past the last one, so a lazily read detail is walked to its end.
        for (int r = 0; detail.ensureFetched(r); ++r)
            ids << detail.value(r, 0).toInt();
        return ids;
    };
    EXPECT_EQ(visits(), (QList<int>{10, 11}));
    master.next();
    // Patient 2 has no visits. The detail must come out empty and not keep the rows of patient 1.
    EXPECT_EQ(visits(), QList<int>{});
    master.next();
    EXPECT_EQ(visits(), QList<int>{30});
    master.first();
    EXPECT_EQ(visits(), (QList<int>{10, 11}));
    master.close();
    EXPECT_FALSE(detail.isOpen());
}

TEST_F(DataSetTest, EndOfTransactionClosesIt)
{
    for (const bool commit : {true, false}) {
        Transaction t(db.connection());
        DataSet ds(t);
        useEditStatements(ds);
        QSignalSpy closed(&ds, &DataSet::closed);
        ds.open();
        ds.edit();
        ds.setValue("NAZWISKO", "NIEZAPISANY");
        // The edit was never posted, so both endings come to the same: the pending value is
        // dropped, the data set becomes inactive and closed() is sent once.
        commit ? t.commit() : t.rollback();
        EXPECT_FALSE(ds.isOpen());
        EXPECT_EQ(ds.state(), DataSet::State::Inactive);
        EXPECT_EQ(closed.size(), 1);
        ds.open(); // starts the transaction again
        EXPECT_TRUE(t.isActive());
        EXPECT_EQ(ds.field("NAZWISKO").toString(), "KOWALSKI");
    }
}

} // namespace
