// A second program on the same local database as a real process: a copy of the running test that runs
// the embedded engine from the program folder's root, as the program does, and keeps the database open
// until it is told to end.
#pragma once

#include <QProcess>
#include <QString>

namespace kalvora::test
{

// How a test file uses it: one case that only runs in the child,
//
//   TEST(Holder, KeepsTheDatabaseOpen) { test::DatabaseHolder::runInChild(); }
//
// and in the tests, DatabaseHolder holder(folder, "Holder.KeepsTheDatabaseOpen").
class DatabaseHolder
{
public:
    // Starts the child on the program folder `folder` (its setup.ini names the database) and waits until
    // it has the database open. `testName` is the case that calls runInChild().
    DatabaseHolder(const QString &folder, const QString &testName);
    ~DatabaseHolder();
    DatabaseHolder(const DatabaseHolder &) = delete;
    DatabaseHolder &operator=(const DatabaseHolder &) = delete;

    // False when the child could not open the database (lastError() says why).
    bool ready() const { return m_ready; }
    // What the child printed so far (for failure messages).
    QString output() const { return m_output; }

    // Asks the child to add a patient of that surname, committed; true when it answered OK.
    bool addPatient(const QString &surname);
    // The number of patients the child's connection sees, -1 when it could not read them.
    int patients();
    // The child's last database error, in the words the user would read (empty when none).
    QString lastError() const { return m_lastError; }
    // Ends the child; true when it ended by itself with exit code 0.
    bool finish();

    // The child's side: does what the parent asks on standard input, one line a request. Skips the
    // case when it was not started by a DatabaseHolder.
    static void runInChild();

private:
    QString ask(const QString &request);

    QProcess m_process;
    QString m_output;
    QString m_lastError;
    bool m_ready = false;
};

} // namespace kalvora::test
