// The upgrade run from 131 to the current version beside the same steps run through isql-fb on a copy of the
// same database, without the 50 ms pauses, in one run: first on the fresh delivered database, then on one of
// 200,000 patients with 1,000,000 visits; prints the times and their ratios.
#include "database/first_start.h"
#include "database/indeksy.h"
#include "database/upgrade_run.h"
#include "database/upgrade_steps.h"
#include "platform/db/connection.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

using namespace kalvora;

namespace
{

// The version record the run writes after a step, in isql's form.
QByteArray versionRecord(int step)
{
    // PELNY_NUMER holds the step number for a built-in step and the program's version number for
    // the others, while NUMER_1 holds the step number in both cases. The record ends with its own
    // commit, so each step is committed before the next one begins.
    const QByteArray full =
        database::isBuiltinStep(step) ? QByteArray::number(step) : QByteArray(database::programVersionNumber);
    return "INSERT INTO WERSJA (ID_WERSJA, MODUL, PELNY_NUMER, NUMER_1) VALUES (gen_id(GEN_GRUPA_KRWI,1000), "
           "'BAZA', '" +
           full + "', " + QByteArray::number(step) + ");\r\ncommit;\r\n";
}

// Succeeds only when isql-fb exits with 0 and writes nothing to stderr, so a message there counts
// as a failure even with a good exit code.
bool runIsql(const QString &isql, const QString &database, const QString &scriptPath)
{
    QProcess process;
    // With -bail isql stops at the first error instead of running later statements on a
    // half-upgraded database. -ch sets the character set in which the script's bytes are taken.
    process.start(isql, {QStringLiteral("-q"), QStringLiteral("-bail"), QStringLiteral("-ch"),
                         QStringLiteral("WIN1250"), QStringLiteral("-user"), QStringLiteral("SYSDBA"),
                         QStringLiteral("-i"), scriptPath, database});
    // No time limit, since a script on the big database can run far beyond the default 30 seconds.
    process.waitForFinished(-1);
    const QByteArray errors = process.readAllStandardError();
    if (process.exitCode() != 0 || !errors.isEmpty()) {
        std::fprintf(stderr, "isql-fb failed on %s: %s\n", qPrintable(scriptPath), errors.constData());
        return false;
    }
    return true;
}

// The embedded engine's file opened as its owner.
void openFile(db::Connection &connection, const QString &path)
{
    connection.setDatabaseName(path);
    connection.setUserName(QStringLiteral("SYSDBA"));
    connection.open();
}

// Reads the version through UpgradeRun without running the upgrade, so files upgraded by isql-fb
// are judged in the same way as ours.
int versionOf(const QString &path)
{
    db::Connection connection;
    openFile(connection, path);
    database::UpgradeRun run(connection);
    return run.currentVersion();
}

// 200,000 patients with 5 visits each make the 1,000,000 visits.
constexpr int patientCount = 200000;
constexpr int visitsPerPatient = 5;

// Patients in lower case, as step 137 finds those of an old database, each with its visits (whose
// trigger copies the patient into WIZYTA_PACJENT).
bool fill(const QString &path)
{
    db::Connection c;
    openFile(c, path);
    db::Transaction t(c);
    // A database of an older installation has none of the indexes the program now adds (the referrals'
    // table comes with a later step).
    for (const char *drop : {"DROP INDEX IDX_WIZYTA_PACJENT_ID", "DROP INDEX IDX_WIZYTA_PACJENT_WIZYTA",
                             "DROP INDEX IDX_PACJENT_NAZWISKO_IMIE"}) {
        db::Statement statement(t, QString::fromLatin1(drop));
        statement.execute();
    }
    // Firebird carries out the drops at commit, so the rows below go into tables already without
    // these indexes.
    t.commit();
    // One block inserts everything inside the engine, without a round trip for each row. Names
    // repeat by remainder: i = 1000 gives nazwisko23, imie30 and PESEL 00000001000. As 977 and 97
    // are both prime, a pair of names comes back only after 94,769 patients, so a full name is
    // shared by two or three of the 200,000.
    db::Statement block(
        t,
        QStringLiteral(
            "execute block (n integer = :n, v integer = :v) as declare i integer = 0; declare j integer; "
            "declare p integer; begin while (i < n) do begin p = gen_id(GEN_PACJENT, 1); "
            "insert into PACJENT (ID_PACJENT, NAZWISKO, IMIE, PESEL, PLEC, MIASTO, GRUPA_KRWI_ID, "
            "UBEZPIECZENIE_ID, UPRAWNIENIA_ID, KASA_CHORYCH, STAN) values (:p, 'nazwisko' || mod(:i, 977), "
            "'imie' || mod(:i, 97), lpad(:i, 11, '0'), mod(:i, 2), 'rzeszow', 1, 1, 1, 9, 'OK'); j = 0; "
            "while (j < v) do begin insert into WIZYTA (ID_WIZYTA, PACJENT_ID, PERSONEL_ID, "
            "MIEJSCE_BADANIA_ID, STAN) values (gen_id(GEN_WIZYTA, 1), :p, 1, 1, 'OK'); j = j + 1; end "
            "i = i + 1; end end"));
    block.param(QStringLiteral("n")).setInt(patientCount);
    block.param(QStringLiteral("v")).setInt(visitsPerPatient);
    block.execute();
    t.commit();
    return true;
}

double milliseconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// Our upgrade run on the file, without the pauses between steps; the steps it stopped at.
std::vector<int> upgradeWithoutPauses(const QString &path)
{
    db::Connection connection;
    openFile(connection, path);
    database::UpgradeRun run(connection);
    run.setPauseMilliseconds(0);
    return run.run().failedSteps;
}

// Names come from the system catalogue, so system tables and views are listed too. TRIM matters
// because the catalogue pads names with blanks and compare() looks them up by exact match.
QStringList tablesOf(const QString &path)
{
    db::Connection c;
    openFile(c, path);
    db::Transaction t(c);
    t.start();
    db::Statement query(t, QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS"));
    query.open();
    QStringList tables;
    while (query.fetch())
        tables << query.field(0).toString();
    query.close();
    t.commit();
    return tables;
}

// Our run on one copy, isql-fb on another with the same scripts; -1 when either failed.
struct Times {
    // Each side keeps -1 until it has finished, so a negative value tells the caller that there is
    // no valid time.
    double ours = -1;
    double isql = -1;
};

// Both sides start from their own copy of `source`, which stays unchanged. Copying, building the
// script and checking the versions all fall outside the timed parts.
Times compare(const QString &isql, const QString &source, const QString &folder, const QByteArray &allSteps)
{
    Times times;
    const QString ours = folder + QStringLiteral("/big_ours.fdb");
    const QString theirs = folder + QStringLiteral("/big_isql.fdb");
    const QString script = folder + QStringLiteral("/big_all.sql");
    QFile::copy(source, ours);
    QFile::copy(source, theirs);
    {
        // The enclosing block closes the file, and so flushes it, before isql-fb reads it.
        QFile file(script);
        file.open(QIODevice::WriteOnly);
        // The indexes the run creates, before the steps on the tables there are and after them on the
        // tables the steps make, for isql to do the same work.
        const QStringList tables = tablesOf(source);
        QByteArray before, after;
        for (const database::IndexStatement &index : database::neededIndexStatements())
            (tables.contains(index.table) ? before : after) += index.statement.toLatin1() + ";\r\n";
        // The first commit puts the indexes on existing tables in place before the first step
        // starts, and the last one covers those on tables made by the steps.
        file.write(before + "commit;\r\n" + allSteps + after + "commit;\r\n");
    }
    QElapsedTimer timer;
    timer.start();
    // A non-empty list of failed steps ends the comparison with both times still at -1.
    if (!upgradeWithoutPauses(ours).empty())
        return times;
    times.ours = milliseconds(timer);
    timer.restart();
    if (!runIsql(isql, theirs, script))
        return times;
    times.isql = milliseconds(timer);
    // A wrong final version on either copy discards the result through `ours` alone, which is
    // enough because main() rejects a negative value on either side.
    if (versionOf(ours) != database::currentSchemaVersion ||
        versionOf(theirs) != database::currentSchemaVersion)
        times.ours = -1;
    // The big copies are deleted here; after an early return they stay until the temporary folder
    // is removed.
    QFile::remove(ours);
    QFile::remove(theirs);
    return times;
}

} // namespace

// Creates one delivered database, upgrades copies of it in three ways, then repeats the comparison
// on a filled copy. Returns 1 when a run fails or a version is not reached. The ratios are only
// printed and do not affect the exit code.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    db::Connection::ensureLockFolder();
    const QString isql = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
    // A missing isql-fb is not a failure, so the benchmark ends with 0.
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
    // An upgrade changes its file, so each of the three ways needs a copy with the same starting
    // state.
    for (const QString &copy : {ours, perStep, oneScript})
        QFile::copy(delivered, copy);

