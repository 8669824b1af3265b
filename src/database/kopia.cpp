/*
 * Runs the backup, cleanup, restore and check jobs on the database the settings name, using the
 * engine's service calls for the copying and ordinary connections for the checking. New results
 * are made under a side name where possible and take the final name only after success, so a
 * failure midway leaves the earlier file in place. Restoring and checking share otworzISprawdz(),
 * which proves a restored copy by opening and reading it. Local databases are moved and deleted as
 * files, while those on a server are reached only through the engine. Progress and errors go to
 * the caller's DziennikKopii, and the return value tells success from failure.
 */
#include "database/kopia.h"

#include "core/komunikaty.h"
#include "core/program_folder.h"
#include "core/seams.h"
#include "database/indeksy.h"
#include "database/upgrade_run.h"
#include "platform/db/connection.h"
#include "platform/db/db_error.h"
#include "platform/db/services.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kalvora::database
{
namespace
{

// Page size for every restore here, the same as that of a newly created database.
constexpr int stronaBazy = 4096;

// The main tables whose rows a checked copy must be able to count.
const char *const glowneTabele[] = {"PERSONEL",           "PACJENT",     "WIZYTA",
                                    "WIZYTA_ROZPOZNANIE", "WIZYTA_LEKI", "WIZYTA_SKIEROWANIE",
                                    "ROZPOZNANIE",        "LEKI"};

db::ServiceTarget usluga(const core::UstawieniaPolaczenia &u)
{
    return db::ServiceTarget::forDatabase(u.nazwa_bazy(), u.login, u.haslo);
}

// The service calls take paths as the server sees them, without the machine; innaBaza() adds the
// machine again for a connection.
QString sciezkaNaSerwerze(const core::UstawieniaPolaczenia &u)
{
    return db::ServiceTarget::pathOnServer(u.nazwa_bazy());
}

// The same database name with another file on the same machine.
QString innaBaza(const core::UstawieniaPolaczenia &u, const QString &sciezka)
{
    // With serwer "srv" and the path "/dane/b.fdb.odtwarzana" the result is
    // "srv:/dane/b.fdb.odtwarzana"; a local database is named by its path alone.
    return u.lokalne ? sciezka : u.serwer + QLatin1Char(':') + sciezka;
}

db::ServiceOutput doDziennika(const DziennikKopii &dziennik)
{
    // The log is held by reference, so it has to live until the service call using this output has
    // ended.
    return [&dziennik](const QString &linia) { dziennik.dopisz(linia); };
}

// Logs a failure in the job's log and in error.txt; the log line never fails the job a second time.
void zglos(const DziennikKopii &dziennik, const QString &nazwa, const QString &tresc)
{
    dziennik.dopisz(QStringLiteral("BŁĄD: ") + tresc);
    core::zapisz_w_dzienniku(nazwa, tresc);
}

QString znacznikCzasu()
{
    return core::currentDateTime().toString(QStringLiteral("yyyy_MM_dd_HH_mm_ss"));
}

// Opens `nazwa` with the account of the settings.
void otworz(db::Connection &c, const core::UstawieniaPolaczenia &u, const QString &nazwa)
{
    c.setDatabaseName(nazwa);
    c.setUserName(u.login);
    c.setPassword(u.haslo);
    c.open();
}

// Opens the database, reads its schema version and counts the rows of the main tables.
void otworzISprawdz(const core::UstawieniaPolaczenia &u, const QString &nazwa, const DziennikKopii &dziennik)
{
    db::Connection c;
    otworz(c, u, nazwa);
    {
        // The block ends the version reader before the transaction for the counting starts.
        UpgradeRun odczyt(c);
        dziennik.dopisz(QStringLiteral("Wersja bazy: %1").arg(odczyt.currentVersion()));
    }
    db::Transaction t(c);
    t.start();
    for (const char *tabela : glowneTabele) {
        // A copy of an older schema may lack some of these tables; they are skipped and do not
        // fail the check.
        if (!tableExists(t, QLatin1String(tabela)))
            continue;
        // COUNT(*) makes the engine go through the table's records, so damage there shows as an
        // error and not as a wrong result.
        db::Statement st(t, QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(tabela)));
        st.open();
        st.fetch();
        dziennik.dopisz(QStringLiteral("%1: %2").arg(QLatin1String(tabela)).arg(st.field(0).toInt()));
    }
    t.commit();
    c.close();
}

void usunBaze(const core::UstawieniaPolaczenia &u, const QString &nazwa)
{
    // A local file can be deleted directly, provided no connection still holds it. On a server the
    // engine has to do it, which means connecting to the database first. Errors are swallowed
    // because this is cleanup: often there is no such database, and a failure here must not hide
    // the one being reported.
    if (u.lokalne) {
        QFile::remove(nazwa);
        return;
    }
    try {
        db::Connection c;
        otworz(c, u, nazwa);
        c.dropDatabase();
    } catch (const std::exception &) {
    }
}

// Replaces `cel` by `zrodlo`, keeping nothing of an older `cel`.
bool przeniesPlik(const QString &zrodlo, const QString &cel)
{
    // QFile::rename() does not overwrite, so an existing target has to go first.
    if (QFileInfo::exists(cel) && !QFile::remove(cel))
        return false;
    return QFile::rename(zrodlo, cel);
}

} // namespace

