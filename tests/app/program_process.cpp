// The program in a child process; see program_process.h.
#include "app/program_process.h"

#include <QDeadlineTimer>
#include <QProcessEnvironment>
#include <csignal>
#include <sys/resource.h>

namespace kalvora::test
{

// Runs the program as a child process and gathers its exit status and output in a ProgramResult.
// startProgram prepares the environment, limit and arguments and starts it; finishProgram waits,
// kills a child that overruns and reads the output still unread. runProgram simply joins the two,
// while watchProgram reads lines in between and hands them to a callback that can act on the
// running process.
QString programPath()
{
    return QStringLiteral(KALVORA_PROGRAM);
}

void startProgram(QProcess &process, const QStringList &arguments, const QStringList &environment,
                  ChildSetup setup)
{
    // A negative limit means none. The modifier runs in the child just before the program is
    // loaded, so the test process keeps its own limits.
    if (setup.fileSizeLimit >= 0) {
        const rlim_t limit = rlim_t(setup.fileSizeLimit);
        process.setChildProcessModifier([limit] {
            // A write past the limit then fails with EFBIG, as on a full disk, instead of killing.
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit r{limit, limit};
            setrlimit(RLIMIT_FSIZE, &r);
        });
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &item : environment) {
        // The split is at the first equals sign, so A=b=c sets A to b=c; an item replaces an
        // inherited variable of the same name.
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        env.insert(item.left(eq), item.mid(eq + 1));
    }
    process.setProcessEnvironment(env);
    process.setProgram(programPath());
    process.setArguments(arguments);
    process.start();
    process.waitForStarted(30000);
}

ProgramResult finishProgram(QProcess &process, int timeoutMs)
{
    ProgramResult result;
    // The state is checked first because waitForFinished returns false for a process that has
    // already ended.
    result.finished = process.state() == QProcess::NotRunning || process.waitForFinished(timeoutMs);
    if (!result.finished) {
        // finished stays false after the kill, which is how a caller recognises a timeout.
        process.kill();
        process.waitForFinished(10000);
    }
    result.status = process.exitStatus();
    result.exitCode = process.exitCode();
    result.out += QString::fromLocal8Bit(process.readAllStandardOutput());
    result.err += QString::fromLocal8Bit(process.readAllStandardError());
    return result;
}

ProgramResult runProgram(const QStringList &arguments, const QStringList &environment, int timeoutMs,
                         ChildSetup setup)
{
    QProcess process;
    startProgram(process, arguments, environment, setup);
    return finishProgram(process, timeoutMs);
}

ProgramResult watchProgram(const QStringList &arguments,
                           const std::function<void(QProcess &, const QString &)> &onLine,
                           const QStringList &environment, int timeoutMs)
{
    QProcess process;
    startProgram(process, arguments, environment);
    QString seen;
    QDeadlineTimer deadline(timeoutMs);
    while (process.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        process.waitForReadyRead(int(std::min<qint64>(100, deadline.remainingTime())));
        while (process.canReadLine()) {
            const QString line = QString::fromLocal8Bit(process.readLine()).trimmed();
            seen += line + QLatin1Char('\n');
            onLine(process, line);
        }
    }
    // Both phases share one deadline: if watching took 25 of 30 seconds, 5 are left here.
    ProgramResult result = finishProgram(process, int(std::max<qint64>(0, deadline.remainingTime())));
    // The lines already read are no longer in the process's buffer, so they are put back in front
    // of the rest.
    result.out.prepend(seen);
    return result;
}

QStringList firstAdministrator()
{
    return {QStringLiteral("KALVORA_ADMIN_SURNAME=Nowak"), QStringLiteral("KALVORA_ADMIN_FIRSTNAME=Jan"),
            QStringLiteral("KALVORA_ADMIN_LOGIN=jan"),
            QStringLiteral("KALVORA_ADMIN_PASSWORD=sekret-administratora")};
}

} // namespace kalvora::test
