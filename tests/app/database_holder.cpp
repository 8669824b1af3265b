// The child that holds the database open; see database_holder.h.
#include "app/database_holder.h"

#include "core/komunikaty.h"
#include "core/program_folder.h"
#include "core/ustawienia.h"
#include "platform/db/connection.h"
#include "platform/db/local_engine.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcessEnvironment>
#include <cstdio>
#include <gtest/gtest.h>
#include <iostream>
#include <string>

namespace kalvora::test
{
namespace
{

// Runs a copy of the test executable as a child process and talks to it over pipes, one line for a
// request and one marked line for an answer. The parent passes the folder in this environment
// variable and picks a single test case by filter; that case calls runInChild(), which opens the
// database and serves requests from standard input. Answers reach the parent through ask(), which
// the constructor also uses to wait for the child's greeting. finish() ends the child in order,
// and the destructor kills one that is still there.
constexpr const char *folderVariable = "KALVORA_TEST_HOLDER_FOLDER";

void answer(const QString &line)
{
    // Marked, as GoogleTest prints lines of its own on the same output.
    std::fputs((QStringLiteral("= ") + line + QLatin1Char('\n')).toLocal8Bit().constData(), stdout);
    // Output to a pipe is buffered, so without the flush the line could stay in the child while
    // the parent waits for it in ask().
    std::fflush(stdout);
}

} // namespace

DatabaseHolder::DatabaseHolder(const QString &folder, const QString &testName)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(folderVariable), folder);
    m_process.setProcessEnvironment(env);
    m_process.setProgram(QCoreApplication::applicationFilePath());
    m_process.setArguments({QStringLiteral("--gtest_filter=") + testName});
    m_process.start();
    // An empty request sends nothing and only reads, so this waits for the child's first marked
    // line: GOTOWE, or BŁĄD with a reason that ask() puts in m_lastError.
    m_ready = m_process.waitForStarted(30000) && ask(QString()).startsWith(QLatin1String("GOTOWE"));
}

DatabaseHolder::~DatabaseHolder()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(10000);
    }
}

// Returns the text after the mark, or an empty string when the child ended or 60 seconds passed
// without an answer. A request must be a single line, as the child reads line by line.
QString DatabaseHolder::ask(const QString &request)
{
    if (!request.isEmpty())
        m_process.write((request + QLatin1Char('\n')).toLocal8Bit());
    QDeadlineTimer deadline(60000);
    QString line;
    while (!deadline.hasExpired()) {
        if (!m_process.canReadLine()) {
            // Looked at only when no whole line is waiting, so an answer written just before the
            // child ended is still read.
            if (m_process.state() != QProcess::Running)
                break;
            m_process.waitForReadyRead(100);
            continue;
        }
        const QString read = QString::fromLocal8Bit(m_process.readLine()).trimmed();
        m_output += read + QLatin1Char('\n');
        if (read.startsWith(QLatin1String("= "))) {
            line = read.mid(2);
            break;
        }
    }
    // "BŁĄD " is five characters, so mid(5) leaves the message alone. Any other answer, or none,
    // clears the previous error.
    m_lastError = line.startsWith(QStringLiteral("BŁĄD ")) ? line.mid(5) : QString();
    return line;
}

bool DatabaseHolder::addPatient(const QString &surname)
{
    return ask(QStringLiteral("DODAJ ") + surname) == QLatin1String("OK");
}

int DatabaseHolder::patients()
{
    bool ok = false;
    const int count = ask(QStringLiteral("LICZ")).toInt(&ok);
    return ok ? count : -1;
}

bool DatabaseHolder::finish()
{
    // KONIEC gets no marked answer, so it does not go through ask(). Closing the channel gives the
    // child an end of input, which ends its loop even when handling KONIEC threw.
    m_process.write("KONIEC\n");
    m_process.closeWriteChannel();
    const bool ended = m_process.waitForFinished(60000);
    m_output += QString::fromLocal8Bit(m_process.readAll());
    return ended && m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
}

void DatabaseHolder::runInChild()
{
    const QString folder = qEnvironmentVariable(folderVariable);
    if (folder.isEmpty())
        GTEST_SKIP() << "run by DatabaseHolder in a child process";
    core::setProgramFolder(folder);
    db::useLocalEngineFolder(core::programFile(QStringLiteral("FIREBIRD")));
    const core::UstawieniaPolaczenia settings = core::wczytaj_ustawienia_polaczenia();
    db::Connection connection;
    connection.setDatabaseName(settings.nazwa_bazy());
    connection.setUserName(settings.login);
    connection.setPassword(settings.haslo);
    try {
        connection.open();
    } catch (const std::exception &e) {
        // An answer is one line; anything after a line break would reach ask() unmarked and be
        // missing from lastError().
        answer(QStringLiteral("BŁĄD ") + core::tresc_wyjatku(e).replace(QLatin1Char('\n'), QLatin1Char(' ')));
        return;
    }
    answer(QStringLiteral("GOTOWE"));
    for (std::string request; std::getline(std::cin, request);) {
        const QString line = QString::fromStdString(request);
        try {
            connection.open(); // again after a connection the engine dropped
            db::Transaction t(connection);
            t.start();
            if (line == QLatin1String("KONIEC")) {
                t.commit();
                break;
            }
            if (line == QLatin1String("LICZ")) {
                db::Statement st(t, QStringLiteral("SELECT COUNT(*) FROM PACJENT"));
                st.open();
                st.fetch();
                answer(QString::number(st.field(0).toInt()));
            } else if (line.startsWith(QLatin1String("DODAJ "))) {
                db::Statement st(
                    t, QStringLiteral("INSERT INTO PACJENT (NAZWISKO, IMIE, PESEL, GRUPA_KRWI_ID, "
                                      "UBEZPIECZENIE_ID, UPRAWNIENIA_ID, KASA_CHORYCH, STAN) "
                                      "VALUES (:NAZWISKO, 'JAN', '85031512344', 1, 1, 1, 1, 'OK')"));
                // "DODAJ " is six characters, so "DODAJ PO_KOPII" stores PO_KOPII.
                st.param(QStringLiteral("NAZWISKO")).setString(line.mid(6));
                st.execute();
                answer(QStringLiteral("OK"));
            }
            t.commit();
        } catch (const std::exception &e) {
            answer(QStringLiteral("BŁĄD ") +
                   core::tresc_wyjatku(e).replace(QLatin1Char('\n'), QLatin1Char(' ')));
            // Closed so that the open() of the next request starts afresh. The error has been
            // answered already, so one from close() is dropped.
            try {
                connection.close();
            } catch (...) {
            }
        }
    }
    connection.close();
}

} // namespace kalvora::test
