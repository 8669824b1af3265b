// The program itself in a child process, as an administrator's script or a desk starts it: its
// command line, its exit status, what it printed, and signals sent to it part-way.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <functional>

namespace kalvora::test
{

struct ProgramResult {
    bool finished = false; // false when it was still running at the deadline (it is killed then)
    QProcess::ExitStatus status = QProcess::NormalExit;
    int exitCode = -1;
    QString out;
    QString err;
};

// The environment ("NAME=value") naming the first administrator for "--create-database".
QStringList firstAdministrator();

// The kalvora executable of this build.
QString programPath();

// What a test sets up in the child before the program starts (a file-size limit, say).
struct ChildSetup {
    long long fileSizeLimit = -1; // RLIMIT_FSIZE in bytes (the child ignores SIGXFSZ then); -1 none
};

// Starts the program with `arguments` (a "--home" of the test's folder among them, usually) in the
// test's own environment plus `environment` ("NAME=value"). Returns once it has started.
void startProgram(QProcess &process, const QStringList &arguments, const QStringList &environment = {},
                  ChildSetup setup = {});

// Runs it to the end, at most `timeoutMs`.
ProgramResult runProgram(const QStringList &arguments, const QStringList &environment = {},
                         int timeoutMs = 120000, ChildSetup setup = {});

// Runs it and calls `onLine` with every line of its standard output as it comes; `onLine` may send
// the process a signal. Waits at most `timeoutMs` for it to end.
ProgramResult watchProgram(const QStringList &arguments,
                           const std::function<void(QProcess &, const QString &)> &onLine,
                           const QStringList &environment = {}, int timeoutMs = 120000);

// Collects what a started process printed and how it ended.
ProgramResult finishProgram(QProcess &process, int timeoutMs);

} // namespace kalvora::test