QString katalog_kopii()
{
    return core::programFile(QStringLiteral("KOPIE"));
}

QString nazwa_kopii(const QDateTime &czas)
{
    return czas.toString(QStringLiteral("yyyy_MM_dd_HH_mm")) + QStringLiteral("_kopia_baza.fdb");
}

QString wykonaj_kopie(const core::UstawieniaPolaczenia &ustawienia, const QString &plik,
                      const DziennikKopii &dziennik)
{
    QString cel = plik;
    if (cel.isEmpty()) {
        const QDateTime start = core::currentDateTime();
        if (!QDir().mkpath(katalog_kopii())) {
            zglos(dziennik, QStringLiteral("kopia"),
                  QStringLiteral("Nie można utworzyć katalogu %1").arg(katalog_kopii()));
            return {};
        }
        cel = QDir(katalog_kopii()).filePath(nazwa_kopii(start));
    }
    // A copy whose folder this machine sees is written under a temporary name first; a server's own
    // folder that is not visible here gets the copy under its name directly.
    const bool widoczny = ustawienia.lokalne || QFileInfo(QFileInfo(cel).absolutePath()).isDir();
    // For "x.fdb" the working name is "x.fdb.tmp", which the "*.fdb" pattern in usun_stare_kopie()
    // does not match. Where the folder is not visible, the rename and the removal of a partial
    // file are skipped too, as neither could reach it.
    const QString roboczy = widoczny ? cel + QStringLiteral(".tmp") : cel;
    // Clears what an interrupted run may have left under the working name.
    if (widoczny)
        QFile::remove(roboczy);
    try {
        db::backupDatabase(usluga(ustawienia), sciezkaNaSerwerze(ustawienia), roboczy, {},
                           doDziennika(dziennik));
    } catch (const db::DbError &e) {
        if (widoczny)
            QFile::remove(roboczy);
        zglos(dziennik, QStringLiteral("kopia"), e.message());
        return {};
    }
    if (widoczny && !przeniesPlik(roboczy, cel)) {
        QFile::remove(roboczy);
        zglos(dziennik, QStringLiteral("kopia"), QStringLiteral("Nie można zapisać pliku %1").arg(cel));
        return {};
    }
    return cel;
}

