// The schema upgrade run without its window; see upgrade_run.h.
#include "database/upgrade_run.h"

#include "database/scripts.h"
#include "database/upgrade_steps.h"
#include "platform/db/connection.h"
#include "platform/db/db_error.h"
#include "platform/db/script_runner.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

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

UpgradeResult UpgradeRun::run()
{
    UpgradeResult result;
    const int version = currentVersion();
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
