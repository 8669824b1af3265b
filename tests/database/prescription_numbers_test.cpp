// Prescription numbers drawn by SP_RECEPTA and settled by RECEPTA_LEKI: a number reaches at most one
// prescription, a spoiled one never comes back, and V_RECEPTY_PULA counts what can still be drawn,
// also while two desks draw at the same moment.
#include "database/indeksy_procedury.h"
#include "database/support/fresh_database.h"
#include "database/support/plan.h"
#include "database/support/sql.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QSet>
#include <atomic>
#include <gtest/gtest.h>
#include <latch>
#include <thread>

using namespace kalvora;
using testdb::allRows;
using testdb::exec;
using testdb::scalar;

namespace
{

// A drawn number with the key of its RECEPTA row. The defaults, key 0 and an empty number, are
// also what an unnumbered prescription gets.
struct Drawn {
    int id = 0;
    QString number;
};

// One draw in a transaction of its own, committed as the printout's transaction would be.
Drawn draw(db::Connection &connection, const char *kind = "T", const QStringList &transactionParams = {})
{
    db::Transaction t(connection);
    // An empty list keeps the engine's default transaction. The parameters have to be set before
    // start().
    t.setParams(transactionParams);
    t.start();
    Drawn drawn;
    {
        // The statement lives in its own block, so it is closed and gone before the transaction
        // commits.
        db::Statement q(t, QStringLiteral("SELECT p.ID_RECEPTA, p.NUMER FROM SP_RECEPTA(:RODZAJ) p"));
        q.param(QStringLiteral("RODZAJ")).setString(QString::fromLatin1(kind));
        q.open();
        // Not a DbError, so the retry loop in TwoDesks does not take a missing row for a lock
        // conflict and ends that desk with a failure.
        if (!q.fetch())
            throw std::runtime_error("SP_RECEPTA returned no row");
        drawn.id = q.field(0).toInt();
        drawn.number = q.field(1).toString();
        EXPECT_FALSE(q.fetch()) << "one row only";
        q.close();
    }
    t.commit();
    return drawn;
}

class PrescriptionNumbers : public ::testing::Test
{
protected:
    PrescriptionNumbers() : connection(database.connect()) {}

    // A pool of `count` numbers "P<pool>-<n>" (the test does not need real check digits).
    void addPool(int pool, int count, const char *isDefault, const char *blocked = "N", int firstNumber = 1)
    {
        // The numbered places are filled from the lowest up: pool goes into each %1, then the two
        // flags into %2 and %3.
        exec(*connection,
             QStringLiteral("INSERT INTO RECEPTA_PULA (ID_RECEPTY_PULA, PERSONEL_ID, NAZWA, ZAKRES_OD, "
                            "ZAKRES_DO, DOMYSLNY, ZABLOKOWANA, OSOBA_ID, STAN) VALUES (%1, 1, 'Pula %1', "
                            "'od', 'do', '%2', '%3', 1, 'OK')")
                 .arg(pool)
                 .arg(QString::fromLatin1(isDefault), QString::fromLatin1(blocked)));
        // Numbers are 'NR-' and six digits, without the pool in them: firstNumber 200 and count 3
        // give NR-000200 to NR-000202. Two pools with the same firstNumber therefore hold equal
        // numbers in separate rows, which the overlapping pool test relies on.
        exec(*connection,
             QStringLiteral("EXECUTE BLOCK AS DECLARE VARIABLE N INTEGER = %2; BEGIN "
                            "WHILE (N < %2 + %3) DO BEGIN "
                            "INSERT INTO RECEPTA (RECEPTY_PULA_ID, NUMER, ZABLOKOWANA, WYSTAWIONA, OSOBA_ID, "
                            "STAN) VALUES (%1, 'NR-' || LPAD(:N, 6, '0'), 'N', 'N', 1, 'OK'); N = N + 1; "
                            "END END")
                 .arg(pool)
                 .arg(firstNumber)
                 .arg(count));
    }

    // What the view says can still be drawn from one pool: a pool of 3 reads 1 after two draws,
    // and a blocked pool reads 0 whatever it holds.
    int ile(int pool)
    {
        return scalar(*connection,
                      QStringLiteral("SELECT ILE FROM V_RECEPTY_PULA WHERE ID_RECEPTY_PULA = %1").arg(pool))
            .toInt();
    }

    // Two letters, WYSTAWIONA and then ZABLOKOWANA: NN is a free number, TN one that is drawn or
    // in use, TT a spoiled one.
    QString flags(int recepta)
    {
        return scalar(*connection,
                      QStringLiteral("SELECT WYSTAWIONA || ZABLOKOWANA FROM RECEPTA WHERE ID_RECEPTA = %1")
                          .arg(recepta))
            .toString();
    }

