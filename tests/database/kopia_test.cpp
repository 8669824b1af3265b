// Backup and restore of the program's database through the engine's services: the dated copy in KOPIE,
// old copies removed by age, a restore that keeps the replaced database and never harms the working one,
// the check of a copy, and the command-line forms.
#include "core/program_folder.h"
#include "database/headless.h"
#include "database/kopia.h"
#include "database/upgrade_steps.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "support/schema_database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <gtest/gtest.h>

using namespace kalvora;

namespace
{

// Runs the copy, clean-up, restore and check functions, and then their command-line forms, against
// a database in which SetUp has put one patient. Tests that restore successfully add a second
// patient after the copy is made, so a count of 1 means the copied state and 2 the later one.
// Everything the functions report arrives through the callback of dziennik and gathers in log,
// which the tests search afterwards. A test that makes a copy and then reads the lines of another
// operation has to clear log between the two.
class KopiaTest : public test::SchemaDatabaseTest
{
protected:
    QStringList log;
    database::DziennikKopii dziennik;

    void SetUp() override
    {
        // The base set-up has to run first, because addKowalski needs the database it prepares.
        SchemaDatabaseTest::SetUp();
        dziennik.linia = [this](const QString &l) { log << l; };
        addKowalski();
    }
    core::UstawieniaPolaczenia ustawienia() const { return core::wczytaj_ustawienia_polaczenia(); }
    // Without a name the result is the KOPIE folder itself, since QDir::filePath returns the
    // folder's own path for an empty name.
    QString kopie(const QString &name = {}) const
    {
        return QDir(file(QStringLiteral("KOPIE"))).filePath(name);
    }
    int patients() { return scalar(QStringLiteral("SELECT COUNT(*) FROM PACJENT")).toInt(); }
    // Finds the text anywhere inside a line, while log.contains matches only a whole line; the
    // tests use this one for prefixes and fragments.
    bool logHas(const QString &text) const
    {
        return std::any_of(log.begin(), log.end(), [&](const QString &l) { return l.contains(text); });
    }
    // Makes a good copy and writes it again without its last 4096 bytes, so the beginning is still
    // that of a real backup and only the end is missing. The explicit name keeps both files out of
    // KOPIE. The backup also writes its lines to log.
    QString truncatedCopy()
    {
        const QString whole =
            database::wykonaj_kopie(ustawienia(), file(QStringLiteral("cala.fbk")), dziennik);
        QFile in(whole);
        // EXPECT is used because ASSERT returns without a value and compiles only in functions
        // returning void.
        EXPECT_TRUE(in.open(QIODevice::ReadOnly));
        QFile out(file(QStringLiteral("ucieta.fdb")));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(in.readAll().chopped(4096));
        // The name is taken before out is destroyed; its destructor then closes the file, so the
        // caller finds all the bytes on disk.
        return out.fileName();
    }
    static void touch(const QString &path, const QDateTime &modified)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        // The buffered byte has to reach the disk before the time is set, otherwise writing it on
        // close would replace the chosen modification time with the current one.
        f.flush();
        ASSERT_TRUE(f.setFileTime(modified, QFileDevice::FileModificationTime));
    }
};

TEST_F(KopiaTest, TheCopyTakesTheDatedNameInKopieAndRestoresTheSameRows)
{
    // A fixed clock makes the file name predictable: 7 March 2024, 18:05:40 gives
    // 2024_03_07_18_05, with the seconds dropped.
    core::setClock([] { return QDateTime(QDate(2024, 3, 7), QTime(18, 5, 40)); });
    const QString copy = database::wykonaj_kopie(ustawienia(), {}, dziennik);
    EXPECT_EQ(copy, kopie(QStringLiteral("2024_03_07_18_05_kopia_baza.fdb")));
    EXPECT_TRUE(QFileInfo(copy).size() > 0);
    EXPECT_EQ(QDir(kopie()).entryList(QDir::Files),
              QStringList{QStringLiteral("2024_03_07_18_05_kopia_baza.fdb")})
        << "no temporary file is left beside the copy";

    // Added after the copy, so the restore must bring the count from 2 back to 1.
    addPatient(QStringLiteral("NOWAK"), QStringLiteral("ANNA"), QStringLiteral("90010112345"),
               QDate(1990, 1, 1));
    ASSERT_EQ(patients(), 2);
    // The restore is handed an open connection, as it would be in the running program, and must
    // leave it closed.
    baza->IB_Baza.open();
    ASSERT_TRUE(database::odtworz_baze(baza->IB_Baza, ustawienia(), copy, dziennik));
    EXPECT_FALSE(baza->IB_Baza.isOpen()) << "the program reconnects to the restored file";
    EXPECT_EQ(patients(), 1);

    const QStringList kept = QDir(kopie()).entryList({QStringLiteral("*_przed_odtworzeniem.fdb")});
    ASSERT_EQ(kept.size(), 1);
    // The kept file is opened directly as a database, with no restore in between.
    db::Connection replaced;
    testdb::configureConnection(replaced, kopie(kept[0]));
    replaced.open();
    db::Transaction t(replaced);
    t.start();
    db::Statement st(t, QStringLiteral("SELECT COUNT(*) FROM PACJENT"));
    st.open();
    st.fetch();
    EXPECT_EQ(st.field(0).toInt(), 2) << "the replaced database is kept whole";
}

