// Backing up and restoring a database of 200,000 patients with 1,000,000 visits through the program's
// services beside the engine's own gbak doing the same on the same file, in the same run.
#include "database/support/fresh_database.h"
#include "platform/db/connection.h"
#include "platform/db/services.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "support/bench_data.h"
#include "support/rounds.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

using namespace kalvora;

namespace
{

// Fills one database, then has the program's services and the gbak tool back it up in alternating
// rounds, and after that restore the copies in alternating rounds. The restores read the files
// left by the last backup round, so the backup part must run first. Each side restores its own
// copy, and the result is a ratio of medians with gbak as the base.
constexpr int patientCount = 200000;
constexpr int visitsPerPatient = 5;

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
    // Waits without a limit, because Qt's default of 30 seconds could end the wait before a
    // database of this size is done.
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
    testdb::FreshDatabase database;
    QElapsedTimer timer;
    timer.start();
    {
        // The filling connection closes with this block, before the file is measured and backed
        // up.
        auto c = database.connect();
        bench::fillPatientsAndVisits(*c, patientCount, visitsPerPatient);
    }
    std::printf("data: %d patients, %d visits, filled in %.1f s, file %.1f MB\n", patientCount,
                patientCount * visitsPerPatient, seconds(timer),
                double(QFile(database.path()).size()) / 1048576.0);

    // Used only to learn the user name and password that the test database hands out; it is not
    // opened here.
    db::Connection probe;
    database.configure(probe);
    const auto target = db::ServiceTarget::forDatabase(database.path(), probe.userName(), probe.password());
    const QString dir = database.folder() + QLatin1Char('/');

    // Five rounds of each, the side that goes first changing every round; the medians.
    const auto backup = bench::alternate(
        [&] { db::backupDatabase(target, database.path(), dir + "ours.fbk", {}, [](const QString &) {}); },
        [&] {
            QFile::remove(dir + "gbak.fbk");
            runGbak({"-b", "-v", "-g", "-l", "-nt", "-user", probe.userName(), database.path(),
                     dir + "gbak.fbk"});
        });
    const auto restore = bench::alternate(
        [&] {
            // The previous round's database is deleted first, inside the timed part on both sides.
            // gbak's -c creates a database and refuses to write over an existing one.
            QFile::remove(dir + "ours.fdb");
            db::restoreDatabase(target, dir + "ours.fbk", dir + "ours.fdb", false, 4096,
                                [](const QString &) {});
        },
        [&] {
            QFile::remove(dir + "gbak.fdb");
            // The page size of 4096 matches the one given to restoreDatabase, so both sides build
            // files with the same layout.
            runGbak(
                {"-c", "-v", "-p", "4096", "-user", probe.userName(), dir + "gbak.fbk", dir + "gbak.fdb"});
        });
    std::printf("medians of %d rounds, sides alternating; gbak is the raw side\n", bench::leastRounds);
    // A limit of 1.0 means the program's services may take no longer than gbak.
    bench::printAtMost("backup", backup, 1.0);
    bench::printAtMost("restore", restore, 1.0);
    return 0;
}
