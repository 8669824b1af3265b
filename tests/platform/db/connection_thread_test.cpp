// A connection belongs to the thread that opened it: with the checks on (as in every test), a
// transaction or statement used from another thread stops the program with a message.
#include "platform/db/connection.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>
#include <thread>

using namespace kalvora::db;
using kalvora::test::TempDatabase;

namespace
{

TEST(ConnectionThreadDeathTest, UseFromAnotherThreadStopsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ASSERT_TRUE(Connection::threadChecks()) << "the tests run with the checks on";
    TempDatabase db;
    Transaction t(db.connection());
    Statement st(t, QStringLiteral("select 1 from rdb$database"));
    st.open();
    EXPECT_TRUE(st.fetch()) << "the opening thread works as ever";

    EXPECT_DEATH(
        {
            std::thread other([&] {
                Transaction u(db.connection());
                u.start();
            });
            other.join();
        },
        "a transaction starts on the connection to .* from a thread that did not open it");
    EXPECT_DEATH(
        {
            std::thread other([&] { st.fetch(); });
            other.join();
        },
        "a fetch .* from a thread that did not open it");
    EXPECT_DEATH(
        {
            std::thread other([&] { t.commit(); });
            other.join();
        },
        "a commit .* from a thread that did not open it");
}

// A connection opened on a thread of its own is that thread's (each desk of a test has one).
TEST(ConnectionThread, AConnectionOpenedOnAnotherThreadWorksThere)
{
    TempDatabase db;
    std::string failure;
    std::thread desk([&] {
        try {
            Connection own;
            db.configure(own);
            Transaction t(own);
            Statement st(t, QStringLiteral("select 1 from rdb$database"));
            st.open();
            if (!st.fetch())
                failure = "no row";
            t.commit();
        } catch (const std::exception &e) {
            failure = e.what();
        }
    });
    desk.join();
    EXPECT_EQ(failure, "");
}

} // namespace