TEST_F(KopiaTest, OldCopiesGoByAgeButNeverTheNewCopyNorAFolder)
{
    struct Case {
        int stare;
        QStringList left;
    };
    // With a limit of 30 days only the file 80 days old goes. With 0 the one a minute old goes
    // too, while nowa.fdb, already a second old, stays because its path is passed as the new copy.
    // The folder stays in both cases although its name ends in .fdb.
    for (const Case &c : {Case{30, {"2026_12_21_kopia_baza.fdb", "folder.fdb", "nowa.fdb"}},
                          Case{0, {"folder.fdb", "nowa.fdb"}}}) {
        // The first pass deletes files, so each pass builds the folder afresh. Creating folder.fdb
        // also creates KOPIE, which touch needs to exist.
        QDir(kopie()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(kopie(QStringLiteral("folder.fdb"))));
        touch(kopie(QStringLiteral("2026_10_01_kopia_baza.fdb")), now().addDays(-80));
        touch(kopie(QStringLiteral("2026_12_21_kopia_baza.fdb")), now().addSecs(-60));
        touch(kopie(QStringLiteral("nowa.fdb")), now().addSecs(-1));
        log.clear();
        database::usun_stare_kopie(c.stare, kopie(QStringLiteral("nowa.fdb")), dziennik);
        EXPECT_EQ(QDir(kopie()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name), c.left)
            << "Stare = " << c.stare;
        EXPECT_EQ(log.first(), QStringLiteral("Usuwam stare archiwum (starsze pliki)-->%1").arg(c.stare));
        EXPECT_EQ(log.last(), QStringLiteral("Stare archiwum: koniec usuwania..."));
        EXPECT_TRUE(logHas(QStringLiteral("Usuwam: 2026_10_01_kopia_baza.fdb")));
    }
}

TEST_F(KopiaTest, AFailingServiceLeavesNoCopyAndSaysWhy)
{
    QDir().mkpath(kopie());
    touch(kopie(QStringLiteral("stara.fdb")), now().addDays(-100));
    core::UstawieniaPolaczenia wrong = ustawienia();
    // Only the database path is wrong, so the settings are complete and the failure comes from the
    // backup itself.
    wrong.baza_db = file(QStringLiteral("nie_ma_takiej.fdb"));
    EXPECT_TRUE(database::wykonaj_kopie(wrong, {}, dziennik).isEmpty());
    EXPECT_TRUE(logHas(QStringLiteral("BŁĄD: ")));
    EXPECT_EQ(QDir(kopie()).entryList(QDir::Files), QStringList{QStringLiteral("stara.fdb")})
        << "no partial copy under the dated name, and nothing removed";
    // The reverse case: the source database is good, but the target folder does not exist.
    EXPECT_TRUE(
        database::wykonaj_kopie(ustawienia(), QStringLiteral("/nie-ma-katalogu/k.fdb"), dziennik).isEmpty());
    EXPECT_FALSE(bytesOf(QStringLiteral("error.txt")).isEmpty()) << "the reason goes to error.txt";
}

TEST_F(KopiaTest, ARestoreFromABrokenCopyLeavesTheWorkingDatabaseAsItWas)
{
    const QString broken = truncatedCopy();
    baza->IB_Baza.open();
    EXPECT_FALSE(database::odtworz_baze(baza->IB_Baza, ustawienia(), broken, dziennik));
    // This line, the .odtwarzana file and a *_przed_odtworzeniem copy would all be traces of the
    // replacement; their absence shows that the restore stopped before it.
    EXPECT_FALSE(logHas(QStringLiteral("Poprzednia baza")));
    EXPECT_EQ(patients(), 1) << "the working database still reads";
    EXPECT_FALSE(QFileInfo::exists(database->path() + QStringLiteral(".odtwarzana")));
    EXPECT_TRUE(QDir(kopie()).entryList({QStringLiteral("*_przed_odtworzeniem.fdb")}).isEmpty());
}

