// Statements against a real embedded database: parameters, every type there
// and back, procedures, EXECUTE BLOCK, transactions and their conflicts.
#include "platform/db/connection.h"
#include "platform/db/db_error.h"
#include "platform/db/generator.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/text/win1250.h"
#include "support/temp_database.h"

#include <QFileInfo>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace kalvora::db;
using kalvora::test::TempDatabase;

namespace
{

TEST(Statement, SelectsWithRepeatedNamedParameters)
{
    TempDatabase db;
    db.exec({"create table t (id integer not null primary key, name varchar(20), note varchar(20))",
             "insert into t values (1, 'a', ':ID')", "insert into t values (2, 'b', 'x')",
             "insert into t values (3, 'c', 'y')"});
    Transaction t(db.connection());
    // With ID = 2 the first condition finds row 2, the second finds row 3 (2 + 1), and the quoted
    // ':ID' finds row 1, whose note is that very text. Losing any one of the three rules would
    // drop a row from the list.
    Statement st(t, "select id, note from t where id = :ID or id = :id + 1 or note = ':ID' order by id");
    EXPECT_EQ(st.paramNames(), QStringList{"ID"});
    st.param("id").setInt(2);
    st.open();
    QList<int> ids;
    while (st.fetch())
        ids << st.field("ID").toInt();
    EXPECT_EQ(ids, (QList<int>{1, 2, 3}));
    // Reading a cursor to its end leaves the transaction running; ending it is up to the caller.
    EXPECT_TRUE(t.isActive());
    EXPECT_THROW(st.param("nope"), DbError);

    // Bare placeholders are bound by index, beside named ones.
    Statement mixed(t, "select count(*) from t where id > ? and name <> :NAME and id < ?");
    ASSERT_EQ(mixed.paramCount(), 3);
    // Slots count from 0 in the order of the text, named ones included: 0 is id > ?, 1 is :NAME, 2
    // is id < ?. Rows 2 and 3 have an id above 1, and row 3 drops out because its name is 'c', so
    // the count is 1.
    mixed.param(0).setInt(1);
    mixed.param("NAME").setString("c");
    mixed.param(2).setInt(10);
    mixed.execute();
    EXPECT_EQ(mixed.field(0).toInt(), 1);
    EXPECT_THROW(mixed.param(3), DbError);
}

} // namespace

namespace
{

// These 27 characters hold the Polish letters in both cases. Each letter is two bytes in UTF-8 but
// one in WIN1250, so a wrong conversion shows up as a changed text or length.
QString polish()
{
    return QString::fromUtf8("Zażółć gęślą jaźń ĄĆĘŁŃÓŚŹŻ");
}

// The fixture is built anew for each test, so each starts with an empty table v. Only id is
// declared not null, which lets a test insert a row with nothing but an id.
class TypesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db.exec(
            "create table v (id integer not null primary key, s smallint, i integer, b bigint, "
            "n numeric(15,2), n4 numeric(9,4), d double precision, f float, c char(5), vc varchar(40), "
            "dt date, tm time, ts timestamp, tb blob sub_type text, bb blob sub_type binary, bo boolean)");
    }
    TempDatabase db;
};