void usun_stare_kopie(int dni, const QString &zachowaj, const DziennikKopii &dziennik)
{
    dziennik.dopisz(QStringLiteral("Usuwam stare archiwum (starsze pliki)-->") + QString::number(dni));
    QDir katalog(katalog_kopii());
    // The pattern also matches the "_przed_odtworzeniem.fdb" files that odtworz_baze() puts in
    // KOPIE, so replaced databases age out by the same rule.
    const QFileInfoList wpisy = katalog.entryInfoList(
        {QStringLiteral("*.fdb")}, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (wpisy.isEmpty())
        return;
    // With dni 30 at noon on 31 March the limit is noon on 1 March; a file modified exactly then
    // stays, as only older ones are removed.
    const QDateTime granica = core::currentDateTime().addDays(-dni);
    const QString nowa = QFileInfo(zachowaj).absoluteFilePath();
    for (const QFileInfo &wpis : wpisy) {
        // The new copy is recognised by its absolute path, so it survives even with dni 0, when
        // the limit is the present moment.
        if (wpis.isDir() || wpis.absoluteFilePath() == nowa)
            continue;
        if (wpis.lastModified() < granica) {
            dziennik.dopisz(QStringLiteral("Usuwam: ") + wpis.fileName());
            QFile::remove(wpis.absoluteFilePath());
        }
    }
    dziennik.dopisz(QStringLiteral("Stare archiwum: koniec usuwania..."));
}

bool odtworz_baze(db::Connection &polaczenie, const core::UstawieniaPolaczenia &ustawienia,
                  const QString &plik, const DziennikKopii &dziennik)
{
    const QString robocza = sciezkaNaSerwerze(ustawienia);
    // The new database is made in the folder of the working one, so putting it in place is a plain
    // rename within one folder.
    const QString nowa = robocza + QStringLiteral(".odtwarzana");
    const QString nazwaNowej = innaBaza(ustawienia, nowa);
    const QString stara =
        QDir(katalog_kopii()).filePath(znacznikCzasu() + QStringLiteral("_przed_odtworzeniem.fdb"));
    try {
        // The program's own connection would hold the file that is renamed below. A leftover of an
        // earlier attempt is then removed, because the restore is asked to create its target and
        // not to replace one.
        polaczenie.close();
        usunBaze(ustawienia, nazwaNowej);
        db::restoreDatabase(usluga(ustawienia), plik, nowa, false, stronaBazy, doDziennika(dziennik));
        otworzISprawdz(ustawienia, nazwaNowej, dziennik);
    } catch (const db::DbError &e) {
        usunBaze(ustawienia, nazwaNowej);
        zglos(dziennik, QStringLiteral("odzyskanie"), e.message());
        return false;
    }
    // KOPIE has to exist before the swap, since the replaced database goes there.
    if (!QDir().mkpath(katalog_kopii())) {
        usunBaze(ustawienia, nazwaNowej);
        zglos(dziennik, QStringLiteral("odzyskanie"),
              QStringLiteral("Nie można utworzyć katalogu %1").arg(katalog_kopii()));
        return false;
    }
    if (ustawienia.lokalne) {
        // If this first move fails, the working database still has its name and only the new one
        // is discarded.
        if (!QFile::rename(robocza, stara)) {
            QFile::remove(nowa);
            zglos(dziennik, QStringLiteral("odzyskanie"),
                  QStringLiteral("Nie można przenieść bazy %1 do %2").arg(robocza, stara));
            return false;
        }
        // Between the two renames no database stands under the working name; if the second fails,
        // the old one is moved back.
        if (!QFile::rename(nowa, robocza)) {
            QFile::rename(stara, robocza);
            QFile::remove(nowa);
            zglos(dziennik, QStringLiteral("odzyskanie"),
                  QStringLiteral("Nie można zapisać bazy %1").arg(robocza));
            return false;
        }
    } else {
        // The server's files cannot be renamed from here: the working database is backed up beside the
        // other copies, then the checked copy is restored over it.
        try {
            // The backup must end well before the next call overwrites the working database. Here
            // stara is a backup made by the service, whereas in the local branch it is the
            // database file itself.
            db::backupDatabase(usluga(ustawienia), robocza, stara, {}, doDziennika(dziennik));
            db::restoreDatabase(usluga(ustawienia), plik, robocza, true, stronaBazy, doDziennika(dziennik));
        } catch (const db::DbError &e) {
            usunBaze(ustawienia, nazwaNowej);
            zglos(dziennik, QStringLiteral("odzyskanie"), e.message());
            return false;
        }
        usunBaze(ustawienia, nazwaNowej);
    }
    dziennik.dopisz(QStringLiteral("Poprzednia baza: ") + stara);
    return true;
}

bool sprawdz_kopie(const core::UstawieniaPolaczenia &ustawienia, const QString &plik,
                   const DziennikKopii &dziennik)
{
    // Only a local setup can test the file here; with a server, plik may be a path that only the
    // server sees, and the restore reports a missing one.
    if (ustawienia.lokalne && !QFileInfo(plik).isFile()) {
        zglos(dziennik, QStringLiteral("sprawdzenie"), QStringLiteral("Nie ma pliku %1").arg(plik));
        return false;
    }
    const QString robocza = sciezkaNaSerwerze(ustawienia);
    // For "/dane/b.fdb" at 18:05:09 on 7 March 2024 this is
    // "/dane/kalvora_sprawdzenie_2024_03_07_18_05_09.fdb".
    const QString proba = QFileInfo(robocza).absolutePath() + QStringLiteral("/kalvora_sprawdzenie_") +
                          znacznikCzasu() + QStringLiteral(".fdb");
    const QString nazwaProby = innaBaza(ustawienia, proba);
    bool dobra = false;
    try {
        db::restoreDatabase(usluga(ustawienia), plik, proba, false, stronaBazy, {});
        otworzISprawdz(ustawienia, nazwaProby, dziennik);
        dobra = true;
    } catch (const db::DbError &e) {
        zglos(dziennik, QStringLiteral("sprawdzenie"), e.message());
    }
    // Reached after success and after a DbError alike, so the trial database is removed in both
    // cases.
    usunBaze(ustawienia, nazwaProby);
    return dobra;
}

} // namespace kalvora::database
