// Two desks as two processes against one Firebird server over TCP: what one desk does to the shared
// database the other sees, and work done at the same moment does not collide.
#include "core/seams.h"
#include "database/aktualizacje.h"
#include "database/support/desk_process.h"
#include "database/support/firebird_server.h"
#include "database/support/sql.h"
#include "database/upgrade_run.h"
#include "database/upgrade_steps.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QSet>
#include <QStringList>
#include <QTimer>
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

// The same database brought up from 140 at two desks at once: one upgrades while the other waits (or,
// past its limit, is told that another desk is upgrading), and every step runs exactly once.
struct UpgradeCase {
    const char *name;
    int secondDeskWaitsMs;
    bool secondDeskGivesUp;
};

class TwoDesksUpgrading : public ::testing::TestWithParam<UpgradeCase>
{
};

TEST_P(TwoDesksUpgrading, OneDeskUpgradesAndEveryStepRunsOnce)
{
    KALVORA_SERVER_OR_SKIP(server);
    const UpgradeCase c = GetParam();
    if (DeskProcess::role() == QLatin1String(secondDesk)) {
        // The second desk logs in while the first upgrades: the program's upgrade window on its connection.
        auto connection = server.connect(DeskProcess::database());
        core::ScriptedMessages boxes;
        ASSERT_TRUE(DeskProcess::waitFromDesk(QStringLiteral("trwa")));
        database::TF_Aktualizacje okno(*connection);
        okno.setPauseMilliseconds(0);
        okno.setWaitForOtherDeskMilliseconds(c.secondDeskWaitsMs);
        bool told = false;
        QTimer watch;
        watch.setInterval(20);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (!told && okno.isVisible() &&
                okno.titleText() == QStringLiteral("Aktualizacja na innym stanowisku...")) {
                told = true;
                DeskProcess::signalFromDesk(QStringLiteral("czeka"));
            }
        });
        watch.start();
        if (c.secondDeskGivesUp) {
            try {
                okno.Spr_aktualizacje();
                ADD_FAILURE() << "the second desk upgraded beside the first";
            } catch (const db::DbError &error) {
                EXPECT_EQ(error.message(), QString::fromUtf8(database::otherDeskUpgradingMessage));
            }
            // Read while the first desk still holds its lock and has run no step.
            EXPECT_EQ(database::UpgradeRun(*connection).currentVersion(), 140);
            DeskProcess::signalFromDesk(QStringLiteral("odmowa"));
        } else {
            EXPECT_TRUE(okno.Spr_aktualizacje());
            EXPECT_EQ(okno.lastMaximum(), 0) << "the other desk had done every step";
            EXPECT_EQ(database::UpgradeRun(*connection).currentVersion(), database::currentSchemaVersion);
        }
        EXPECT_TRUE(told);
        EXPECT_TRUE(okno.waitedForOtherDesk());
        EXPECT_FALSE(okno.isVisible());
        EXPECT_TRUE(boxes.shown.empty());
        return;
    }

    const QString path = server.createDatabase(140);
    auto connection = server.connect(path);
    DeskProcess second(QString::fromLatin1(secondDesk), path);
    database::UpgradeRun run(*connection);
    run.setPauseMilliseconds(0);
    database::UpgradeObserver observer;
    observer.started = [&](int, int) {
        // This desk holds the lock now: the other desk starts and must find it taken.
        second.signal(QStringLiteral("trwa"));
        EXPECT_TRUE(second.waitFor(QStringLiteral("czeka"))) << second.output().toStdString();
        if (c.secondDeskGivesUp) {
            EXPECT_TRUE(second.waitFor(QStringLiteral("odmowa"))) << second.output().toStdString();
        }
    };
    observer.stepFailed = [](int step, const QString &message, const QString &) {
        ADD_FAILURE() << "step " << step << ": " << message.toStdString();
    };
    run.setObserver(observer);
    const database::UpgradeResult result = run.run();
    ASSERT_TRUE(second.finish()) << second.output().toStdString();

    EXPECT_TRUE(result.ranSteps);
    EXPECT_EQ(result.versionAfter, database::currentSchemaVersion);
    EXPECT_EQ(testdb::scalar(*connection, QStringLiteral("SELECT COUNT(*) FROM WERSJA WHERE MODUL = 'BAZA' "
                                                         "AND PELNY_NUMER = '201702'"))
                  .toInt(),
              database::currentSchemaVersion - 140);
    EXPECT_EQ(
        testdb::scalar(*connection, QStringLiteral("SELECT COUNT(*) FROM SL_KASA_CHORYCH WHERE KRAJOWY = 0"))
            .toInt(),
        29)
        << "the foreign insurers of step 159 are there once";
}

INSTANTIATE_TEST_SUITE_P(Desks, TwoDesksUpgrading,
                         ::testing::Values(UpgradeCase{"SecondDeskWaits", 120000, false},
                                           UpgradeCase{"SecondDeskIsToldAfterItsLimit", 300, true}),
                         [](const ::testing::TestParamInfo<UpgradeCase> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
