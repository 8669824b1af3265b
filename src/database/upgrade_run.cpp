// The schema upgrade run without its window; see upgrade_run.h.
#include "database/upgrade_run.h"

#include "database/scripts.h"
#include "database/upgrade_steps.h"
#include "platform/db/connection.h"
#include "platform/db/db_error.h"
#include "platform/db/script_runner.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QElapsedTimer>
#include <QThread>
#include <optional>

namespace kalvora::database
{

namespace
{

const char *const pyt_baza_wersja = "SELECT FIRST 1 a.ID_WERSJA, a.MODUL, a.NUMER_1\n"
                                    "FROM WERSJA a where a.MODUL='BAZA'\n"
                                    "ORDER BY A.ID_WERSJA desc";

const char *const dodaje_wpis = "INSERT INTO WERSJA (ID_WERSJA, MODUL, PELNY_NUMER,NUMER_1)\n"
                                " VALUES (1, 'BAZA','1',1)";

const char *const zmiana_wersa_baza = "INSERT INTO WERSJA (ID_WERSJA, MODUL, PELNY_NUMER, NUMER_1)\n"
                                      " VALUES (gen_id(GEN_GRUPA_KRWI,1000), 'BAZA', :PELNY_NUMER,:NUMER)";

template <typename F, typename... A> void notify(const F &callback, A &&...args)
{
    if (callback)
        callback(std::forward<A>(args)...);
}

} // namespace

// The lock that keeps two desks from upgrading one database at once: a row lock on the oldest WERSJA row,
// on an attachment of its own, because the run closes and reopens the shared connection between steps.
class UpgradeRun::DeskLock
{
public:
    explicit DeskLock(const db::Connection &shared)
    {
        m_connection.setDatabaseName(shared.databaseName());
        m_connection.setUserName(shared.userName());
        m_connection.setPassword(shared.password());
        m_connection.setRoleName(shared.roleName());
        m_connection.setCharacterSet(shared.characterSet());
        m_connection.setSqlDialect(shared.sqlDialect());
        m_connection.setConnectTimeout(shared.connectTimeout());
        // Another desk's lock is reported at once; the run itself decides how long to wait.
        m_transaction.setParams(
            {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")});
    }
    ~DeskLock()
    {
        try {
            if (m_transaction.isActive())
                m_transaction.rollback();
            m_connection.close();
        } catch (const db::DbError &) {
            // The lock goes with the attachment in any case.
        }
    }

    // True when this desk holds the lock now (also when there is no row to lock), false when another
    // desk holds it. Other errors escape.
    bool tryTake()
    {
        m_connection.open();
        m_transaction.start();
        try {
            db::Statement oldest(m_transaction, QStringLiteral("SELECT MIN(ID_WERSJA) FROM WERSJA"));
            oldest.open();
            if (!oldest.fetch() || oldest.field(0).isNull())
                return true;
            const int id = oldest.field(0).toInt();
            oldest.close();
            db::Statement lock(
                m_transaction,
                QStringLiteral("SELECT ID_WERSJA FROM WERSJA WHERE ID_WERSJA = :ID WITH LOCK"));
            lock.param(QStringLiteral("ID")).setInt(id);
            lock.open();
            lock.fetch();
            return true;
        } catch (const db::DbError &error) {
            m_transaction.rollback();
            if (error.isLockConflict())
                return false;
            throw;
        }
    }

private:
    db::Connection m_connection;
    db::Transaction m_transaction{m_connection};
};

UpgradeRun::UpgradeRun(db::Connection &connection)
    : m_connection(&connection), m_transaction(new db::Transaction(connection))
{
}

UpgradeRun::~UpgradeRun()
{
    delete m_transaction;
}

int UpgradeRun::currentVersion()
{
    m_transaction->start();
    int version = 0;
    {
        db::Statement query(*m_transaction, QString::fromLatin1(pyt_baza_wersja));
        query.open();
        if (query.fetch())
            version = query.value(QStringLiteral("NUMER_1")).toInt();
        query.close();
    }
    m_transaction->commit();
    return version;
}

void UpgradeRun::takeDeskLock(DeskLock &lock)
{
    QElapsedTimer waited;
    waited.start();
    while (!lock.tryTake()) {
        if (waited.elapsed() >= m_waitForOtherDeskMs)
            throw db::DbError(QString::fromUtf8(otherDeskUpgradingMessage));
        notify(m_observer.waitingForOtherDesk, int(waited.elapsed()));
        if (m_observer.pause)
            m_observer.pause(200);
        else
            QThread::msleep(200);
    }
}

UpgradeResult UpgradeRun::run()
{
    UpgradeResult result;
    int version = currentVersion();
    std::optional<DeskLock> lock;
    if (version < m_target) {
        lock.emplace(*m_connection);
        takeDeskLock(*lock);
        // Another desk may have upgraded the database while this one waited.
        version = currentVersion();
    }
    result.versionBefore = version;
    if (version == 0) {
        m_transaction->start();
        {
            db::Statement insert(*m_transaction, QString::fromLatin1(dodaje_wpis));
            insert.execute();
        }
        m_transaction->commit();
    }
    if (version >= m_target) {
        result.versionAfter = version;
        return result;
    }

    result.ranSteps = true;
    notify(m_observer.started, version, m_target - version);
    for (int step = version + 1; step <= m_target; ++step) {
        if (!runStep(step))
            result.failedSteps.push_back(step);
        notify(m_observer.stepDone, step);
        notify(m_observer.pause, m_pauseMs);
    }
    notify(m_observer.finished);
    result.versionAfter = currentVersion();
    return result;
}

bool UpgradeRun::runStep(int step)
{
    if (!isBuiltinStep(step) && !isScriptStep(step))
        return true;
    try {
        if (isBuiltinStep(step))
            runBuiltinStep(step);
        else
            runScriptStep(step);
    } catch (const db::DbError &error) {
        const auto *scriptError = dynamic_cast<const db::ScriptError *>(&error);
        const QString statement = scriptError ? scriptError->statement() : QString();
        if (m_transaction->isActive()) {
            try {
                m_transaction->rollback();
            } catch (const db::DbError &) {
                // The step's failure is what the user needs to see; the transaction is gone either way.
            }
        }
        notify(m_observer.stepFailed, step, error.message(), statement);
        return false;
    }
    notify(m_observer.stepRecorded, step);
    return true;
}

void UpgradeRun::runBuiltinStep(int step)
{
    m_transaction->start();
    for (const QByteArray &statement : builtinStatements(step))
        db::ScriptRunner::executeStatement(*m_transaction, statement);
    if (builtinStepRunsScript(step)) {
        db::ScriptRunner runner(*m_transaction);
        runner.setScript(upgradeScript(step));
        runner.execute();
        m_transaction->commit();
        m_transaction->start();
    }
    recordVersion(QString::number(step), step);
    m_transaction->commit();
}

void UpgradeRun::runScriptStep(int step)
{
    db::ScriptRunner runner(*m_transaction);
    runner.setScript(upgradeScript(step));
    m_transaction->start();
    runner.execute();
    recordVersion(QString::fromLatin1(programVersionNumber), step);
    if (m_transaction->isActive())
        m_transaction->commit();
    reconnect();
}

void UpgradeRun::recordVersion(const QString &fullNumber, int step)
{
    db::Statement insert(*m_transaction, QString::fromLatin1(zmiana_wersa_baza));
    insert.param(QStringLiteral("PELNY_NUMER")).setString(fullNumber);
    insert.param(QStringLiteral("NUMER")).setInt(step);
    insert.execute();
}

void UpgradeRun::reconnect()
{
    m_connection->close();
    m_connection->open();
}

} // namespace kalvora::database