    // Gives the visit count drugs with DRUK 1 and one more, 'Niezaznaczony', with DRUK 0, so count
    // 2 makes three rows. Tests find the last one by name, so a second call in the same test would
    // make that name ambiguous.
    void addMarkedDrugs(int visit, int count)
    {
        // The percent sign in '100%' has no digit after it, so arg() leaves it alone.
        for (int i = 0; i < count; ++i)
            exec(*connection,
                 QStringLiteral("INSERT INTO WIZYTA_LEKI (ID_WIZYTA, ID_LEK, NAZWA, REFUNDACJA, DRUK) "
                                "VALUES (%1, 1, 'Lek %2', '100%', 1)")
                     .arg(visit)
                     .arg(i));
        exec(*connection,
             QStringLiteral("INSERT INTO WIZYTA_LEKI (ID_WIZYTA, ID_LEK, NAZWA, REFUNDACJA, DRUK) "
                            "VALUES (%1, 1, 'Niezaznaczony', '100%', 0)")
                 .arg(visit));
    }

    // Ends a draw for the visit's marked drugs. The task decides what becomes of the number: 4
    // keeps it and writes its key to the drugs, 3 gives it back, 5 spoils it. In each case the
    // marks are cleared.
    void settle(int task, int visit, int recepta)
    {
        exec(*connection,
             QStringLiteral("EXECUTE PROCEDURE RECEPTA_LEKI(%1, %2, %3)").arg(task).arg(visit).arg(recepta));
    }

    int count(const QString &sql) { return scalar(*connection, sql).toInt(); }

    testdb::FreshDatabase database;
    std::unique_ptr<db::Connection> connection;
};

TEST_F(PrescriptionNumbers, AnUnnumberedPrescriptionGetsKeyZero)
{
    // No pool was added, so this also shows that an unnumbered draw does not need one.
    const Drawn drawn = draw(*connection, "N");
    EXPECT_EQ(drawn.id, 0);
    EXPECT_TRUE(drawn.number.isEmpty());
}

TEST_F(PrescriptionNumbers, DrawingTakesTheNextFreeNumberOfTheDefaultUnblockedPool)
{
    addPool(1, 3, "N");           // not the default
    addPool(2, 3, "T", "T", 100); // default but blocked
    addPool(3, 3, "T", "N", 200); // the one to draw from
    EXPECT_EQ(ile(2), 0) << "nothing can be drawn from a blocked pool";
    EXPECT_EQ(ile(3), 3);

    const Drawn first = draw(*connection);
    const Drawn second = draw(*connection);
    EXPECT_EQ(first.number, QStringLiteral("NR-000200"));
    EXPECT_EQ(second.number, QStringLiteral("NR-000201"));
    EXPECT_EQ(ile(3), 1);
    EXPECT_EQ(ile(1), 3);
    EXPECT_EQ(flags(first.id), QStringLiteral("TN"));

    // The third and last number of pool 3. The next draw must fail and not fall back to pool 1,
    // which still has three numbers but is not the default.
    draw(*connection);
    EXPECT_EQ(ile(3), 0);
    try {
        draw(*connection);
        FAIL() << "an exhausted pool must not give a number";
    } catch (const db::DbError &error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("Brak wolnych numerów recept")))
            << error.message().toStdString();
    }
}

