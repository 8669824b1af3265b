// The upgrade run from 131 to 166 on a fresh database beside the same 35 steps run through isql-fb on a
// copy of it, without the 50 ms pauses, in one run; prints the times and their ratio.
#include "database/first_start.h"
#include "database/upgrade_run.h"
#include "database/upgrade_steps.h"
#include "platform/db/connection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>

using namespace kalvora;

namespace
{

// The version record the run writes after a step, in isql's form.
QByteArray versionRecord(int step)
{
    const QByteArray full =
        database::isBuiltinStep(step) ? QByteArray::number(step) : QByteArray(database::programVersionNumber);
    return "INSERT INTO WERSJA (ID_WERSJA, MODUL, PELNY_NUMER, NUMER_1) VALUES (gen_id(GEN_GRUPA_KRWI,1000), "
           "'BAZA', '" +
           full + "', " + QByteArray::number(step) + ");\r\ncommit;\r\n";
}

bool runIsql(const QString &isql, const QString &database, const QString &scriptPath)
{
    QProcess process;
    process.start(isql, {QStringLiteral("-q"), QStringLiteral("-bail"), QStringLiteral("-ch"),
                         QStringLiteral("WIN1250"), QStringLiteral("-user"), QStringLiteral("SYSDBA"),
                         QStringLiteral("-i"), scriptPath, database});
    process.waitForFinished(-1);
    const QByteArray errors = process.readAllStandardError();
    if (process.exitCode() != 0 || !errors.isEmpty()) {
        std::fprintf(stderr, "isql-fb failed on %s: %s\n", qPrintable(scriptPath), errors.constData());
        return false;
    }
    return true;
}

int versionOf(const QString &path)
{
    db::Connection connection;
    connection.setDatabaseName(path);
    connection.setUserName(QStringLiteral("SYSDBA"));
    connection.open();
    database::UpgradeRun run(connection);
    return run.currentVersion();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    db::Connection::ensureLockFolder();
    const QString isql = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
    if (isql.isEmpty()) {
        std::printf("isql-fb not found: nothing to compare with\n");
        return 0;
    }
    QTemporaryDir dir;
    const QString delivered = dir.filePath(QStringLiteral("delivered.fdb"));
    QString error;
    if (!database::createDeliveredDatabase(delivered,
                                           {QStringLiteral("KOWALSKI"), QStringLiteral("JAN"),
                                            QStringLiteral("ADMIN"), QStringLiteral("haslo")},
                                           &error)) {
        std::fprintf(stderr, "cannot create the delivered database: %s\n", qPrintable(error));
        return 1;
    }
    const QString ours = dir.filePath(QStringLiteral("ours.fdb"));
    const QString perStep = dir.filePath(QStringLiteral("isql_steps.fdb"));
    const QString oneScript = dir.filePath(QStringLiteral("isql_one.fdb"));
    for (const QString &copy : {ours, perStep, oneScript})
        QFile::copy(delivered, copy);

    // The scripts isql gets: each step with its version record, and all of them as one script.
    QByteArray all;
    QStringList stepFiles;
    for (int step = 132; step <= database::currentSchemaVersion; ++step) {
        const QByteArray script = database::stepAsScript(step) + versionRecord(step);
        all += script;
        const QString path = dir.filePath(QStringLiteral("krok_%1.sql").arg(step));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(script);
        stepFiles << path;
    }
    const QString allPath = dir.filePath(QStringLiteral("wszystko.sql"));
    {
        QFile file(allPath);
        file.open(QIODevice::WriteOnly);
        file.write(all);
    }

    QElapsedTimer timer;
    timer.start();
    {
        db::Connection connection;
        connection.setDatabaseName(ours);
        connection.setUserName(QStringLiteral("SYSDBA"));
        connection.open();
        database::UpgradeRun run(connection);
        run.setPauseMilliseconds(0);
        const auto result = run.run();
        if (!result.failedSteps.empty()) {
            std::fprintf(stderr, "the upgrade run failed at step %d\n", result.failedSteps.front());
            return 1;
        }
    }
    const double oursMs = double(timer.nsecsElapsed()) / 1e6;

    timer.restart();
    for (const QString &path : stepFiles)
        if (!runIsql(isql, perStep, path))
            return 1;
    const double perStepMs = double(timer.nsecsElapsed()) / 1e6;

    timer.restart();
    if (!runIsql(isql, oneScript, allPath))
        return 1;
    const double oneScriptMs = double(timer.nsecsElapsed()) / 1e6;

    const int versions[] = {versionOf(ours), versionOf(perStep), versionOf(oneScript)};
    std::printf("upgrade 131 -> 166, 35 steps, no pauses (versions reached: %d, %d, %d)\n", versions[0],
                versions[1], versions[2]);
    std::printf("  upgrade run (reconnect after each script step): %8.1f ms\n", oursMs);
    std::printf("  isql-fb, one process per step:                  %8.1f ms   ratio ours/isql %.2f\n",
                perStepMs, oursMs / perStepMs);
    std::printf("  isql-fb, all steps in one script:               %8.1f ms   ratio ours/isql %.2f\n",
                oneScriptMs, oursMs / oneScriptMs);
    return versions[0] == 166 && versions[1] == 166 && versions[2] == 166 ? 0 : 1;
}
