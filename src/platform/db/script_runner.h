// Runs SQL scripts as the program carries them: Windows-1250 text with CR LF line ends, statements ended
// by the current terminator (changed by SET TERM), and "commit" lines that commit and carry on afresh.
#pragma once

#include "platform/db/db_error.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <functional>
#include <vector>

namespace kalvora::db
{

class Transaction;

// One statement of a script, as the engine gets it: the script's own bytes without the terminator.
struct ScriptStatement {
    QByteArray text;
    int line = 1;        // line of the script the statement starts on
    bool commit = false; // a "commit" line: commit and start a new transaction
};

// A statement of a script failed: the engine's error, with the statement's text and line.
class ScriptError : public DbError
{
public:
    ScriptError(const DbError &cause, const QString &statement, int line);

    const QString &statement() const { return m_statement; }
    int line() const { return m_line; }
    // The engine's message followed by the line and the failing statement.
    QString fullText() const;

private:
    QString m_statement;
    int m_line;
};

class ScriptRunner
{
public:
    explicit ScriptRunner(Transaction &transaction);

    // The script as Windows-1250 bytes, replacing the previous one.
    void setScript(const QByteArray &win1250) { m_script = win1250; }
    // The same from text in memory (characters outside Windows-1250 become '?').
    void setScriptText(const QString &text);
    const QByteArray &script() const { return m_script; }

    // Executes the script in the runner's transaction, starting it when it is not active. A "commit"
    // line commits and starts the transaction again; the transaction is left active after the last
    // statement, for the caller to commit. The first failing statement throws ScriptError and leaves
    // the transaction as it was at the failure: what was committed before stays committed.
    void execute();

    // How many statements the last execute() ran successfully, "commit" lines included.
    int executedCount() const { return m_executed; }

    // A script that commits part-way is a row of parts, each ended by a "commit" line. A run that
    // resumes after the first `parts` of them skips those; `beforeCommit` runs in the transaction of a
    // part just before its "commit" line commits it, with the number of parts then done, so that a
    // caller can record that number together with the part's own work.
    void setSkippedParts(int parts) { m_skippedParts = parts; }
    void setBeforeCommit(std::function<void(int partsDone)> callback)
    {
        m_beforeCommit = std::move(callback);
    }

    // Splits a script into statements. Terminators inside quoted text, quoted names and comments do
    // not count; SET TERM changes the terminator; isql's session settings (SET SQL DIALECT, SET NAMES,
    // SET AUTODDL) and empty statements are left out. Text after the last terminator is a statement.
    static std::vector<ScriptStatement> split(QByteArrayView script);

    // Executes one statement, given as Windows-1250 bytes, as it stands: no parameters are looked for,
    // so procedure bodies and EXECUTE BLOCK keep their ":variable" references. Throws DbError.
    static void executeStatement(Transaction &transaction, QByteArrayView win1250);

private:
    Transaction *m_transaction;
    QByteArray m_script;
    int m_executed = 0;
    int m_skippedParts = 0;
    std::function<void(int)> m_beforeCommit;
};

} // namespace kalvora::db