TEST_F(PrescriptionNumbers, EachTaskSettlesTheNumberAndClearsTheMarks)
{
    // The expected count through this test: 5 at the start, 4 after the confirmed print, 3 and
    // back to 4 for the returned number, 3 when that number is drawn again and 2 after the spoiled
    // one.
    addPool(1, 5, "T");
    addMarkedDrugs(10, 2);

    // 4: printed and confirmed.
    const Drawn printed = draw(*connection);
    settle(4, 10, printed.id);
    // Two rows carry the key, one for each marked drug. The unmarked drug of the same visit must
    // stay without one, as checked below.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM WIZYTA_LEKI WHERE RECEPTA_ID = %1").arg(printed.id)),
              2);
    EXPECT_EQ(flags(printed.id), QStringLiteral("TN"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM WIZYTA_LEKI WHERE ID_WIZYTA = 10 AND DRUK = 1")), 0);
    EXPECT_TRUE(scalar(*connection,
                       QStringLiteral("SELECT RECEPTA_ID FROM WIZYTA_LEKI WHERE NAZWA = 'Niezaznaczony'"))
                    .isNull());
    EXPECT_EQ(ile(1), 4);

    // 3: nothing printed, the number goes back and is drawn again.
    exec(*connection, QStringLiteral("UPDATE WIZYTA_LEKI SET DRUK = 1 WHERE NAZWA = 'Niezaznaczony'"));
    const Drawn unused = draw(*connection);
    EXPECT_EQ(ile(1), 3);
    // The number turns free again, and the drug loses its mark without getting a key.
    settle(3, 10, unused.id);
    EXPECT_EQ(flags(unused.id), QStringLiteral("NN"));
    EXPECT_EQ(ile(1), 4);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM WIZYTA_LEKI WHERE ID_WIZYTA = 10 AND DRUK = 1")), 0);
    EXPECT_TRUE(scalar(*connection,
                       QStringLiteral("SELECT RECEPTA_ID FROM WIZYTA_LEKI WHERE NAZWA = 'Niezaznaczony'"))
                    .isNull());
    // The returned number comes before the untouched ones. This draw is not settled, so the number
    // stays issued and counts as used from here on.
    EXPECT_EQ(draw(*connection).id, unused.id);

    // 5: printed, not confirmed: the number is on paper and is never drawn again.
    exec(*connection, QStringLiteral("UPDATE WIZYTA_LEKI SET DRUK = 1 WHERE NAZWA = 'Niezaznaczony'"));
    const Drawn spoiled = draw(*connection);
    settle(5, 10, spoiled.id);
    EXPECT_EQ(flags(spoiled.id), QStringLiteral("TT"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM WIZYTA_LEKI WHERE ID_WIZYTA = 10 AND DRUK = 1")), 0);
    // Of five numbers the confirmed, the redrawn and the spoiled one are gone.
    EXPECT_EQ(ile(1), 2);
    // Giving back a spoiled or an attached number does nothing.
    settle(3, 10, spoiled.id);
    // Task 3 frees a number that is drawn but not yet settled. Here the number already belongs to
    // printed drugs, and freeing it would let it reach a second prescription.
    settle(3, 10, printed.id);
    EXPECT_EQ(flags(spoiled.id), QStringLiteral("TT"));
    EXPECT_EQ(flags(printed.id), QStringLiteral("TN"));
    EXPECT_EQ(ile(1), 2);

    // An unnumbered prescription: the drugs are marked printed with key 0.
    exec(*connection, QStringLiteral("UPDATE WIZYTA_LEKI SET DRUK = 1 WHERE NAZWA = 'Niezaznaczony'"));
    settle(4, 10, draw(*connection, "N").id);
    EXPECT_EQ(count(QStringLiteral("SELECT RECEPTA_ID FROM WIZYTA_LEKI WHERE NAZWA = 'Niezaznaczony'")), 0);
    EXPECT_EQ(ile(1), 2);
}

TEST_F(PrescriptionNumbers, ANumberIssuedUnderAnOverlappingPoolIsNotDrawnAgain)
{
    addPool(1, 3, "T");
    // Takes NR-000001, the number that the second pool will hold again in a row of its own.
    const Drawn first = draw(*connection);
    settle(4, 10, first.id);
    // The same range entered again as a new default pool.
    exec(*connection, QStringLiteral("UPDATE RECEPTA_PULA SET ZABLOKOWANA = 'T'"));
    addPool(2, 3, "T");
    // Three rows were added, but NR-000001 was already issued under pool 1, so the view counts two
    // and the next draw starts at NR-000002.
    EXPECT_EQ(ile(2), 2);
    EXPECT_EQ(draw(*connection).number, QStringLiteral("NR-000002"));
}

TEST_F(PrescriptionNumbers, ADrawGoesStraightToTheFirstFreeNumberWhateverThePoolHolds)
{
    EXPECT_TRUE(testdb::planOf(*connection, database::freeNumbersOfPool())
                    .contains(QStringLiteral("IDX_RECEPTA_WOLNA")))
        << testdb::planOf(*connection, database::freeNumbersOfPool()).toStdString();

    addPool(1, 10, "T");
    const qint64 small =
        testdb::recordsRead(*connection, QStringLiteral("RECEPTA"), [&] { draw(*connection); });
    exec(*connection, QStringLiteral("UPDATE RECEPTA_PULA SET DOMYSLNY = 'N'"));
    // A pool of 30,000 whose first 20,000 numbers are issued or spoiled.
    addPool(2, 30000, "T", "N", 1000);
    exec(*connection, QStringLiteral("UPDATE RECEPTA SET WYSTAWIONA = IIF(MOD(ID_RECEPTA, 2) = 0, 'T', 'N'), "
                                     "ZABLOKOWANA = IIF(MOD(ID_RECEPTA, 2) = 1, 'T', 'N') "
                                     "WHERE RECEPTY_PULA_ID = 2 AND NUMER < 'NR-021000'"));
    // Numbers are issued one at a time in a practice, and the engine clears the index entries of their
    // old versions as it goes; a full read does that for all of them at once here.
    count(QStringLiteral("SELECT COUNT(*) FROM RECEPTA"));
    Drawn drawn;
    const qint64 large =
        testdb::recordsRead(*connection, QStringLiteral("RECEPTA"), [&] { drawn = draw(*connection); });
    EXPECT_EQ(drawn.number, QStringLiteral("NR-021000"));
    EXPECT_LE(large, small + 2) << "records read: " << small << " from 10 numbers, " << large
                                << " from 30,000";
}

// Desks drawing in the engine's default transactions, and in read-committed ones that wait for a
// lock or fail at once.
class TwoDesks : public PrescriptionNumbers, public ::testing::WithParamInterface<QStringList>
{
};

TEST_P(TwoDesks, DrawingAtOnceNeverGetTheSameNumber)
{
    const QStringList transactionParams = GetParam();
    constexpr int perDesk = 500;
    // 1007 numbers for 1000 draws. The seven spare ones keep the pool from running out and show at
    // the end that a failed draw uses up no number.
    addPool(1, 2 * perDesk + 7, "T");
    // Closed while the desks work on connections of their own, and opened again for the final
    // counts.
    connection->close();

    std::atomic<int> conflicts{0};
    // Each desk writes to its own slot in both arrays, so no lock is needed. The main thread reads
    // them after the joins.
    std::vector<Drawn> drawn[2];
    std::string failures[2];
    // Both desks are connected before either draws, so that their draws overlap.
    std::latch connected(2);
    // The work of one desk. An exception that left a thread's function would end the whole
    // process, so the outer catch turns it into text for the main thread to check.
    auto desk = [&](int which) {
        try {
            db::Connection own;
            database.configure(own);
            try {
                own.open();
            } catch (...) {
                // A desk that cannot connect still counts down, otherwise the other one would wait
                // at the latch for ever.
                connected.count_down();
                throw;
            }
            connected.arrive_and_wait();
            // Counts successful draws, so a conflict costs another attempt and each desk still
            // ends with exactly 500 numbers.
            while (int(drawn[which].size()) < perDesk) {
                try {
                    drawn[which].push_back(draw(own, "T", transactionParams));
                } catch (const db::DbError &error) {
                    // A lock conflict may be reported to a desk; it then simply draws again.
                    if (!error.isLockConflict())
                        throw;
                    ++conflicts;
                }
            }
        } catch (const std::exception &e) {
            failures[which] = e.what();
        }
    };
    std::thread first(desk, 0);
    std::thread second(desk, 1);
    first.join();
    second.join();
    // Checked before the lists, because a desk that stopped early would also make the set sizes
    // wrong and hide the real cause.
    ASSERT_EQ(failures[0], "");
    ASSERT_EQ(failures[1], "");

    // Sets drop duplicates, so 1000 entries from 1000 draws mean that no two draws agreed. Keys
    // and numbers are checked apart because two rows may carry the same number.
    QSet<int> keys;
    QSet<QString> numbers;
    for (const auto &list : drawn)
        for (const Drawn &d : list) {
            keys.insert(d.id);
            numbers.insert(d.number);
        }
    EXPECT_EQ(keys.size(), 2 * perDesk);
    EXPECT_EQ(numbers.size(), 2 * perDesk);
    connection->open();
    EXPECT_EQ(ile(1), 7);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM RECEPTA WHERE WYSTAWIONA = 'T'")), 2 * perDesk);
    // Printed and not checked, since the count depends on how the two threads happen to meet.
    std::cout << "lock conflicts reported to the desks: " << conflicts << "\n";
}

// The last two sets differ in what a draw does when the other desk holds a lock: wait for it, or
// report the conflict at once, which sends the desk round its retry loop.
INSTANTIATE_TEST_SUITE_P(Transactions, TwoDesks,
                         ::testing::Values(QStringList{},
                                           QStringList{QStringLiteral("read_committed"),
                                                       QStringLiteral("rec_version"), QStringLiteral("wait")},
                                           QStringList{QStringLiteral("read_committed"),
                                                       QStringLiteral("rec_version"),
                                                       QStringLiteral("nowait")}));

} // namespace
