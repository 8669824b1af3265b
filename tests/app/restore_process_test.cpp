// A restore of the local database as real processes: refused while another program has the database
// open (that program's later saves stay in the working database), and cut short by a kill before every
// file operation, after which the working name always holds a whole database, old or new, and the next
// start completes or undoes the restore.
#include "app/database_holder.h"
#include "app/program_process.h"
#include "core/program_folder.h"
#include "core/ustawienia.h"
#include "database/kopia.h"
#include "database/support/fresh_database.h"
#include "platform/db/connection.h"
#include "platform/db/local_engine.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace kalvora;

namespace
{

// Restores run in separate processes here, and the tests judge them by what is left in the folder.
// Practice makes a database with two patients and a copy with one, so a patient count tells which
// of the two is in place. restoreKilledAt starts this same test executable again, filtered to the
// child case, hands it its parameters in environment variables and reads the steps back from its
// output. The real program is then started on the same folder, and the working file, its side
// files and the KOPIE folder are checked.
constexpr const char *holderCase = "RestoreHolder.KeepsTheDatabaseOpen";
// Must match the suite and test name below exactly, since it becomes the child's --gtest_filter.
constexpr const char *restorerCase = "RestoreChild.RestoresAndIsKilledAtAStep";
constexpr const char *killVariable = "KALVORA_TEST_RESTORE_KILL_AT";
constexpr const char *copyVariable = "KALVORA_TEST_RESTORE_COPY";
constexpr const char *folderVariable = "KALVORA_TEST_RESTORE_FOLDER";

TEST(RestoreHolder, KeepsTheDatabaseOpen)
{
    test::DatabaseHolder::runInChild();
}

// The child: restores the copy as the program does and kills itself before its n-th file operation.
TEST(RestoreChild, RestoresAndIsKilledAtAStep)
{
    // In an ordinary run of the whole suite the variable is not set, so this case restores
    // nothing.
    if (qEnvironmentVariableIsEmpty(folderVariable))
        GTEST_SKIP() << "run by the restore tests in a child process";
    core::setProgramFolder(qEnvironmentVariable(folderVariable));
    db::useLocalEngineFolder(core::programFile(QStringLiteral("FIREBIRD")));
    // An unset or non-numeric variable gives 0, which the counter never equals because it is
    // incremented before the comparison; the restore then runs to its end.
    const int killAt = qEnvironmentVariableIntValue(killVariable);
    int step = 0;
    database::ustaw_punkt_odtwarzania([&](const QString &name) {
        std::printf("KROK %s\n", qPrintable(name));
        // SIGKILL leaves no chance to flush at exit, and stdout is buffered when it goes to a
        // pipe. Without this the parent would lose the names of the steps.
        std::fflush(stdout);
        // The name is printed before the kill, so the last KROK line names the operation that was
        // about to start, not one that was done. With killAt 2 the first operation runs and the
        // second is only announced.
        if (++step == killAt)
            ::kill(::getpid(), SIGKILL);
    });
    db::Connection own;
    const bool ok = database::odtworz_baze(own, core::wczytaj_ustawienia_polaczenia(),
                                           qEnvironmentVariable(copyVariable), {});
    // Printed for a failed restore too: the line means that the restore returned, not that it
    // succeeded.
    std::printf("WYNIK %d\n", ok ? 1 : 0);
}

// Opens its own connection and closes it before returning, so the count does not keep the database
// open when a test next starts the program on it.
int patientsIn(const QString &path)
{
    db::Connection c;
    testdb::configureConnection(c, path);
    c.open();
    db::Transaction t(c);
    t.start();
    db::Statement st(t, QStringLiteral("SELECT COUNT(*) FROM PACJENT"));
    st.open();
    st.fetch();
    const int n = st.field(0).toInt();
    t.commit();
    c.close();
    return n;
}

// Only the surname varies. The row is committed and the connection closed, so a copy or a restore
// that follows finds the patient in the file.
void addPatient(const QString &path, const QString &surname)
{
    db::Connection c;
    testdb::configureConnection(c, path);
    c.open();
    db::Transaction t(c);
    t.start();
    db::Statement st(t, QStringLiteral("INSERT INTO PACJENT (NAZWISKO, IMIE, PESEL, GRUPA_KRWI_ID, "
                                       "UBEZPIECZENIE_ID, UPRAWNIENIA_ID, KASA_CHORYCH, STAN) VALUES "
                                       "(:N, 'JAN', '85031512344', 1, 1, 1, 1, 'OK')"));
    st.param(QStringLiteral("N")).setString(surname);
    st.execute();
    t.commit();
    c.close();
}

// A database with one patient, its copy, and then a second patient only the database has.
struct Practice {
    testdb::FreshDatabase database;
    QString copy;
    QString folder() const { return database.folder(); }
    // The order gives the counts the tests rely on: STARY is added before the copy and NOWSZY
    // after it, so the copy holds 1 patient and the database 2.
    Practice(bool brokenCopy = false)
    {
        database.makeProgramFolder();
        addPatient(database.path(), QStringLiteral("STARY"));
        database::DziennikKopii none;
        copy = database::wykonaj_kopie(core::wczytaj_ustawienia_polaczenia(),
                                       QDir(folder()).filePath(QStringLiteral("kopia.fbk")), none);
        // Cutting the file in half gives a copy that exists but is incomplete, for the case in
        // which the old database has to stay.
        if (brokenCopy) {
            QFile f(copy);
            f.open(QIODevice::ReadWrite);
            f.resize(f.size() / 2);
        }
        addPatient(database.path(), QStringLiteral("NOWSZY"));
    }
    QStringList kept() const
    {
        // The trailing * also catches files with something added after .fdb, so such leftovers are
        // counted too.
        return QDir(QDir(folder()).filePath(QStringLiteral("KOPIE")))
            .entryList({QStringLiteral("*_przed_odtworzeniem.fdb*")}, QDir::Files);
    }
};

TEST(RestoreProcess, IsRefusedWhileAnotherProgramHasTheDatabaseOpenAndThenWorks)
{
    Practice practice;
    const QStringList restore{QStringLiteral("--home"), practice.folder(), QStringLiteral("--restore"),
                              practice.copy};
    {
        // The block limits the holder's life: it has to let go of the database before the second
        // restore, which would otherwise be refused as well.
        test::DatabaseHolder holder(practice.folder(), QString::fromLatin1(holderCase));
        ASSERT_TRUE(holder.ready()) << holder.output().toStdString();
        const test::ProgramResult refused = test::runProgram(restore);
        ASSERT_TRUE(refused.finished);
        EXPECT_EQ(refused.exitCode, 1) << refused.out.toStdString();
        EXPECT_TRUE(refused.out.contains(QStringLiteral("Baza jest otwarta w 1 innym połączeniu")))
            << refused.out.toStdString();
        EXPECT_FALSE(refused.out.contains(QStringLiteral("POMYŚLNIE")));
        // The holder's save after the refusal lands in the working database.
        ASSERT_TRUE(holder.addPatient(QStringLiteral("PO_ODMOWIE")));
        // STARY, NOWSZY and PO_ODMOWIE.
        EXPECT_EQ(holder.patients(), 3);
        ASSERT_TRUE(holder.finish()) << holder.output().toStdString();
    }
    EXPECT_TRUE(practice.kept().isEmpty());
    EXPECT_EQ(patientsIn(practice.database.path()), 3);

    const test::ProgramResult restored = test::runProgram(restore);
    EXPECT_EQ(restored.exitCode, 0) << restored.out.toStdString();
    EXPECT_TRUE(restored.out.contains(QStringLiteral("OK - ODZYSKANIE WYKONANO POMYŚLNIE")));
    // Only STARY was in the copy; the other two patients are now in the database put aside in
    // KOPIE.
    EXPECT_EQ(patientsIn(practice.database.path()), 1);
    // Stops the test here on an empty list, because the next check takes element 0.
    ASSERT_EQ(practice.kept().size(), 1);
    EXPECT_EQ(patientsIn(QDir(practice.folder()).filePath(QStringLiteral("KOPIE/") + practice.kept()[0])), 3)
        << "the replaced database is kept whole and opens";
}

TEST(RestoreProcess, ACopyRestoresAlsoWhenTheWorkingDatabaseIsGone)
{
    Practice practice;
    ASSERT_TRUE(QFile::remove(practice.database.path()));
    const test::ProgramResult restored = test::runProgram(
        {QStringLiteral("--home"), practice.folder(), QStringLiteral("--restore"), practice.copy});
    EXPECT_EQ(restored.exitCode, 0) << restored.out.toStdString();
    EXPECT_EQ(patientsIn(practice.database.path()), 1);
    // There was no working database to put aside, so nothing may appear in KOPIE.
    EXPECT_TRUE(practice.kept().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(practice.database.path() + QStringLiteral(".odtwarzanie")));
}

// What the child printed: the steps it passed and whether it finished.
struct ChildRun {
    QStringList steps;
    // When `finished` and `killed` are both false, the child did not start or did not end in time.
    bool finished = false;
    bool killed = false;
};

// `step` counts from 1. The child gets the parent's whole environment plus the three variables,
// and the call returns only when it has ended or its time has run out.
ChildRun restoreKilledAt(const Practice &practice, int step)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(folderVariable), practice.folder());
    env.insert(QString::fromLatin1(copyVariable), practice.copy);
    env.insert(QString::fromLatin1(killVariable), QString::number(step));
    child.setProcessEnvironment(env);
    child.setProgram(QCoreApplication::applicationFilePath());
    child.setArguments({QStringLiteral("--gtest_filter=") + QString::fromLatin1(restorerCase)});
    child.start();
    ChildRun run;
    if (!child.waitForStarted(30000) || !child.waitForFinished(120000)) {
        child.kill();
        child.waitForFinished(10000);
        return run;
    }
    const QString out = QString::fromLocal8Bit(child.readAllStandardOutput());
    // Other output, such as the test framework's own lines, is passed over; mid(5) drops the five
    // characters of "KROK ".
    for (const QString &line : out.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("KROK ")))
            run.steps << line.mid(5);
    // QProcess reports a death by signal as CrashExit.
    run.killed = child.exitStatus() == QProcess::CrashExit;
    run.finished = out.contains(QLatin1String("WYNIK "));
    return run;
}