TEST_F(TypesTest, EveryTypeRoundTrips)
{
    QByteArray binary;
    // The 70000 bytes run through all values from 0 to 255, so zero bytes are included, and they
    // exceed the 65535 bytes that one blob segment can hold.
    for (int i = 0; i < 70000; ++i)
        binary.append(char(i % 256));
    QString longText;
    // Each turn adds 28 characters, so the loop stops after 3572 turns with 100016 characters.
    while (longText.size() < 100000)
        longText += polish() + QLatin1Char('\n');
    const QDateTime stamp(QDate(2021, 3, 3), QTime(14, 5, 9, 123));

    Transaction t(db.connection());
    Statement ins(
        t, "insert into v values (:id, :s, :i, :b, :n, :n4, :d, :f, :c, :vc, :dt, :tm, :ts, :tb, :bb, :bo)");
    ins.param("id").setInt(1);
    // The integer columns get the ends of their ranges: the lowest smallint, the highest integer
    // and the lowest bigint. A value read or bound with too narrow a type would not survive.
    ins.param("s").setInt(-32768);
    ins.param("i").setInt(2147483647);
    ins.param("b").setInt64(std::numeric_limits<qint64>::min());
    // setNumeric takes the unscaled number and its scale: -5 with scale 2 is -0.05. The whole part
    // of that value is zero and carries no sign, so the text "-0.05" below also proves that the
    // minus is not lost.
    ins.param("n").setNumeric(-5, 2);
    ins.param("n4").setDouble(12.3456);
    ins.param("d").setDouble(1.0 / 3);
    // 0.5 is exact in binary, so it passes through the single precision column unchanged and can
    // be compared with EXPECT_EQ below.
    ins.param("f").setDouble(0.5);
    ins.param("c").setString(QString::fromUtf8("żó"));
    ins.param("vc").setString(polish());
    // Firebird counts its dates from this day, so the stored number is 0. It must come back as a
    // date and not be taken for a null.
    ins.param("dt").setDate(QDate(1858, 11, 17));
    ins.param("tm").setTime(QTime(23, 59, 59, 999));
    ins.param("ts").setDateTime(stamp);
    ins.param("tb").setString(longText);
    ins.param("bb").setBlob(binary);
    ins.param("bo").setBool(true);
    ins.execute();
    EXPECT_EQ(ins.rowsAffected(), 1);
    // Without this the second row would carry the values of the first. Parameters that are not set
    // again after the call go in as null.
    ins.clearParams();
    ins.param("id").setInt(2); // every other column null
    ins.execute();
    t.commit();

    Transaction r(db.connection());
    // The cast to octets keeps the engine from converting the text for the connection, so RAW_VC
    // gives the bytes as they lie in the column.
    Statement sel(r, "select v.*, cast(vc as varchar(40) character set octets) raw_vc from v order by id");
    sel.open();
    ASSERT_TRUE(sel.fetch());
    EXPECT_EQ(sel.field("S").toInt(), -32768);
    EXPECT_EQ(sel.field("I").toInt(), 2147483647);
    EXPECT_EQ(sel.field("B").toInt64(), std::numeric_limits<qint64>::min());
    EXPECT_EQ(sel.field("N").toString(), "-0.05");
    EXPECT_EQ(sel.field("N").toUnscaled(), -5);
    EXPECT_DOUBLE_EQ(sel.field("N").toDouble(), -0.05);
    EXPECT_EQ(sel.field("N4").toString(), "12.3456");
    EXPECT_DOUBLE_EQ(sel.field("D").toDouble(), 1.0 / 3);
    EXPECT_EQ(sel.field("F").toDouble(), 0.5);
    // A char(5) column is padded with blanks to its full length: two letters come back with three
    // blanks, and reading does not trim them.
    EXPECT_EQ(sel.field("C").toString(), QString::fromUtf8("żó   "));
    EXPECT_EQ(sel.field("VC").toString(), polish());
    // Stored as WIN1250 bytes, one per letter.
    EXPECT_EQ(sel.field("RAW_VC").toBytes(), kalvora::text::toWin1250(polish()));
    EXPECT_EQ(sel.field("DT").toDate(), QDate(1858, 11, 17));
    EXPECT_EQ(sel.field("TM").toTime(), QTime(23, 59, 59, 999));
    EXPECT_EQ(sel.field("TS").toDateTime(), stamp);
    EXPECT_EQ(sel.field("TB").toString(), longText);
    EXPECT_EQ(sel.field("BB").toBytes(), binary);
    EXPECT_TRUE(sel.field("BO").toBool());
    EXPECT_EQ(sel.field("VC").toVariant(), QVariant(polish()));

    ASSERT_TRUE(sel.fetch());
    // Column 0 is the id and has a value. All the others are null, the last one too, since a cast
    // of a null is null.
    for (int i = 1; i < sel.fieldCount(); ++i) {
        SCOPED_TRACE(sel.fieldDef(i).name.toStdString());
        EXPECT_TRUE(sel.field(i).isNull());
        EXPECT_FALSE(sel.field(i).toVariant().isValid());
    }
    // fetch() reports the end by returning false, and atEnd() is set from then on.
    EXPECT_FALSE(sel.fetch());
    EXPECT_TRUE(sel.atEnd());
}

