// The schema upgrade run without its window; see upgrade_run.h.
#include "database/upgrade_run.h"

#include "core/komunikaty.h"
#include "database/brak_miejsca.h"
#include "database/indeksy.h"
#include "database/naprawa.h"
#include "database/scripts.h"
#include "database/upgrade_steps.h"
#include "platform/db/connection.h"
#include "platform/db/db_error.h"
#include "platform/db/script_runner.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QElapsedTimer>
#include <QFileInfo>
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

// How far a step that commits part-way got: one row of WERSJA outside the version records (its MODUL
// is not 'BAZA'), written in the same transaction as each part's work and removed together with the
// step's version record. A run that was killed or failed after a part resumes after it.
const char *const czesci_kroku = "SELECT PELNY_NUMER FROM WERSJA WHERE ID_WERSJA = 0 AND MODUL = 'KROK' "
                                 "AND NUMER_1 = :KROK";
const char *const zapisz_czesci = "UPDATE OR INSERT INTO WERSJA (ID_WERSJA, MODUL, PELNY_NUMER, NUMER_1) "
                                  "VALUES (0, 'KROK', :CZESCI, :KROK) MATCHING (ID_WERSJA)";
const char *const usun_czesci = "DELETE FROM WERSJA WHERE ID_WERSJA = 0 AND MODUL = 'KROK'";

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
            db::Statement oldest(m_transaction,
                                 QStringLiteral("SELECT MIN(ID_WERSJA) FROM WERSJA WHERE MODUL = 'BAZA'"));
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
    // Before any step: what a run killed during a commit left behind goes, and the indexes are made
    // (step 137 changes every patient through a trigger that needs one of them).
    sweepAndIndex(version < m_target);
    if (version >= m_target) {
        result.versionAfter = version;
        return result;
    }

    result.ranSteps = true;
    notify(m_observer.started, version, m_target - version);
    for (int step = version + 1; step <= m_target; ++step) {
        const bool done = runStep(step);
        notify(m_observer.stepDone, step);
        if (!done) {
            // A later step builds on this one: recording it would leave the failed step behind for good.
            result.failedSteps.push_back(step);
            break;
        }
        notify(m_observer.pause, m_pauseMs);
    }
    // Tables the steps made get their indexes in this run too.
    sweepAndIndex(false);
    notify(m_observer.finished);
    result.versionAfter = currentVersion();
    return result;
}

// Without the sweep or the indexes the program goes on as before, so a failure (another desk holding a
// table) is only logged.
void UpgradeRun::sweepAndIndex(bool sweep)
{
    try {
        if (sweep) {
            sweepSchemaTables(*m_connection);
            releaseOrphanedTablePages(*m_connection);
        }
        createMissingIndexes(*m_connection);
    } catch (const db::DbError &e) {
        core::dopisz_do_dziennika(QStringLiteral("Aktualizacje"), e.message());
    }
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
        const QString folder = db::Connection::isLocalName(m_connection->databaseName())
                                   ? QFileInfo(m_connection->databaseName()).absolutePath()
                                   : m_connection->databaseName();
        notify(m_observer.stepFailed, step,
               withDiskFullNotice(error.message(), folder,
                                  QStringLiteral("krok %1 aktualizacji nie został wykonany.").arg(step)),
               statement);
        return false;
    }
    notify(m_observer.stepRecorded, step);
    return true;
}

void UpgradeRun::runBuiltinStep(int step)
{
    const int partsDone = builtinStepRunsScript(step) ? committedParts(step) : 0;
    m_transaction->start();
    if (partsDone == 0) {
        for (const QByteArray &statement : builtinStatements(step))
            db::ScriptRunner::executeStatement(*m_transaction, statement);
    }
    if (builtinStepRunsScript(step))
        runScriptParts(step, partsDone);
    finishStep(QString::number(step), step);
}

void UpgradeRun::runScriptStep(int step)
{
    const int partsDone = committedParts(step);
    m_transaction->start();
    runScriptParts(step, partsDone);
    finishStep(QString::fromLatin1(programVersionNumber), step);
    reconnect();
}

void UpgradeRun::runScriptParts(int step, int partsDone)
{
    db::ScriptRunner runner(*m_transaction);
    runner.setScript(upgradeScript(step));
    runner.setSkippedParts(partsDone);
    runner.setBeforeCommit([this, step](int parts) { recordParts(step, parts); });
    runner.execute();
}

// The step's version record commits with the last of its work, and its part record goes with it.
void UpgradeRun::finishStep(const QString &fullNumber, int step)
{
    if (!m_transaction->isActive())
        m_transaction->start();
    recordVersion(fullNumber, step);
    db::Statement clear(*m_transaction, QString::fromLatin1(usun_czesci));
    clear.execute();
    m_transaction->commit();
}

int UpgradeRun::committedParts(int step)
{
    m_transaction->start();
    int parts = 0;
    {
        db::Statement query(*m_transaction, QString::fromLatin1(czesci_kroku));
        query.param(QStringLiteral("KROK")).setInt(step);
        query.open();
        if (query.fetch())
            parts = query.field(0).toVariant().toInt();
        query.close();
    }
    m_transaction->commit();
    return parts;
}

void UpgradeRun::recordParts(int step, int parts)
{
    db::Statement write(*m_transaction, QString::fromLatin1(zapisz_czesci));
    write.param(QStringLiteral("CZESCI")).setString(QString::number(parts));
    write.param(QStringLiteral("KROK")).setInt(step);
    write.execute();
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