class RestoreKilled : public ::testing::TestWithParam<bool>
{
};

TEST_P(RestoreKilled, AtEveryStepLeavesAWholeDatabaseThatTheNextStartCompletesOrUndoes)
{
    const bool broken = GetParam();
    // Each round kills one operation later and starts from a new Practice, so no round inherits
    // files from the one before. The limit of 20 only keeps the loop from running on for ever.
    for (int step = 1; step < 20; ++step) {
        SCOPED_TRACE("kill before operation " + std::to_string(step));
        Practice practice(broken);
        const ChildRun run = restoreKilledAt(practice, step);
        ASSERT_TRUE(run.killed || run.finished);
        const QString where = run.steps.isEmpty() ? QString() : run.steps.last();
        SCOPED_TRACE(where.toStdString());

        // The next start of the program: it completes or undoes the restore, then works as usual.
        const test::ProgramResult next = test::runProgram(
            {QStringLiteral("--home"), practice.folder(), QStringLiteral("--upgrade-database")});
        EXPECT_EQ(next.exitCode, 0) << next.out.toStdString() << next.err.toStdString();
        const QString path = practice.database.path();
        EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".odtwarzana")));
        EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".odtwarzanie")));

        // This step decides the outcome. Once it has been announced, even if the kill came right
        // then, the next start must complete the restore and leave 1 patient; after an earlier
        // kill it must undo it and leave 2. A broken copy must never replace the database.
        const bool replaced = !broken && run.steps.contains(QStringLiteral("wlaczenie_starej"));
        EXPECT_EQ(patientsIn(path), replaced ? 1 : 2);
        const QStringList kept = practice.kept();
        if (replaced) {
            ASSERT_EQ(kept.size(), 1);
            // The database put aside still has both STARY and NOWSZY.
            EXPECT_EQ(patientsIn(QDir(practice.folder()).filePath(QStringLiteral("KOPIE/") + kept[0])), 2);
        } else {
            EXPECT_TRUE(kept.isEmpty()) << kept.join(' ').toStdString();
        }
        // If the restore had 6 operations, steps 1 to 6 would be killed and step 7 would get here,
        // with the checks above made on an undisturbed run as well.
        if (!run.killed)
            return; // the restore ran to its end: every step has had its kill
    }
    ADD_FAILURE() << "the restore never ended";
}

INSTANTIATE_TEST_SUITE_P(GoodAndBrokenCopy, RestoreKilled, ::testing::Values(false, true));

TEST(RestoreProcess, AProgramThatMeetsTheDatabaseShutForARestoreSaysSoInPolish)
{
    Practice practice;
    const ChildRun run = restoreKilledAt(practice, 2); // after the shutdown, before the restore
    ASSERT_TRUE(run.killed);
    // Ties the number 2 to the order of the restore's operations: if that order changes, this
    // fails before the message is checked.
    ASSERT_EQ(run.steps.last(), QStringLiteral("odtwarzanie"));
    test::DatabaseHolder desk(practice.folder(), QString::fromLatin1(holderCase));
    EXPECT_FALSE(desk.ready());
    EXPECT_TRUE(desk.lastError().contains(QStringLiteral("jest zamknięta: trwa odtwarzanie kopii")))
        << desk.output().toStdString();
    // The result is not checked, as this holder was never ready.
    desk.finish();
}

} // namespace
