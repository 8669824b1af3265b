// Named parameters become positional ones everywhere except in literals,
// quoted names, comments and PSQL bodies.
#include "platform/db/sql_params.h"

#include <gtest/gtest.h>

using kalvora::db::parseNamedParams;

namespace
{

// positions has one entry for each ? in the translated text, from left to right, and each entry is
// an index into names. A name is kept once in upper case, so :ID, :id and :Id give the names
// {"ID"} and the positions {0, 0, 0}.
struct Case {
    const char *sql;
    const char *expected;
    QStringList names;
    QList<int> positions;
};

TEST(SqlParams, TranslatesOnlyRealParameters)
{
    // A bare ? takes a slot of its own under an empty name, so it keeps its place beside :b. In
    // a::b neither colon starts a parameter. EXECUTE BLOCK is translated up to its AS and left
    // alone after it, while CREATE and ALTER texts stay whole, even behind a leading comment.
    const Case cases[] = {
        {"select * from t where a = :A and b = :b",
         "select * from t where a = ? and b = ?",
         {"A", "B"},
         {0, 1}},
        {"update t set x = :ID where id = :id or y = :Id",
         "update t set x = ? where id = ? or y = ?",
         {"ID"},
         {0, 0, 0}},
        {"select ':x', 'it''s :y', \":z\" from t where c = :c",
         "select ':x', 'it''s :y', \":z\" from t where c = ?",
         {"C"},
         {0}},
        {"select 1 -- :a\n from t /* :b */ where d = :d",
         "select 1 -- :a\n from t /* :b */ where d = ?",
         {"D"},
         {0}},
        {"select q'{:no}' from t where e = :e", "select q'{:no}' from t where e = ?", {"E"}, {0}},
        {"select * from t where a = ? and b = :b",
         "select * from t where a = ? and b = ?",
         {"", "B"},
         {0, 1}},
        {"select a::b from t", "select a::b from t", {}, {}},
        {"EXECUTE BLOCK (P INTEGER = :P) RETURNS (R INTEGER) AS DECLARE X INTEGER; BEGIN R = :P; SUSPEND; "
         "END",
         "EXECUTE BLOCK (P INTEGER = ?) RETURNS (R INTEGER) AS DECLARE X INTEGER; BEGIN R = :P; SUSPEND; END",
         {"P"},
         {0}},
        {"create procedure p(a integer) as begin a = :a; end",
         "create procedure p(a integer) as begin a = :a; end",
         {},
         {}},
        {"  /* lead */ ALTER TRIGGER T AS BEGIN NEW.X = :Y; END",
         "  /* lead */ ALTER TRIGGER T AS BEGIN NEW.X = :Y; END",
         {},
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql);
        const auto parsed = parseNamedParams(QString::fromUtf8(c.sql));
        // The whole text is compared, so blanks, line breaks and comments have to come through
        // unchanged.
        EXPECT_EQ(parsed.sql, QString::fromUtf8(c.expected));
        EXPECT_EQ(parsed.names, c.names);
        EXPECT_EQ(parsed.positionIndex, c.positions);
    }
}

} // namespace