// The query is neither opened nor executed here, so the fields have to be known from preparing it,
// and they do not depend on the table holding rows.
TEST_F(TypesTest, DescribesFields)
{
    Transaction t(db.connection());
    Statement sel(t, "select id, n, vc, tb, bb, dt, count(*) over () cnt from v");
    struct Expect {
        const char *name;
        FieldType type;
        int scale;
        int size;
        bool nullable;
    };
    // For numbers and dates size is the storage in bytes: numeric(15,2) is kept in 8. For VC it is
    // the declared length of 40, and for both blobs it is 8, the size of the blob's id and not of
    // its content. CNT is not nullable because a count has a value even over no rows.
    const Expect expected[] = {
        {"ID", FieldType::Integer, 0, 4, false}, {"N", FieldType::Numeric, 2, 8, true},
        {"VC", FieldType::VarChar, 0, 40, true}, {"TB", FieldType::TextBlob, 0, 8, true},
        {"BB", FieldType::Blob, 0, 8, true},     {"DT", FieldType::Date, 0, 4, true},
        {"CNT", FieldType::BigInt, 0, 8, false},
    };
    ASSERT_EQ(sel.fieldCount(), int(std::size(expected)));
    for (int i = 0; i < sel.fieldCount(); ++i) {
        const FieldDef &f = sel.fieldDef(i);
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(f.name, expected[i].name);
        EXPECT_EQ(f.type, expected[i].type);
        EXPECT_EQ(f.scale, expected[i].scale);
        EXPECT_EQ(f.size, expected[i].size);
        EXPECT_EQ(f.nullable, expected[i].nullable);
    }
    // The relation is the table the column comes from, in upper case because its name was not
    // quoted in the DDL.
    EXPECT_EQ(sel.fieldDef(0).relation, "V");
}

TEST_F(TypesTest, TextAndBytesGoToBlobsOfAnyLength)
{
    // A plain text bound to a blob parameter is written through a blob, so it
    // may be longer than any VARCHAR.
    const QString big = polish().repeated(3000);
    Transaction t(db.connection());
    Statement ins(t, "insert into v (id, tb, bb, vc) values (1, :tb, :bb, :vc)");
    ins.param("tb").setString(big);
    // The length is given because the first byte is zero: taken as a C string, the literal would
    // be empty.
    ins.param("bb").setBytes(QByteArray("\x00\xff", 2));
    ins.param("vc").setString(QString(41, QLatin1Char('x')));
    EXPECT_THROW(ins.execute(), DbError); // too long for varchar(40): the engine's truncation error
    // Only vc is set again. The failed execute must leave tb and bb bound and the transaction
    // usable, or the second execute would not store what is compared below.
    ins.param("vc").setString(QStringLiteral("ok"));
    ins.execute();
    Statement sel(t, "select tb, bb, char_length(tb) from v");
    // execute() on a select makes its first row readable at once, without a fetch().
    sel.execute();
    EXPECT_EQ(sel.field(0).toString(), big);
    EXPECT_EQ(sel.field(1).toBytes(), QByteArray("\x00\xff", 2));
    // Both sides count characters: 27 * 3000 = 81000. A count of UTF-8 bytes would be higher.
    EXPECT_EQ(sel.field(2).toInt(), big.size());
}

