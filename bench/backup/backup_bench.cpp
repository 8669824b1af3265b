// Backing up and restoring a database of 200,000 patients with 1,000,000 visits through the program's
// services beside the engine's own gbak doing the same on the same file, in the same run.
#include "database/support/fresh_database.h"
#include "platform/db/connection.h"
#include "platform/db/services.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

using namespace kalvora;

namespace
{

constexpr int patientCount = 200000;
constexpr int visitsPerPatient = 5;

void fill(db::Connection &c)
{
    db::Transaction t(c);
    db::Statement block(
        t,
        QStringLiteral(
            "execute block (n integer = :n, v integer = :v) as declare i integer = 0; declare j integer; "
            "declare p integer; begin while (i < n) do begin p = gen_id(GEN_PACJENT, 1); "
            "insert into PACJENT (ID_PACJENT, NAZWISKO, IMIE, PESEL, DATA_URODZENIA, PLEC, ULICA, "
            "KOD_POCZTOWY, MIASTO, GRUPA_KRWI_ID, UBEZPIECZENIE_ID, UPRAWNIENIA_ID, KASA_CHORYCH, NR_KARTY, "
            "STAN) values (:p, 'NAZWISKO' || mod(:i, 977), 'IMIE' || mod(:i, 97), lpad(:i, 11, '0'), "
            "dateadd(mod(:i, 30000) day to date '1930-01-01'), mod(:i, 2), 'DLUGA ' || mod(:i, 200), "
            "'35-001', 'RZESZOW', 1, 1, 1, 9, 'BRAK', 'OK'); j = 0; while (j < v) do begin "
            "insert into WIZYTA (ID_WIZYTA, PACJENT_ID, PERSONEL_ID, STAN) values (gen_id(GEN_WIZYTA, 1), "
            ":p, 1, 'OK'); j = j + 1; end i = i + 1; end end"));
    block.param(QStringLiteral("n")).setInt(patientCount);
    block.param(QStringLiteral("v")).setInt(visitsPerPatient);
    block.execute();
    t.commit();
}

double seconds(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e9;
}

double runGbak(const QStringList &arguments)
{
    QElapsedTimer timer;
    timer.start();
    QProcess gbak;
    gbak.start(QStringLiteral("gbak"), arguments);
    gbak.waitForFinished(-1);
    if (gbak.exitCode() != 0) {
        std::fprintf(stderr, "gbak failed: %s\n", gbak.readAllStandardError().constData());
        return -1;
    }
    return seconds(timer);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    db::Connection::ensureLockFolder(); // gbak, started from here, shares the engine's lock folder
    testdb::FreshDatabase database(166);
    QElapsedTimer timer;
    timer.start();
    {
        auto c = database.connect();
        fill(*c);
    }
    std::printf("data: %d patients, %d visits, filled in %.1f s, file %.1f MB\n", patientCount,
                patientCount * visitsPerPatient, seconds(timer),
                double(QFile(database.path()).size()) / 1048576.0);

    db::Connection probe;
    database.configure(probe);
    const auto target = db::ServiceTarget::forDatabase(database.path(), probe.userName(), probe.password());
    const QString dir = database.folder() + QLatin1Char('/');

    timer.restart();
    db::backupDatabase(target, database.path(), dir + "ours.fbk", {}, [](const QString &) {});
    const double oursBackup = seconds(timer);
    const double gbakBackup = runGbak(
        {"-b", "-v", "-g", "-l", "-nt", "-user", probe.userName(), database.path(), dir + "gbak.fbk"});

    timer.restart();
    db::restoreDatabase(target, dir + "ours.fbk", dir + "ours.fdb", false, 4096, [](const QString &) {});
    const double oursRestore = seconds(timer);
    const double gbakRestore =
        runGbak({"-c", "-v", "-p", "4096", "-user", probe.userName(), dir + "gbak.fbk", dir + "gbak.fdb"});

    std::printf("backup:  ours %.2f s, gbak %.2f s, ratio %.2f\n", oursBackup, gbakBackup,
                oursBackup / gbakBackup);
    std::printf("restore: ours %.2f s, gbak %.2f s, ratio %.2f\n", oursRestore, gbakRestore,
                oursRestore / gbakRestore);
    return 0;
}