    // The scripts isql gets: each step with its version record, and all of them as one script.
    QByteArray all;
    QStringList stepFiles;
    // The delivered database is at 131, so 132 is the first step to apply.
    for (int step = 132; step <= database::currentSchemaVersion; ++step) {
        const QByteArray script = database::stepAsScript(step) + versionRecord(step);
        // The same bytes go into the step's own file and into the joined script, so the two
        // isql-fb runs differ only in how the work is split.
        all += script;
        const QString path = dir.filePath(QStringLiteral("krok_%1.sql").arg(step));
        // Closed at the end of each pass, before any isql-fb process opens it.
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
    // The time includes opening the connection, as the isql-fb times include starting the process
    // and attaching.
    const std::vector<int> failed = upgradeWithoutPauses(ours);
    if (!failed.empty()) {
        std::fprintf(stderr, "the upgrade run failed at step %d\n", failed.front());
        return 1;
    }
    const double oursMs = milliseconds(timer);

    // Starting a process and attaching again are paid for at every step here, but only once in the
    // single script below.
    timer.restart();
    for (const QString &path : stepFiles)
        if (!runIsql(isql, perStep, path))
            return 1;
    const double perStepMs = milliseconds(timer);

    timer.restart();
    if (!runIsql(isql, oneScript, allPath))
        return 1;
    const double oneScriptMs = milliseconds(timer);

    // Read after all the timing. The versions are printed before they are checked, so a mismatch
    // shows in the output ahead of exit code 1.
    const int versions[] = {versionOf(ours), versionOf(perStep), versionOf(oneScript)};
    std::printf("upgrade 131 -> %d, %d steps, no pauses (versions reached: %d, %d, %d)\n",
                database::currentSchemaVersion, database::currentSchemaVersion - 131, versions[0],
                versions[1], versions[2]);
    std::printf("  upgrade run (reconnect after each script step): %8.1f ms\n", oursMs);
    // A ratio below 1 means our run was faster: 500 ms against 1000 ms prints 0.50.
    std::printf("  isql-fb, one process per step:                  %8.1f ms   ratio ours/isql %.2f\n",
                perStepMs, oursMs / perStepMs);
    std::printf("  isql-fb, all steps in one script:               %8.1f ms   ratio ours/isql %.2f\n",
                oneScriptMs, oursMs / oneScriptMs);
    if (versions[0] != database::currentSchemaVersion || versions[1] != database::currentSchemaVersion ||
        versions[2] != database::currentSchemaVersion)
        return 1;

    std::printf("filling a database at 131 with %d patients and %d visits...\n", patientCount,
                patientCount * visitsPerPatient);
    std::fflush(stdout);
    const QString big = dir.filePath(QStringLiteral("big_delivered.fdb"));
    // Copied from the untouched delivered file, because the three copies above are already
    // upgraded.
    QFile::copy(delivered, big);
    timer.restart();
    fill(big);
    std::printf("  filled in %.1f s\n", milliseconds(timer) / 1000);
    std::fflush(stdout);
    // Reuses the joined script; compare() adds the index statements around it.
    const Times times = compare(isql, big, dir.path(), all);
    if (times.ours < 0 || times.isql < 0) {
        std::fprintf(stderr, "the upgrade of the big database failed\n");
        return 1;
    }
    std::printf("upgrade 131 -> %d on %d patients / %d visits (with the indexes the run adds)\n",
                database::currentSchemaVersion, patientCount, patientCount * visitsPerPatient);
    std::printf("  upgrade run:                      %8.1f s\n", times.ours / 1000);
    std::printf("  isql-fb, all steps in one script: %8.1f s   ratio ours/isql %.2f\n", times.isql / 1000,
                times.ours / times.isql);
    return 0;
}