TEST_F(KopiaTest, TheCheckRestoresReadsAndRemovesItsDatabase)
{
    const QString good = database::wykonaj_kopie(ustawienia(), file(QStringLiteral("dobra.fbk")), dziennik);
    // Drops the backup's lines, so what is found below was written by the check.
    log.clear();
    EXPECT_TRUE(database::sprawdz_kopie(ustawienia(), good, dziennik));
    EXPECT_TRUE(log.contains(QStringLiteral("Wersja bazy: %1").arg(database::currentSchemaVersion)))
        << log.join('\n').toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("PACJENT: 1")));
    EXPECT_FALSE(database::sprawdz_kopie(ustawienia(), truncatedCopy(), dziennik));
    EXPECT_FALSE(database::sprawdz_kopie(ustawienia(), file(QStringLiteral("brak.fbk")), dziennik));
    // Looked at only after one successful and two failed checks, so it covers the clean-up on each
    // of these paths.
    EXPECT_TRUE(QDir(home.path()).entryList({QStringLiteral("kalvora_sprawdzenie_*")}).isEmpty())
        << "the temporary database is removed";
}

TEST_F(KopiaTest, ABrokenOrForeignCopyAndMissingSettingsAreSaidInPolishWithTheEngineTextInTheLog)
{
    const QString foreign = file(QStringLiteral("obca.fdb"));
    {
        QFile f(foreign);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Large enough not to fail for being empty, yet without anything of a backup's structure.
        f.write(QByteArray(50000, 'k'));
    }
    // Both files are made before the first pass, so clearing log inside the loop also removes the
    // lines of the backup made by truncatedCopy.
    for (const QString &copy : {truncatedCopy(), foreign}) {
        log.clear();
        // Starts at a different value from the expected one, so Kopia below can only have been set
        // by the check.
        database::PowodBledu powod = database::PowodBledu::Inny;
        EXPECT_FALSE(database::sprawdz_kopie(ustawienia(), copy, dziennik, &powod));
        EXPECT_EQ(powod, database::PowodBledu::Kopia);
        EXPECT_FALSE(logHas(QStringLiteral("Press return"))) << log.join('\n').toStdString();
        EXPECT_FALSE(logHas(QStringLiteral("expected backup description record")));
        EXPECT_TRUE(logHas(QStringLiteral("BŁĄD: "))) << log.join('\n').toStdString();
    }
    EXPECT_TRUE(bytesOf(QStringLiteral("error.txt")).contains("[sprawdzenie]"));

    // Default settings name no database; the log must say so in Polish and carry no engine message
    // about the services manager.
    core::UstawieniaPolaczenia none;
    log.clear();
    EXPECT_TRUE(database::wykonaj_kopie(none, {}, dziennik).isEmpty());
    EXPECT_TRUE(logHas(QStringLiteral("nie podaje, gdzie jest baza danych"))) << log.join('\n').toStdString();
    EXPECT_FALSE(logHas(QStringLiteral("services manager")));
}

TEST_F(KopiaTest, CommandLineForms)
{
    QString text;
    // Both streams write to one string, so the assertions do not depend on which of them a message
    // goes to.
    QTextStream out(&text), err(&text);
    // With no argument the copy gets its dated name in KOPIE; the forms return 0 on success and 1
    // on failure.
    EXPECT_EQ(database::backupHeadless({}, out, err), 0);
    const QStringList copies = QDir(kopie()).entryList({QStringLiteral("*_kopia_baza.fdb")});
    ASSERT_EQ(copies.size(), 1);
    EXPECT_TRUE(text.contains(QStringLiteral("OK - KOPIA WYKONANA POMYŚLNIE"))) << text.toStdString();
    EXPECT_EQ(database::verifyBackupHeadless({kopie(copies[0])}, out, err), 0) << text.toStdString();
    EXPECT_EQ(database::verifyBackupHeadless({truncatedCopy()}, out, err), 1);
    // As in the first test, a row added after the copy makes the restore visible: 2 patients
    // before it, 1 after.
    addPatient(QStringLiteral("NOWAK"), QStringLiteral("ANNA"), QStringLiteral("90010112345"),
               QDate(1990, 1, 1));
    EXPECT_EQ(database::restoreHeadless({kopie(copies[0])}, out, err), 0);
    EXPECT_EQ(patients(), 1);
    EXPECT_EQ(database::restoreHeadless({file(QStringLiteral("brak.fdb"))}, out, err), 1);
    EXPECT_EQ(database::backupHeadless({QStringLiteral("/nie-ma-katalogu/k.fdb")}, out, err), 1);
}

} // namespace
