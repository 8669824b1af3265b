// A local HTTPS service on 127.0.0.1 for tests of HTTPS clients: its own certificate authority
// and server certificate made in a temporary folder, canned answers, every request recorded.
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

struct RecordedRequest {
    QString path;
    QMap<QString, QString> headers; // names in lower case
    QByteArray body;
};

class HttpsTestService
{
public:
    // Status 0 answers nothing: the service holds the connection for a few seconds and drops it.
    struct Answer {
        int status;
        QString file;
    };

    HttpsTestService();
    ~HttpsTestService();

    // Empty when the service could not be started (the reason is kept in error()).
    QString start(const QList<Answer> &answers);
    // Writes `text` into the temporary folder and gives its path, for answers made by a test.
    QString answerFile(const QString &name, const QByteArray &text);
    QString caFile() const { return dir.filePath(QStringLiteral("ca.pem")); }
    QList<RecordedRequest> requests() const;
    const QString &error() const { return problem; }

private:
    bool run(const QString &program, const QStringList &args);
    bool makeCertificates();

    QTemporaryDir dir;
    QProcess process;
    QString problem;
};
