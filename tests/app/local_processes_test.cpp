// The window and the command-line jobs on one local database at the same time: a nightly copy and the
// check of a copy while another program holds the database open, both programs' rows in the copy, and
// the holder still working on a whole database afterwards.
#include "app/database_holder.h"
#include "app/program_process.h"
#include "database/plik_roboczy.h"
#include "database/support/fresh_database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace kalvora;

namespace
{

// Runs the real program in child processes on one local database and judges it by its exit code,
// its output and the files it leaves. The tests cover a backup and its check beside a process that
// holds the database open, two backups at once, the removal of old work files, a check under a
// file-size limit, and file permissions. This first case is the child's side of DatabaseHolder and
// skips itself in an ordinary run. Small helpers list the copies and the work files and read
// permission bits for the tests.
TEST(LocalHolder, KeepsTheDatabaseOpen)
{
    test::DatabaseHolder::runInChild();
}

// Must equal the suite and case name above, as the child gets it as its GoogleTest filter. With
// another name the filter would not select the case, GOTOWE would not come and ready() would be
// false.
constexpr const char *holderCase = "LocalHolder.KeepsTheDatabaseOpen";

// The pattern needs the name to end in .fdb, so a work file such as "x.fdb.tmp" is not taken for a
// copy. The list is sorted by name, and empty when the folder is missing.
QStringList copiesIn(const QString &folder)
{
    return QDir(QDir(folder).filePath(QStringLiteral("KOPIE")))
        .entryList({QStringLiteral("*.fdb")}, QDir::Files);
}

TEST(LocalProcesses, BackupAndItsCheckRunWhileAnotherProgramHoldsTheDatabaseOpen)
{
    testdb::FreshDatabase database;
    database.makeProgramFolder();
    test::DatabaseHolder holder(database.folder(), QString::fromLatin1(holderCase));
    ASSERT_TRUE(holder.ready()) << holder.output().toStdString();
    // This row is asked for before the backup starts and is the one the check later counts as
    // "PACJENT: 1". PO_KOPII is added when the copy already exists, so the copy holds one row and
    // the holder ends with two.
    ASSERT_TRUE(holder.addPatient(QStringLiteral("PRZED_KOPIA")));

    const QStringList home{QStringLiteral("--home"), database.folder()};
    const test::ProgramResult backup = test::runProgram(home + QStringList{QStringLiteral("--backup")});
    ASSERT_TRUE(backup.finished);
    EXPECT_EQ(backup.status, QProcess::NormalExit);
    ASSERT_EQ(backup.exitCode, 0) << backup.out.toStdString() << backup.err.toStdString();
    EXPECT_TRUE(backup.out.contains(QStringLiteral("OK - KOPIA WYKONANA POMYŚLNIE")))
        << backup.out.toStdString();
    const QStringList copies = copiesIn(database.folder());
    ASSERT_EQ(copies.size(), 1) << copies.join(' ').toStdString();

    // Written by the holder while the copy was made and after: the database file stays whole for both.
    ASSERT_TRUE(holder.addPatient(QStringLiteral("PO_KOPII")));
    const QString copy = QDir(database.folder()).filePath(QStringLiteral("KOPIE/") + copies[0]);
    const test::ProgramResult check =
        test::runProgram(home + QStringList{QStringLiteral("--verify-backup"), copy});
    ASSERT_TRUE(check.finished);
    EXPECT_EQ(check.status, QProcess::NormalExit);
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString() << check.err.toStdString();
    EXPECT_TRUE(check.out.contains(QStringLiteral("PACJENT: 1\n")))
        << "the holder's committed row is in the copy\n"
        << check.out.toStdString();
    EXPECT_TRUE(check.out.contains(QStringLiteral("Kopia jest prawidłowa."))) << check.out.toStdString();

    EXPECT_EQ(holder.patients(), 2) << holder.output().toStdString();
    ASSERT_TRUE(holder.finish()) << holder.output().toStdString();
    // Both programs used the one lock folder of the program's folder.
    EXPECT_TRUE(QFileInfo(QDir(database.folder()).filePath(QStringLiteral("FIREBIRD/lock"))).isDir());
}

// A lock file of a check matches both the second and the third pattern but is listed once. The
// result is sorted by name, which the exact comparisons of lists below rely on.
QStringList workFilesIn(const QString &folder)
{
    return QDir(folder).entryList(
        {QStringLiteral("*.tmp"), QStringLiteral("*.blokada"), QStringLiteral("kalvora_sprawdzenie_*")},
        QDir::Files | QDir::Hidden);
}

// Returns void because a fatal assertion needs it. A failed ASSERT_TRUE leaves only this helper:
// the calling test is marked as failed but goes on.
void write(const QString &path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("dane pacjentów");
}

// Gives the nine permission bits, or -1 when stat() fails, so a missing file cannot pass for any
// expected mode. The mask drops the file type: 0100600 for a regular file becomes 0600.
int modeOf(const QString &path)
{
    // The word struct is needed here, as stat is also the name of the function called below.
    struct stat st {
    };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

TEST(LocalProcesses, TwoCopiesAtOnceBothSucceedAndLeaveNoWorkFiles)
{
    testdb::FreshDatabase database;
    database.makeProgramFolder();
    const QStringList backup{QStringLiteral("--home"), database.folder(), QStringLiteral("--backup")};
    // How far the two runs overlap depends on timing, so the pair is tried three times. Both are
    // started before either is waited for; otherwise they would run one after the other.
    for (int round = 0; round < 3; ++round) {
        QProcess first, second;
        test::startProgram(first, backup);
        test::startProgram(second, backup);
        const test::ProgramResult a = test::finishProgram(first, 120000);
        const test::ProgramResult b = test::finishProgram(second, 120000);
        EXPECT_EQ(a.exitCode, 0) << a.out.toStdString();
        EXPECT_EQ(b.exitCode, 0) << b.out.toStdString();
        EXPECT_EQ(a.status, QProcess::NormalExit);
        EXPECT_EQ(b.status, QProcess::NormalExit);
    }
    const QString kopie = QDir(database.folder()).filePath(QStringLiteral("KOPIE"));
    EXPECT_TRUE(workFilesIn(kopie).isEmpty()) << workFilesIn(kopie).join(' ').toStdString();
    // The number of copies is left open; what counts is that each one found passes the check.
    for (const QString &copy : copiesIn(database.folder())) {
        const test::ProgramResult check =
            test::runProgram({QStringLiteral("--home"), database.folder(), QStringLiteral("--verify-backup"),
                              kopie + '/' + copy});
        EXPECT_EQ(check.exitCode, 0) << copy.toStdString() << check.out.toStdString();
    }
    // Looked at after the checks, because their temporary databases are made in this folder and
    // not in KOPIE.
    EXPECT_TRUE(workFilesIn(database.folder()).isEmpty())
        << workFilesIn(database.folder()).join(' ').toStdString();
}

TEST(LocalProcesses, TheNextRunRemovesWhatKilledRunsLeftButNeverTheFileOfARunStillWorking)
{
    testdb::FreshDatabase database;
    database.makeProgramFolder();
    const QString folder = database.folder();
    const QString kopie = QDir(folder).filePath(QStringLiteral("KOPIE"));
    ASSERT_TRUE(QDir().mkpath(kopie));
    // Left by killed runs: their locks are free (the kernel let go of them), or earlier versions' names.
    for (const QString &left : {kopie + "/2027_01_01_19_30_kopia_baza.fdb.4242_0badf00d.tmp",
                                folder + "/kalvora_sprawdzenie_4242_0badf00d.fdb"}) {
        write(left);
        write(left + ".blokada");
    }
    // These two get no .blokada file beside them, unlike the pairs written above, so the clean-up
    // has no lock to try for them.
    write(kopie + "/2027_01_01_19_30_kopia_baza.fdb.tmp");
    write(folder + "/kalvora_sprawdzenie_2027_01_01_19_30_05.fdb");
    // Held by a run that is still working.
    database::PlikRoboczy copyInProgress(kopie, QStringLiteral("2027_01_02_08_00_kopia_baza.fdb."),
                                         QStringLiteral(".tmp"));
    // Both objects have to live until the end of the test: this process holds their locks while
    // the programs below run, and that is what marks the files as in use.
    database::PlikRoboczy checkInProgress(folder, QStringLiteral("kalvora_sprawdzenie_"),
                                          QStringLiteral(".fdb"));
    write(copyInProgress.sciezka());
    write(checkInProgress.sciezka());

    const QStringList home{QStringLiteral("--home"), folder};
    // The backup works in KOPIE and the check beside the database, so both are run before the two
    // folders are compared.
    ASSERT_EQ(test::runProgram(home + QStringList{QStringLiteral("--backup")}).exitCode, 0);
    const QStringList copies = copiesIn(folder);
    ASSERT_FALSE(copies.isEmpty());
    ASSERT_EQ(test::runProgram(home + QStringList{QStringLiteral("--verify-backup"), kopie + '/' + copies[0]})
                  .exitCode,
              0);

    // The lists are compared whole, so every leftover must be gone and the held file must still
    // have its lock file. In name order a file comes before the same name with .blokada added.
    const QStringList expectedInKopie{QFileInfo(copyInProgress.sciezka()).fileName(),
                                      QFileInfo(copyInProgress.sciezka()).fileName() + ".blokada"};
    EXPECT_EQ(workFilesIn(kopie), expectedInKopie);
    const QStringList expectedBeside{QFileInfo(checkInProgress.sciezka()).fileName(),
                                     QFileInfo(checkInProgress.sciezka()).fileName() + ".blokada"};
    EXPECT_EQ(workFilesIn(folder), expectedBeside);
}

TEST(LocalProcesses, ACheckOnAFullDiskSaysTheDiskIsFullNotThatTheCopyIsBroken)
{
    testdb::FreshDatabase database;
    database.makeProgramFolder();
    const QStringList home{QStringLiteral("--home"), database.folder()};
    // Made without a limit, so the copy is whole and only the check runs short of room.
    ASSERT_EQ(test::runProgram(home + QStringList{QStringLiteral("--backup")}).exitCode, 0);
    const QString copy =
        QDir(database.folder()).filePath(QStringLiteral("KOPIE/") + copiesIn(database.folder())[0]);
    // Room for the engine's lock files (1 MB each, the lock table a little more while a restore makes
    // every table and index), not for the restored database.
    const qint64 room = 1500 * 1024;
    // Guards the premise of the test: the limit is 1500 * 1024 = 1536000 bytes for a file, and a
    // database that fits in it would let the check succeed.
    ASSERT_GT(QFileInfo(database.path()).size(), room);
    const test::ProgramResult full =
        test::runProgram(home + QStringList{QStringLiteral("--verify-backup"), copy}, {}, 120000, {room});
    ASSERT_TRUE(full.finished);
    EXPECT_EQ(full.exitCode, 1) << full.err.toStdString();
    EXPECT_TRUE(full.out.contains(QStringLiteral("brak miejsca na dysku"))) << full.out.toStdString();
    EXPECT_TRUE(full.out.contains(QStringLiteral("Brak miejsca na dysku w folderze")))
        << full.out.toStdString();
    EXPECT_FALSE(full.out.contains(QStringLiteral("uszkodzona"))) << full.out.toStdString();
    EXPECT_TRUE(workFilesIn(database.folder()).isEmpty())
        << workFilesIn(database.folder()).join(' ').toStdString();
    // The same copy passes without the limit, which shows that the failure came from the lack of
    // room and not from the copy.
    EXPECT_EQ(test::runProgram(home + QStringList{QStringLiteral("--verify-backup"), copy}).exitCode, 0);
}

TEST(LocalProcesses, CopiesExportsAndTheLogAreReadableByTheirOwnerOnly)
{
    testdb::FreshDatabase database;
    database.makeProgramFolder();
    const QString folder = database.folder();
    // Made by an earlier version for everyone to read.
    const QString kopie = QDir(folder).filePath(QStringLiteral("KOPIE"));
    ASSERT_TRUE(QDir().mkpath(kopie));
    // Qt keeps owner, user, group and others in one hexadecimal digit each, so 0x7755 is mode 0755
    // and 0x6644 is 0644. Starting this open, the folder and the database can reach 0700 and 0600
    // below only if the program narrows them.
    QFile::setPermissions(kopie, QFile::Permissions(0x7755));
    QFile::setPermissions(database.path(), QFile::Permissions(0x6644));

    const QStringList home{QStringLiteral("--home"), folder};
    const test::ProgramResult backup = test::runProgram(home + QStringList{QStringLiteral("--backup")});
    ASSERT_EQ(backup.exitCode, 0) << backup.out.right(2000).toStdString() << backup.err.toStdString();
    // No target is named, so the files go to XML in the program folder, where their modes are read
    // below.
    ASSERT_EQ(test::runProgram(home + QStringList{QStringLiteral("--export-xml")}).exitCode, 0);
    // A failure, for error.txt.
    EXPECT_EQ(
        test::runProgram(home + QStringList{QStringLiteral("--backup"), QStringLiteral("/nie-ma/k.fdb")})
            .exitCode,
        1);

    EXPECT_EQ(modeOf(kopie), 0700);
    // If there were no copy, value(0) would give an empty name and the path would mean KOPIE
    // itself, whose 0700 fails the comparison instead of an index going out of range.
    EXPECT_EQ(modeOf(kopie + '/' + copiesIn(folder).value(0)), 0600);
    EXPECT_EQ(modeOf(database.path()), 0600);
    EXPECT_EQ(modeOf(QDir(folder).filePath(QStringLiteral("error.txt"))), 0600);
    const QString xml = QDir(folder).filePath(QStringLiteral("XML"));
    EXPECT_EQ(modeOf(xml), 0700);
    EXPECT_EQ(modeOf(xml + QStringLiteral("/ListaPACJENT.xml")), 0600);
}

} // namespace