TEST(Statement, RunsProceduresAndBlocks)
{
    TempDatabase db;
    // sq gives a row at each SUSPEND and is read with a select. add2 has no SUSPEND and returns
    // its one row through EXECUTE PROCEDURE. The colon in :n belongs to the procedure body and
    // reaches the engine as written.
    db.exec({"create procedure sq (n integer) returns (r integer) as declare i integer = 1; "
             "begin while (i <= :n) do begin r = i * i; i = i + 1; suspend; end end",
             "create procedure add2 (a integer, b numeric(10,2)) returns (s numeric(10,2), t varchar(10)) "
             "as begin s = a + b; t = 'suma'; end"});
    Transaction t(db.connection());

    Statement selectable(t, "select r from sq(:n)");
    selectable.param("n").setInt(4);
    selectable.open();
    QList<int> squares;
    while (selectable.fetch())
        squares << selectable.field(0).toInt();
    EXPECT_EQ(squares, (QList<int>{1, 4, 9, 16}));

    Statement executable(t, "EXECUTE PROCEDURE add2(:a, :b)");
    EXPECT_EQ(executable.paramNames(), (QStringList{"A", "B"}));
    executable.param("a").setInt(2);
    // 150 with scale 2 is 1.50, so the sum with 2 is 3.50; the result keeps both decimals because
    // S is numeric(10,2).
    executable.param("b").setNumeric(150, 2);
    executable.execute();
    ASSERT_TRUE(executable.hasRow());
    EXPECT_EQ(executable.field("S").toString(), "3.50");
    EXPECT_EQ(executable.field("T").toString(), "suma");
    // The same through open/fetch: one row.
    executable.open();
    // The second run needs no new parameter values: those set before execute() are still bound.
    EXPECT_TRUE(executable.fetch());
    EXPECT_EQ(executable.field("T").toString(), "suma");
    EXPECT_FALSE(executable.fetch());

    // Variables of the block body keep their colons; the header takes parameters.
    Statement block(
        t, "EXECUTE BLOCK (N INTEGER = :N, TXT VARCHAR(20) = :TXT) RETURNS (K INTEGER, S VARCHAR(40)) AS "
           "DECLARE X INTEGER = 0; BEGIN WHILE (:X < :N) DO BEGIN X = :X + 1; K = :X; "
           "S = :TXT || ' ' || :X || ' '':n'''; SUSPEND; END END");
    // X runs from 1 to 3, so the block gives three rows. Each S ends with a quoted literal in
    // which a doubled quote stands for one, so its text is ':n' with the quotes, and that colon
    // must stay as well.
    block.param("N").setInt(3);
    block.param("TXT").setString(QString::fromUtf8("łódź"));
    block.open();
    QStringList lines;
    while (block.fetch())
        lines << block.field("S").toString();
    EXPECT_EQ(lines, (QStringList{QString::fromUtf8("łódź 1 ':n'"), QString::fromUtf8("łódź 2 ':n'"),
                                  QString::fromUtf8("łódź 3 ':n'")}));

    // A block without outputs, as the schema upgrades run them.
    Statement ddl(
        t, "EXECUTE BLOCK AS BEGIN IF (NOT EXISTS(SELECT 1 FROM RDB$RELATIONS WHERE "
           "RDB$RELATION_NAME = 'NOWA')) THEN EXECUTE STATEMENT 'CREATE TABLE NOWA (ID INTEGER)'; END");
    ddl.execute();
    // The commit ends the transaction, yet t can be used further: running the next statement on it
    // starts a new one.
    t.commit();
    Statement check(t, "select count(*) from rdb$relations where rdb$relation_name = 'NOWA'");
    check.execute();
    EXPECT_EQ(check.field(0).toInt(), 1);
}

