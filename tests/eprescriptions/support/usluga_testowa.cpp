// The tests' prescription service; see usluga_testowa.h. Listens on 127.0.0.1 only.
#include "eprescriptions/support/usluga_testowa.h"

#include "support/fixtures.h"

#include <QFile>

namespace kalvora::test
{

// Runs the tests' prescription service as a Python child process. uruchom() starts it and builds
// the address from the port it prints, and zadanie() reads the requests it leaves in the temporary
// folder. The destructor ends a process still running before the members, and with them the
// folder, are destroyed.
UslugaTestowa::~UslugaTestowa()
{
    if (m_proces.state() != QProcess::NotRunning) {
        m_proces.kill();
        m_proces.waitForFinished(5000);
    }
}

QString UslugaTestowa::uruchom(const QStringList &tryby)
{
    m_proces.start(QStringLiteral("python3"),
                   QStringList{sourceFile(QStringLiteral("eprescriptions/support/usluga_recept_testowa.py")),
                               m_cert.serwer(), m_cert.serwerKlucz(), m_cert.ca(), m_dir.path()} +
                       tryby);
    // The first output carries the port, so waiting for it takes the place of a fixed delay.
    if (!m_proces.waitForStarted(10000) || !m_proces.waitForReadyRead(20000)) {
        m_blad = QStringLiteral("the test service did not start: ") +
                 QString::fromLocal8Bit(m_proces.readAllStandardError());
        return {};
    }
    const QByteArray port = m_proces.readLine().trimmed();
    return QStringLiteral("https://127.0.0.1:%1/P1/ObslugaRecepty").arg(QString::fromLatin1(port));
}

// Requests count from 0, so the first is request-0.xml; a file that cannot be opened gives empty
// bytes.
QByteArray UslugaTestowa::zadanie(int i) const
{
    QFile f(m_dir.filePath(QStringLiteral("request-%1.xml").arg(i)));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace kalvora::test
