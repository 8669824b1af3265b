// Certificates come from the openssl command and the service from python3; both are part of
// the build machine. Only 127.0.0.1 is ever listened on or connected to.
#include "support/https_service.h"

#include "support/fixtures.h"

#include <QDir>
#include <QFile>

HttpsTestService::HttpsTestService() = default;

// Ends the service and waits up to five seconds for it, so that it is normally gone before the
// temporary folder it records into is removed.
HttpsTestService::~HttpsTestService()
{
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(5000);
    }
}

// Runs one command to its end inside the temporary folder, so bare names such as ca.pem land
// there. On failure the command's stderr goes into `problem`, which error() gives to the test.
bool HttpsTestService::run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.setWorkingDirectory(dir.path());
    p.start(program, args);
    // waitForFinished is also false when the program could not be started; the stored message then
    // ends after "failed: ".
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        problem = program + QStringLiteral(" failed: ") + QString::fromLocal8Bit(p.readAllStandardError());
        return false;
    }
    return true;
}

// Three openssl steps, stopped by && at the first failure: a self-signed authority, the server's
// key and request, then the request signed by that authority. The last step reads files written by
// the first two, so the order is fixed.
bool HttpsTestService::makeCertificates()
{
    const QString openssl = QStringLiteral("openssl");
    QFile ext(dir.filePath(QStringLiteral("server.ext")));
    if (!ext.open(QIODevice::WriteOnly))
        return false;
    // Clients connect by address, so the certificate needs an IP entry equal to the host in the
    // URL start() returns; otherwise their host name check fails.
    ext.write("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n");
    ext.close();
    // -nodes leaves the keys without a passphrase, so openssl does not stop to ask for one.
    const QStringList ec{QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                         QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
    return run(openssl,
               QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ec +
                   QStringList{QStringLiteral("-keyout"), QStringLiteral("ca.key"), QStringLiteral("-out"),
                               QStringLiteral("ca.pem"), QStringLiteral("-days"), QStringLiteral("2"),
                               QStringLiteral("-subj"), QStringLiteral("/CN=Kalvora test authority"),
                               QStringLiteral("-addext"), QStringLiteral("basicConstraints=critical,CA:TRUE"),
                               QStringLiteral("-addext"), QStringLiteral("keyUsage=critical,keyCertSign")}) &&
           run(openssl, QStringList{QStringLiteral("req")} + ec +
                            QStringList{QStringLiteral("-keyout"), QStringLiteral("server.key"),
                                        QStringLiteral("-out"), QStringLiteral("server.csr"),
                                        QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1")}) &&
           run(openssl,
               {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                QStringLiteral("server.csr"), QStringLiteral("-CA"), QStringLiteral("ca.pem"),
                QStringLiteral("-CAkey"), QStringLiteral("ca.key"), QStringLiteral("-CAcreateserial"),
                QStringLiteral("-out"), QStringLiteral("server.pem"), QStringLiteral("-days"),
                QStringLiteral("2"), QStringLiteral("-extfile"), QStringLiteral("server.ext")});
}

QString HttpsTestService::answerFile(const QString &name, const QByteArray &text)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(text);
    return path;
}

QString HttpsTestService::start(const QList<Answer> &answers)
{
    if (!dir.isValid() || !makeCertificates())
        return {};
    QDir(dir.path()).mkdir(QStringLiteral("requests"));
    QStringList args{kalvora::test::sourceFile(QStringLiteral("support/https_test_server.py")),
                     dir.filePath(QStringLiteral("server.pem")), dir.filePath(QStringLiteral("server.key")),
                     dir.filePath(QStringLiteral("requests")), QStringLiteral("30")};
    // Each answer becomes one "status:file" argument, in list order: status 200 with /tmp/a.json
    // gives "200:/tmp/a.json".
    for (const Answer &a : answers)
        args << QString::number(a.status) + u':' + a.file;
    process.start(QStringLiteral("python3"), args);
    if (!process.waitForStarted(10000)) {
        problem = QStringLiteral("python3 did not start");
        return {};
    }
    // The first line the service prints is its port. The loop ends when a whole line is there, or
    // when ten seconds pass without output or the process ends; an empty read below is then
    // reported with its stderr.
    while (!process.canReadLine() && process.waitForReadyRead(10000)) {
    }
    const QByteArray port = process.readLine().trimmed();
    if (port.isEmpty()) {
        problem = QStringLiteral("the service gave no port: ") +
                  QString::fromLocal8Bit(process.readAllStandardError());
        return {};
    }
    return QStringLiteral("https://127.0.0.1:") + QString::fromLatin1(port);
}

// Reads request-0.txt, request-1.txt and so on, up to the first number that has no file.
QList<RecordedRequest> HttpsTestService::requests() const
{
    QList<RecordedRequest> out;
    for (int i = 0;; ++i) {
        QFile f(dir.filePath(QStringLiteral("requests/request-%1.txt").arg(i)));
        if (!f.open(QIODevice::ReadOnly))
            break;
        const QByteArray all = f.readAll();
        RecordedRequest r;
        // A record is the path line, header lines, an empty line and the body. For "/a\nHost:
        // x\n\nhi" firstLine is 2 and headEnd 10, so the headers are the 7 bytes from 3 and the
        // body starts at 12.
        const qsizetype firstLine = all.indexOf('\n');
        r.path = QString::fromUtf8(all.left(firstLine));
        const qsizetype headEnd = all.indexOf("\n\n", firstLine);
        for (const QByteArray &line : all.mid(firstLine + 1, headEnd - firstLine - 1).split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon > 0)
                r.headers.insert(QString::fromUtf8(line.left(colon)).toLower(),
                                 QString::fromUtf8(line.mid(colon + 1).trimmed()));
        }
        r.body = all.mid(headEnd + 2);
        out << r;
    }
    return out;
}