TEST(Statement, ErrorsCarryTheEnginesTextAndCodes)
{
    TempDatabase db;
    db.exec({"create table t (id integer not null primary key)", "insert into t values (1)"});
    Transaction t(db.connection());
    try {
        // The misspelt keyword is the point of the case. The constructor stands inside the try
        // too, so the test holds whether the text is prepared there or in execute().
        Statement st(t, "selec 1 from rdb$database");
        st.execute();
        FAIL() << "no error";
    } catch (const DbError &e) {
        EXPECT_EQ(e.sqlCode(), -104);
        EXPECT_EQ(e.sqlState(), "42000");
        EXPECT_TRUE(e.message().startsWith("Dynamic SQL Error")) << e.message().toStdString();
        EXPECT_FALSE(e.isLockConflict());
    }
    try {
        Statement st(t, "insert into t values (1)");
        st.execute();
        FAIL() << "no error";
    } catch (const DbError &e) {
        EXPECT_EQ(e.sqlCode(), -803);
        EXPECT_TRUE(e.hasGdsCode(335544665)) << e.message().toStdString(); // unique key violation
        // The primary key was given no name, so the engine made one up; either form tells the user
        // which constraint was hit.
        EXPECT_TRUE(e.message().contains("INTEG_") || e.message().contains("PRIMARY"))
            << e.message().toStdString();
    }
    // Polish text in the statement and in the engine's message both pass as WIN1250.
    db.exec(QString::fromUtf8("create exception e_zapis 'Błąd zapisu: zażółć'"));
    try {
        Statement st(t, QString::fromUtf8(
                            "execute block as begin if ('ODDZIAŁ' = 'ODDZIAŁ') then exception e_zapis; end"));
        st.execute();
        FAIL() << "no error";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.message().contains(QString::fromUtf8("Błąd zapisu: zażółć")))
            << e.message().toStdString();
        // what() holds the same message in UTF-8, so handlers that know just std::exception still
        // get readable Polish.
        EXPECT_STREQ(e.what(), e.message().toUtf8().constData());
    }
    // The transaction survives a failed statement.
    EXPECT_TRUE(t.isActive());
    Statement ok(t, "select count(*) from t");
    ok.execute();
    EXPECT_EQ(ok.field(0).toInt(), 1);
}

TEST(Statement, TextOutsideWindows1250IsRefusedBeforeAnythingRuns)
{
    TempDatabase db;
    db.exec(QStringList{
        "create table t (id integer not null primary key, name varchar(20), note blob sub_type text)"});
    Transaction t(db.connection());
    // character is the one the message must quote. The cases cover a varchar, a character that
    // takes two UTF-16 units and has to be quoted whole, and a text bound to a blob.
    struct Case {
        QString name, note, character;
    } cases[] = {
        {QString::fromUtf8("用户"), QStringLiteral("x"), QString::fromUtf8("用")},
        {QString::fromUtf8("Kowalska 😀"), QStringLiteral("x"), QString::fromUtf8("😀")},
        {QStringLiteral("Nowak"), QString::fromUtf8("opis ☃"), QString::fromUtf8("☃")},
    };
    for (const Case &c : cases) {
        Statement insert(t, "insert into t (id, name, note) values (1, :NAME, :NOTE)");
        insert.param("NAME").setString(c.name);
        insert.param("NOTE").setString(c.note);
        try {
            insert.execute();
            ADD_FAILURE() << "stored " << c.name.toStdString();
        } catch (const DbError &e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8("„") + c.character + QString::fromUtf8("”")))
                << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("Windows-1250"))) << e.message().toStdString();
        }
    }
    // The count runs in the same transaction as the inserts, so it would see even an uncommitted
    // row. Zero shows that none of the three got in.
    Statement count(t, "select count(*) from t");
    count.execute();
    EXPECT_EQ(count.field(0).toInt(), 0);
    // Everything Windows-1250 holds still goes in.
    Statement insert(t, "insert into t (id, name) values (1, :NAME)");
    // The quotation marks, the dash and the euro sign lie outside ASCII but have a place in
    // Windows-1250, so the check must go by that code page and not by a list of letters.
    insert.param("NAME").setString(QString::fromUtf8("Żółć „ę” – €"));
    EXPECT_NO_THROW(insert.execute());
}

TEST(Transactions, TwoOnOneConnectionAreIsolated)
{
    TempDatabase db;
    db.exec("create table t (id integer)");
    Transaction writer(db.connection());
    Transaction reader(db.connection());
    reader.start(); // a snapshot taken before the insert
    Statement ins(writer, "insert into t values (1)");
    ins.execute();

    // The helper makes a statement of its own for each count, so no cursor is left open between
    // the checks. Running it starts the given transaction if it is not active.
    auto count = [](Transaction &tr) {
        Statement st(tr, "select count(*) from t");
        st.execute();
        return st.field(0).toInt();
    };
    EXPECT_EQ(count(reader), 0);
    // The writer sees its own row before the commit, while the reader does not.
    EXPECT_EQ(count(writer), 1);
    writer.commit();
    EXPECT_EQ(count(reader), 0); // still its own snapshot
    reader.commit();
    EXPECT_EQ(count(reader), 1); // the statement starts it again
}

