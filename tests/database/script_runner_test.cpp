// The script runner: how a script is split into statements, and what running one commits, reports and
// leaves behind, on a real database.
#include "platform/db/connection.h"
#include "platform/db/script_runner.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/text/win1250.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kalvora;
using db::ScriptRunner;

namespace
{

// One script with the statements expected from it and the line each starts on, counted from 1. The
// name becomes part of the test's name, so it must be unique and made of letters and digits.
struct SplitCase {
    const char *name;
    QByteArray script;
    std::vector<QByteArray> statements; // "commit" lines appear as "<commit>"
    // Left empty, the line numbers of the case are not compared.
    std::vector<int> lines;
};

// Makes the result comparable with the table: a commit entry becomes a fixed mark, so COMMIT WORK
// and commit look the same.
std::vector<QByteArray> texts(const std::vector<db::ScriptStatement> &statements)
{
    std::vector<QByteArray> out;
    for (const auto &s : statements)
        out.push_back(s.commit ? QByteArray("<commit>") : s.text);
    return out;
}

class Split : public ::testing::TestWithParam<SplitCase>
{
};

TEST_P(Split, GivesTheStatementsTheEngineGets)
{
    const SplitCase &c = GetParam();
    const auto statements = ScriptRunner::split(c.script);
    EXPECT_EQ(texts(statements), c.statements);
    if (!c.lines.empty()) {
        std::vector<int> lines;
        for (const auto &s : statements)
            lines.push_back(s.line);
        EXPECT_EQ(lines, c.lines);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, Split,
    ::testing::Values(
        SplitCase{"CrLfLines",
                  "CREATE TABLE A (X INTEGER);\r\n\r\nINSERT INTO A VALUES (1);\r\n",
                  {"CREATE TABLE A (X INTEGER)", "INSERT INTO A VALUES (1)"},
                  {1, 3}},
        SplitCase{"TerminatorsInTextAndComments",
                  "INSERT INTO A VALUES ('a;b', 'it''s; here'); -- a comment; still a comment\r\n"
                  "/* ; */ SELECT \"X;\" FROM A;",
                  {"INSERT INTO A VALUES ('a;b', 'it''s; here')",
                   "-- a comment; still a comment\r\n/* ; */ SELECT \"X;\" FROM A"},
                  {1, 1}},
        SplitCase{"SetTermAroundABody",
                  "SET TERM ^ ;\r\nCREATE PROCEDURE P AS\r\nBEGIN\r\n  X = 1;\r\nEND^\r\nSET TERM ; ^\r\n"
                  "COMMIT;\r\n",
                  {"CREATE PROCEDURE P AS\r\nBEGIN\r\n  X = 1;\r\nEND", "<commit>"},
                  {2, 7}},
        SplitCase{"CommitLinesInAnyCase",
                  "commit;\r\nCOMMIT WORK;\r\nCommit ;\r\n",
                  {"<commit>", "<commit>", "<commit>"},
                  {1, 2, 3}},
        SplitCase{"SessionSettingsAndEmptyStatementsLeftOut",
                  "SET SQL DIALECT 3;\r\nSET NAMES WIN1250;\r\n;;\r\n/* only a comment */;\r\nSET GENERATOR "
                  "G TO 5;",
                  {"SET GENERATOR G TO 5"},
                  {5}},
        SplitCase{"TextAfterTheLastTerminator",
                  "DROP TABLE A;\r\nDROP TABLE B\r\n",
                  {"DROP TABLE A", "DROP TABLE B"},
                  {1, 2}},
        SplitCase{"HashTerminator",
                  "set term # ;\r\nEXECUTE BLOCK AS BEGIN END#\r\nset term ; #\r\nX;",
                  {"EXECUTE BLOCK AS BEGIN END", "X"},
                  {2, 4}}),
    [](const ::testing::TestParamInfo<SplitCase> &info) { return std::string(info.param.name); });

// An empty database of the test's own.
class RunnerOnDatabase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The file lies in the temporary folder, so it is removed together with it. Name, user and
        // page size have to be set before createDatabase(), which uses them.
        connection.setDatabaseName(dir.filePath(QStringLiteral("runner.fdb")));
        connection.setUserName(QStringLiteral("SYSDBA"));
        connection.setPageSize(4096);
        connection.createDatabase();
    }

