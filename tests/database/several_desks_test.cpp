// Two desks as two processes against one Firebird server over TCP: what one desk does to the shared
// database the other sees, and work done at the same moment does not collide.
#include "database/support/desk_process.h"
#include "database/support/firebird_server.h"
#include "database/support/sql.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QSet>
#include <QStringList>
#include <gtest/gtest.h>

using namespace kalvora;
using testdb::DeskProcess;

namespace
{

constexpr const char *secondDesk = "druga";

// A prescription number drawn in a transaction of its own, committed as the printout does; a lock conflict
// reported to the desk is drawn again, as the user would print again.
QString drawNumber(db::Connection &connection)
{
    for (;;) {
        try {
            db::Transaction t(connection);
            t.start();
            QString number;
            {
                db::Statement q(t, QStringLiteral("SELECT p.ID_RECEPTA, p.NUMER FROM SP_RECEPTA(:RODZAJ) p"));
                q.param(QStringLiteral("RODZAJ")).setString(QStringLiteral("T"));
                q.open();
                if (!q.fetch())
                    throw std::runtime_error("SP_RECEPTA returned no row");
                number = q.field(1).toString();
            }
            t.commit();
            return number;
        } catch (const db::DbError &error) {
            if (!error.isLockConflict())
                throw;
        }
    }
}

QStringList drawNumbers(db::Connection &connection, int count)
{
    QStringList numbers;
    while (numbers.size() < count)
        numbers << drawNumber(connection);
    return numbers;
}

constexpr int perDesk = 500;

TEST(SeveralDesks, TwoProcessesDrawingFromOnePoolNeverGetTheSameNumber)
{
    KALVORA_SERVER_OR_SKIP(server);
    if (DeskProcess::role() == QLatin1String(secondDesk)) {
        auto connection = server.connect(DeskProcess::database());
        DeskProcess::signalFromDesk(QStringLiteral("polaczona"));
        ASSERT_TRUE(DeskProcess::waitFromDesk(QStringLiteral("start")));
        DeskProcess::signalFromDesk(QStringLiteral("numery"),
                                    drawNumbers(*connection, perDesk).join('\n').toUtf8());
        return;
    }

    const QString path = server.createDatabase();
    auto connection = server.connect(path);
    testdb::exec(*connection, QStringLiteral("INSERT INTO RECEPTA_PULA (ID_RECEPTY_PULA, PERSONEL_ID, NAZWA, "
                                             "ZAKRES_OD, ZAKRES_DO, DOMYSLNY, ZABLOKOWANA, OSOBA_ID, STAN) "
                                             "VALUES (1, 1, 'Pula', 'od', 'do', 'T', 'N', 1, 'OK')"));
    testdb::exec(
        *connection,
        QStringLiteral("EXECUTE BLOCK AS DECLARE VARIABLE N INTEGER = 1; BEGIN "
                       "WHILE (N <= %1) DO BEGIN "
                       "INSERT INTO RECEPTA (RECEPTY_PULA_ID, NUMER, ZABLOKOWANA, WYSTAWIONA, OSOBA_ID, "
                       "STAN) VALUES (1, 'NR-' || LPAD(:N, 6, '0'), 'N', 'N', 1, 'OK'); N = N + 1; "
                       "END END")
            .arg(2 * perDesk + 7));

    DeskProcess second(QString::fromLatin1(secondDesk), path);
    ASSERT_TRUE(second.waitFor(QStringLiteral("polaczona"))) << second.output().toStdString();
    // Both desks are connected before either draws, so that their draws overlap.
    second.signal(QStringLiteral("start"));
    const QStringList mine = drawNumbers(*connection, perDesk);
    ASSERT_TRUE(second.finish()) << second.output().toStdString();

    const QStringList theirs = QString::fromUtf8(second.content(QStringLiteral("numery"))).split('\n');
    ASSERT_EQ(theirs.size(), perDesk);
    QSet<QString> distinct(mine.begin(), mine.end());
    distinct.unite(QSet<QString>(theirs.begin(), theirs.end()));
    EXPECT_EQ(distinct.size(), 2 * perDesk);
    EXPECT_EQ(testdb::scalar(*connection, QStringLiteral("SELECT ILE FROM V_RECEPTY_PULA")).toInt(), 7);
}

} // namespace