TEST(Transactions, EndingOneClosesItsStatementsOnly)
{
    TempDatabase db;
    db.exec({"create table t (id integer)", "insert into t values (1)", "insert into t values (2)"});
    // Commit and rollback must treat the statements alike, so the same checks run for both.
    for (const bool commit : {true, false}) {
        SCOPED_TRACE(commit ? "commit" : "rollback");
        Transaction a(db.connection());
        Transaction b(db.connection());
        Statement sa(a, "select id from t");
        Statement sb(b, "select id from t order by id");
        sa.open();
        sb.open();
        // Both cursors stand on a row before a ends: sa has a row to lose, and sb has one more to
        // read.
        ASSERT_TRUE(sa.fetch());
        ASSERT_TRUE(sb.fetch());
        commit ? a.commit() : a.rollback();
        EXPECT_FALSE(a.isActive());
        EXPECT_FALSE(sa.isOpen());
        EXPECT_FALSE(sa.hasRow());
        // On a closed statement fetch() just returns false, while asking for a field throws.
        EXPECT_FALSE(sa.fetch());
        EXPECT_THROW(sa.field(0), DbError);
        EXPECT_TRUE(sb.isOpen());
        EXPECT_TRUE(sb.fetch());
        EXPECT_EQ(sb.field(0).toInt(), 2); // the other transaction's cursor reads on
        // A closed statement opens again in a new transaction of the same object.
        sa.open();
        EXPECT_TRUE(sa.fetch());
    }
}

TEST(Transactions, DestroyedActiveTransactionRollsBack)
{
    TempDatabase db;
    db.exec("create table t (id integer)");
    {
        Transaction t(db.connection());
        Statement st(t, "insert into t values (1)");
        st.execute();
        // An open cursor is left behind on purpose. The statements are declared after the
        // transaction, so they are destroyed before it.
        Statement open(t, "select id from t");
        open.open();
    } // neither throws nor commits
    // A new transaction would see the row if the block above had committed it.
    Transaction check(db.connection());
    Statement st(check, "select count(*) from t");
    st.execute();
    EXPECT_EQ(st.field(0).toInt(), 0);
}

TEST(Transactions, UpdateConflictBetweenConnectionsIsADeadlock)
{
    TempDatabase db;
    db.exec({"create table t (id integer, v integer)", "insert into t values (1, 0)"});
    // The conflict needs a second attachment to the same file; configure() gives it the path and
    // credentials, but opening it is left to the caller.
    Connection second;
    db.configure(second);
    second.open();

    Transaction first(db.connection());
    Statement u1(first, "update t set v = 1 where id = 1");
    u1.execute();

    Transaction other(second);
    // Without nowait the second update would wait for the first transaction to end. That happens
    // further down in this same thread, so the test would hang.
    other.setParams({"concurrency", "nowait"});
    Statement u2(other, "update t set v = 2 where id = 1");
    try {
        u2.execute();
        FAIL() << "no conflict";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.message().startsWith("deadlock")) << e.message().toStdString();
        // isLockConflict() is what callers can ask instead of comparing codes; a plain syntax
        // error answers false above.
        EXPECT_TRUE(e.isLockConflict());
        EXPECT_EQ(e.sqlCode(), -913);
    }
    other.rollback();
    first.commit();
}

