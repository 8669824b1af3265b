// The schema upgrade run without its window: reads the version recorded in WERSJA, runs every later
// step up to the current version, records each step that succeeds and stops at the first that fails.
#pragma once

#include "database/upgrade_steps.h"

#include <QString>
#include <functional>
#include <vector>

namespace kalvora::db
{
class Connection;
class Transaction;
} // namespace kalvora::db

namespace kalvora::database
{

// What the run tells whoever shows it: the window of TF_Aktualizacje, or the command line.
struct UpgradeObserver {
    // The run has steps to do: from the step after `version` up to the last one, `count` in all.
    std::function<void(int version, int count)> started;
    // A step ran and its version was recorded (only steps 132 and later are recorded).
    std::function<void(int step)> stepRecorded;
    // A step failed: its work since its last committed part was rolled back, its version not recorded,
    // and the run stops; the next run starts again at this step. `message` is the engine's text and
    // `statement` the failing statement of a script (empty for a built-in statement).
    std::function<void(int step, const QString &message, const QString &statement)> stepFailed;
    // After every step, whether it did anything or not: the progress bar moves on.
    std::function<void(int step)> stepDone;
    // The pause after every step, in milliseconds: the window keeps processing messages meanwhile.
    std::function<void(int milliseconds)> pause;
    // The run is over (only when started was called).
    std::function<void()> finished;
    // Another desk is upgrading the same database: this run waits for it (called at every attempt, with
    // the milliseconds waited so far).
    std::function<void(int waitedMs)> waitingForOtherDesk;
};

struct UpgradeResult {
    int versionBefore = 0;        // as read from WERSJA, 0 without a record
    int versionAfter = 0;         // as read from WERSJA at the end
    std::vector<int> failedSteps; // the step the run stopped at, when one failed
    bool ranSteps = false;        // false when the database was already up to date
};

class UpgradeRun
{
public:
    // The run works on the program's shared connection, in a transaction of its own, and closes and
    // reopens the connection after every script step that succeeded.
    explicit UpgradeRun(db::Connection &connection);
    ~UpgradeRun();
    UpgradeRun(const UpgradeRun &) = delete;
    UpgradeRun &operator=(const UpgradeRun &) = delete;

    void setObserver(UpgradeObserver observer) { m_observer = std::move(observer); }
    // The pause between steps; 50 ms in the program, 0 for tests and measurements.
    void setPauseMilliseconds(int milliseconds) { m_pauseMs = milliseconds; }
    // The last step to run (currentSchemaVersion in the program); lower values leave a database part-way.
    void setTargetVersion(int version) { m_target = version; }
    // How long a run waits for another desk's run on the same database before it gives up.
    void setWaitForOtherDeskMilliseconds(int milliseconds) { m_waitForOtherDeskMs = milliseconds; }

    // The current schema version: NUMER_1 of the BAZA record with the greatest key, 0 without one.
    // Throws DbError.
    int currentVersion();

    // The run itself: first the indexes every database needs (createMissingIndexes; a failure there
    // goes to error.txt), then the steps. Errors while reading the version escape as DbError; the
    // error of a step is reported to the observer and ends the run.
    //
    // Desks sharing a database on a server upgrade one at a time: a run with steps to do first locks the
    // oldest WERSJA row on an attachment of its own, held until the run ends. A desk that finds it locked
    // waits for the other desk's run and then reads the version again, which is normally current by then.
    // (The lock is on the oldest version record of the schema, never on a step's part record.)
    // Waiting longer than the limit throws DbError with otherDeskUpgradingMessage.
    UpgradeResult run();

private:
    class DeskLock;
    void takeDeskLock(DeskLock &lock);
    // Sweeps what a killed run left (when `sweep`) and makes the missing indexes; failures are logged.
    void sweepAndIndex(bool sweep);
    bool runStep(int step);
    void runBuiltinStep(int step);
    void runScriptStep(int step);
    void runScriptParts(int step, int partsDone);
    void finishStep(const QString &fullNumber, int step);
    int committedParts(int step);
    void recordParts(int step, int parts);
    void recordVersion(const QString &fullNumber, int step);
    void reconnect();

    db::Connection *m_connection;
    db::Transaction *m_transaction;
    UpgradeObserver m_observer;
    int m_pauseMs = 50;
    int m_target = currentSchemaVersion;
    int m_waitForOtherDeskMs = 10 * 60 * 1000;
};

// What a desk is told when another desk's upgrade does not end within the limit.
inline constexpr const char *otherDeskUpgradingMessage =
    "Baza danych jest aktualizowana na innym stanowisku. Spróbuj zalogować się za chwilę.";

} // namespace kalvora::database
