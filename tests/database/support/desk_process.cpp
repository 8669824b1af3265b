// A second desk as a real process; see desk_process.h.
#include "database/support/desk_process.h"

#include "database/support/firebird_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QThread>
#include <QUuid>
#include <gtest/gtest.h>
#include <stdexcept>

namespace kalvora::testdb
{

namespace
{

// Looks every 20 ms and counts only its own sleeps, so the real wait runs slightly past timeoutMs.
// With a limit of 0 the file is still looked for once, since the first round runs at waited = 0.
bool waitForFile(const QString &folder, const QString &name, int timeoutMs)
{
    const QString path = QDir(folder).filePath(name);
    for (int waited = 0; waited <= timeoutMs; waited += 20) {
        if (QFile::exists(path))
            return true;
        QThread::msleep(20);
    }
    return false;
}

void makeFile(const QString &folder, const QString &name, const QByteArray &content)
{
    // Written under another name and renamed, so that the waiting desk never sees half a signal.
    const QString path = QDir(folder).filePath(name);
    QFile file(path + QStringLiteral(".new"));
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write a desk signal in " + folder.toStdString());
    file.write(content);
    // Closing flushes the content to disk before the rename, so the final name appears only once
    // the bytes are in place. QFile::rename does not replace an existing file, so a signal name
    // serves once per pair of desks.
    file.close();
    QFile::rename(file.fileName(), path);
}

QString currentTestName()
{
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    if (!info)
        throw std::runtime_error("a desk process is started from a running test case only");
    // For a parameterized case both parts carry their prefix and suffix, for example
    // Desks/TwoDesksUpgrading.OneDeskUpgradesAndEveryStepRunsOnce/SecondDeskWaits, so the filter
    // picks that one case with that one parameter.
    return QString::fromUtf8(info->test_suite_name()) + QLatin1Char('.') + QString::fromUtf8(info->name());
}

QByteArray readFile(const QString &folder, const QString &name)
{
    QFile file(QDir(folder).filePath(name));
    // A missing file and an empty one both give an empty array, so a caller that must tell them
    // apart waits for the signal first.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

DeskProcess::DeskProcess(const QString &role, const QString &path)
{
    const FirebirdServer &server = FirebirdServer::instance();
    if (!server.isRunning())
        throw std::runtime_error("a desk process needs the private server");
    // A new random name for each object keeps signals of an earlier case, such as "start", from
    // being taken for those of this one.
    m_signals = QDir(server.dataFolder())
                    .filePath(QStringLiteral("sygnaly_") + QUuid::createUuid().toString(QUuid::Id128));
    if (!QDir().mkpath(m_signals))
        throw std::runtime_error("cannot make the desks' signal folder");

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(roleVariable), role);
    env.insert(QString::fromLatin1(databaseVariable), path);
    env.insert(QString::fromLatin1(signalsVariable), m_signals);
    // These three values are what adoptFromEnvironment() reads in the child; with the port set,
    // the child connects to this server instead of starting its own.
    env.insert(QString::fromLatin1(FirebirdServer::portVariable), QString::number(server.port()));
    env.insert(QString::fromLatin1(FirebirdServer::passwordVariable), server.sysdbaPassword());
    env.insert(QString::fromLatin1(FirebirdServer::folderVariable), server.dataFolder());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    m_process = std::make_unique<QProcess>();
    m_process->setProcessEnvironment(env);
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    m_process->start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--gtest_filter=") + currentTestName()});
    if (!m_process->waitForStarted(30000))
        throw std::runtime_error("the second desk does not start: " + m_process->errorString().toStdString());
}

DeskProcess::~DeskProcess()
{
    // Reached with m_finished still false when, for instance, a failed ASSERT leaves the test
    // early. The process has to be gone before its signal folder is removed.
    if (!m_finished)
        finish(10000);
    QDir(m_signals).removeRecursively();
}

bool DeskProcess::finish(int timeoutMs)
{
    // A repeated call answers from the recorded exit. A killed process counts as a crash exit, so
    // the answer stays false.
    if (m_finished)
        return m_process->exitStatus() == QProcess::NormalExit && m_process->exitCode() == 0;
    m_finished = true;
    const bool ended = m_process->waitForFinished(timeoutMs);
    if (!ended) {
        m_process->kill();
        m_process->waitForFinished(10000);
    }
    // Also collects what QProcess buffered while waitFor() was pumping the pipe.
    m_output += QString::fromLocal8Bit(m_process->readAll());
    if (!ended)
        m_output += QStringLiteral("\n(the second desk was stopped after %1 ms)").arg(timeoutMs);
    return ended && m_process->exitStatus() == QProcess::NormalExit && m_process->exitCode() == 0;
}

bool DeskProcess::waitFor(const QString &name, int timeoutMs) const
{
    const QString path = QDir(m_signals).filePath(name);
    for (int waited = 0; waited <= timeoutMs; waited += 20) {
        // The file is looked for before the process state and once more after it, because the desk
        // may signal and exit between the two checks.
        if (QFile::exists(path))
            return true;
        // A desk that ended before signalling never will.
        if (m_process->state() == QProcess::NotRunning)
            return QFile::exists(path);
        // Reading what it prints meanwhile keeps it from blocking on a full pipe.
        m_process->waitForReadyRead(20);
    }
    return false;
}

void DeskProcess::signal(const QString &name, const QByteArray &content) const
{
    makeFile(m_signals, name, content);
}

QByteArray DeskProcess::content(const QString &name) const
{
    return readFile(m_signals, name);
}

QString DeskProcess::role()
{
    return qEnvironmentVariable(roleVariable);
}

QString DeskProcess::database()
{
    return qEnvironmentVariable(databaseVariable);
}

void DeskProcess::signalFromDesk(const QString &name, const QByteArray &content)
{
    makeFile(qEnvironmentVariable(signalsVariable), name, content);
}

QByteArray DeskProcess::contentFromDesk(const QString &name)
{
    return readFile(qEnvironmentVariable(signalsVariable), name);
}

bool DeskProcess::waitFromDesk(const QString &name, int timeoutMs)
{
    // The second desk has no process handle on the first, so if that one never signals, only the
    // timeout ends this wait.
    return waitForFile(qEnvironmentVariable(signalsVariable), name, timeoutMs);
}

} // namespace kalvora::testdb