TEST(Connection, ParametersAndNames)
{
    // The failed open below still starts the engine: keep its lock files in the test's own folder.
    TempDatabase::useOwnLockFolder();
    Connection c;
    c.setParams({"USER_NAME=sysdba", "PASSWORD=", "lc_ctype=WIN1250"});
    EXPECT_EQ(c.userName(), "sysdba");
    EXPECT_EQ(c.characterSet(), "WIN1250");
    // An unknown key is an error and not passed over, so a misspelt setting shows at once.
    EXPECT_THROW(c.setParams({"BOGUS=1"}), DbError);

    const std::pair<const char *, bool> names[] = {
        {"/var/db/BAZA.FDB", true},        {"C:\\Dane\\BAZA.FDB", true},       {"baza.fdb", true},
        {"srv:D:\\Dane\\BAZA.FDB", false}, {"localhost:/var/db/x.fdb", false}, {"srv/3051:/x.fdb", false},
        {"inet://srv/x.fdb", false},
    };
    for (const auto &[name, local] : names)
        EXPECT_EQ(Connection::isLocalName(name), local) << name;

    Connection missing;
    missing.setDatabaseName(QStringLiteral("/nonexistent/folder/x.fdb"));
    EXPECT_THROW(missing.open(), DbError);
    EXPECT_FALSE(missing.isOpen());
}

TEST(Connection, CloseRollsBackAndEndsEverything)
{
    TempDatabase db;
    db.exec("create table t (id integer)");
    Transaction t(db.connection());
    Statement ins(t, "insert into t values (1)");
    ins.execute();
    Statement sel(t, "select id from t");
    sel.open();
    // The insert is still uncommitted and the cursor still open, so closing has to deal with both.
    db.connection().close();
    EXPECT_FALSE(t.isActive());
    EXPECT_FALSE(sel.isOpen());
    EXPECT_FALSE(sel.isPrepared());
    // Everything works again after reopening (the statements prepare anew).
    sel.open();
    // The table is empty because the close rolled the insert back. The test does not reopen the
    // connection itself: sel.open() alone has to bring back the connection, the transaction and
    // the prepared statement.
    EXPECT_FALSE(sel.fetch());
}

TEST(Generators, DrawAndReadValues)
{
    TempDatabase db;
    db.exec({"create generator gen_x", "set generator gen_x to 41"});
    Transaction t(db.connection());
    // Drawing adds the step first and returns the new value: 41 + 1 = 42, then 42 + 10 = 52.
    // Reading the current value afterwards leaves it at 52. The name is found in either case.
    EXPECT_EQ(nextGeneratorValue(t, "GEN_X"), 42);
    EXPECT_EQ(nextGeneratorValue(t, "gen_x", 10), 52);
    EXPECT_EQ(currentGeneratorValue(t, "GEN_X"), 52);
    // A name with a comma, a bracket and a comment mark is not an identifier and must be refused,
    // not passed on as part of a query.
    EXPECT_THROW(nextGeneratorValue(t, "GEN_X, 1) FROM RDB$DATABASE --"), DbError);
    EXPECT_THROW(nextGeneratorValue(t, "GEN_MISSING"), DbError);
}

} // namespace

namespace
{

TEST(Connection, LockFolderIsPrivateToTheUser)
{
    TempDatabase::useOwnLockFolder();
    // The variable is set at this point by the call above. It has to be removed for a moment,
    // since ensureLockFolder() would otherwise keep the folder it names.
    const QByteArray saved = qgetenv("FIREBIRD_LOCK");
    qunsetenv("FIREBIRD_LOCK");
    const QString folder = Connection::ensureLockFolder();
    const QByteArray chosen = qgetenv("FIREBIRD_LOCK");
    // The old value is put back before the first check, so that a failure cannot leave later tests
    // with another lock folder.
    qputenv("FIREBIRD_LOCK", saved);
    EXPECT_EQ(QString::fromLocal8Bit(chosen), folder);
    const QFileInfo info(folder);
    EXPECT_TRUE(info.isDir());
    EXPECT_EQ(info.ownerId(), ::getuid());
    // The mask picks the read and write bits of the group and of others; none of them may be set.
    EXPECT_EQ(info.permissions() &
                  (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup),
              QFile::Permissions());
    // A folder given by the environment is left alone.
    EXPECT_EQ(Connection::ensureLockFolder(), QString::fromLocal8Bit(saved));
}

} // namespace