    // Reads one number in a transaction of its own, so it sees what others have committed and not
    // their open work. The tests use this to tell committed rows from rolled back ones.
    qint64 count(const QString &sql)
    {
        db::Transaction t(connection);
        t.start();
        db::Statement q(t, sql);
        q.open();
        q.fetch();
        const qint64 n = q.field(0).toInt64();
        q.close();
        t.commit();
        return n;
    }

    // Declared before connection, so the connection is destroyed first and the folder is removed
    // after it.
    QTemporaryDir dir;
    db::Connection connection;
};

TEST_F(RunnerOnDatabase, CommitLinesKeepEarlierWorkWhenALaterStatementFails)
{
    // Not started here: the runner starts it when it needs it and goes on with a new one after a
    // commit line.
    db::Transaction transaction(connection);
    ScriptRunner runner(transaction);
    runner.setScript("CREATE TABLE A (X INTEGER NOT NULL);\r\n"
                     "commit;\r\n"
                     "INSERT INTO A VALUES (1);\r\n"
                     "INSERT INTO A VALUES (NULL);\r\n"
                     "INSERT INTO A VALUES (3);\r\n");
    try {
        runner.execute();
        FAIL() << "the null should have been refused";
    } catch (const db::ScriptError &error) {
        // The null stands on the fourth line of the script, and the error carries that line with
        // the statement's text, without its terminator.
        EXPECT_EQ(error.line(), 4);
        EXPECT_EQ(error.statement(), QStringLiteral("INSERT INTO A VALUES (NULL)"));
        EXPECT_TRUE(error.message().contains(QStringLiteral("X"))) << error.message().toStdString();
        EXPECT_TRUE(error.fullText().contains(error.statement()));
    }
    // The table, the commit line and the first insert. The commit counts as executed; the failed
    // insert does not.
    EXPECT_EQ(runner.executedCount(), 3);
    // The runner neither commits nor rolls back after a failure; the work since the last commit
    // line is left for the caller to decide on.
    ASSERT_TRUE(transaction.isActive());
    transaction.rollback();
    // That the query works at all shows that the table was kept by the commit line. The zero shows
    // that row 1 went with the rollback and row 3 was not kept either.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM A")), 0);
}

TEST_F(RunnerOnDatabase, RunsBodiesWithVariablesAndLeavesTheLastTransactionToTheCaller)
{
    db::Transaction transaction(connection);
    ScriptRunner runner(transaction);
    // Windows-1250 bytes as the program carries its scripts; the body's ":N" is a variable.
    runner.setScript(text::toWin1250(QStringLiteral(
        "CREATE TABLE T (ID INTEGER, OPIS VARCHAR(40));\r\ncommit;\r\n"
        "SET TERM ^ ;\r\n"
        "EXECUTE BLOCK AS DECLARE VARIABLE N INTEGER = 0;\r\nBEGIN\r\n"
        "  WHILE (N < 3) DO BEGIN N = N + 1; INSERT INTO T VALUES (:N, 'Zażółć gęślą jaźń; ŁÓDŹ'); END\r\n"
        "END^\r\nSET TERM ; ^\r\n")));
    runner.execute();
    // The script ends without a commit line, so the three inserts are still open and would be lost
    // without the commit that follows.
    ASSERT_TRUE(transaction.isActive());
    transaction.commit();

    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM T")), 3);
    db::Transaction read(connection);
    read.start();
    // One of the rows written by the loop. Its text holds a semicolon and Polish letters, so it
    // comes back whole only if the splitter left the quoted text alone and the bytes were read as
    // Windows-1250.
    db::Statement q(read, QStringLiteral("SELECT OPIS FROM T WHERE ID = 2"));
    q.open();
    ASSERT_TRUE(q.fetch());
    EXPECT_EQ(q.field(0).toString(), QStringLiteral("Zażółć gęślą jaźń; ŁÓDŹ"));
}

TEST_F(RunnerOnDatabase, AStatementOfItsOwnRunsWithoutParameters)
{
    db::Transaction transaction(connection);
    transaction.start();
    // The whole text goes to the engine as one statement, so the semicolons in the body need no
    // SET TERM, and ':X' stays the block's variable and does not become a parameter that waits for
    // a value.
    ScriptRunner::executeStatement(transaction, "EXECUTE BLOCK AS DECLARE VARIABLE X INTEGER; BEGIN X = 1; "
                                                "X = :X + 1; END");
    // A refused statement leaves the transaction to the caller, who ends it here with a rollback.
    EXPECT_THROW(ScriptRunner::executeStatement(transaction, "SELEKT 1"), db::DbError);
    transaction.rollback();
}

} // namespace
