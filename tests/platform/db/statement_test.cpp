// Statements against a real embedded database: parameters, every type there
// and back, procedures, EXECUTE BLOCK, transactions and their conflicts.
#include "platform/db/connection.h"
#include "platform/db/db_error.h"
#include "platform/db/generator.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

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
    Statement st(t, "select id, note from t where id = :ID or id = :id + 1 or note = ':ID' order by id");
    EXPECT_EQ(st.paramNames(), QStringList{"ID"});
    st.param("id").setInt(2);
    st.open();
    QList<int> ids;
    while (st.fetch())
        ids << st.field("ID").toInt();
    EXPECT_EQ(ids, (QList<int>{1, 2, 3}));
    EXPECT_TRUE(t.isActive());
    EXPECT_THROW(st.param("nope"), DbError);
}

} // namespace
