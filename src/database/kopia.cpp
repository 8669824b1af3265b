#include "database/kopia.h"

#include "core/komunikaty.h"
#include "core/program_folder.h"
#include "core/seams.h"
#include "core/ustawienia.h"
#include "database/brak_miejsca.h"
#include "database/indeksy.h"
#include "database/plik_roboczy.h"
#include "database/upgrade_run.h"
#include "platform/db/connection.h"
#include "platform/db/db_error.h"
#include "platform/db/services.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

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
    return [&dziennik](const QString &linia) {
        // gbak asks for the next volume of a file that ends early; nobody is there to press a key.
        if (linia.contains(QLatin1String("Press return to reopen")))
            dziennik.dopisz(QStringLiteral("Plik kopii kończy się przedwcześnie: kopia jest niepełna."));
        else
            dziennik.dopisz(linia);
    };
}

// Logs a failure in the job's log and in error.txt; the log line never fails the job a second time.
void zglos(const DziennikKopii &dziennik, const QString &nazwa, const QString &tresc)
{
    dziennik.dopisz(QStringLiteral("BŁĄD: ") + tresc);
    core::zapisz_w_dzienniku(nazwa, tresc);
}

// The same for an engine's failure: the job's log says what it means, error.txt keeps the engine's text.
void zglos(const DziennikKopii &dziennik, const QString &nazwa, const db::DbError &e, const QString &folder,
           const QString &czegoNieZrobiono)
{
    const QString pokazana = isDiskFull(e.message())
                                 ? withDiskFullNotice(e.message(), folder, czegoNieZrobiono)
                                 : core::komunikat_bledu(e);
    dziennik.dopisz(QStringLiteral("BŁĄD: ") + pokazana.section(QStringLiteral("\n\n"), 0, 0));
    core::zapisz_w_dzienniku(nazwa, e.message());
}

// Without setup.ini (or its keys) there is no database to name; the engine would only say it cannot
// attach to its services.
bool bazaPodana(const core::UstawieniaPolaczenia &u, const DziennikKopii &dziennik, const QString &nazwa,
                const QString &czegoNieZrobiono)
{
    if (!u.baza_db.trimmed().isEmpty() && (u.lokalne || !u.serwer.trimmed().isEmpty()))
        return true;
    zglos(dziennik, nazwa,
          QStringLiteral(
              "Plik setup.ini (%1) nie podaje, gdzie jest baza danych (klucze Baza_DB i Serwer w sekcji "
              "[POLACZENIE]); %2")
              .arg(core::sciezka_setup_ini(), czegoNieZrobiono));
    return false;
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

// Work files of copies and checks that a killed run left behind: those of this program (their lock is
// free) and those of earlier versions, named by the minute or second they started.
void sprzatnij_kopie_robocze(const QString &folder, const QString &nazwa)
{
    PlikRoboczy::sprzatnij(folder,
                           folder == QFileInfo(katalog_kopii()).absoluteFilePath() ? QString() : nazwa);
    static const QRegularExpression dawna(QStringLiteral("^\\d{4}(_\\d\\d){4}_kopia_baza\\.fdb\\.tmp$"));
    for (const QString &plik : QDir(folder).entryList({QStringLiteral("*.fdb.tmp")}, QDir::Files))
        if (dawna.match(plik).hasMatch())
            QFile::remove(QDir(folder).filePath(plik));
}

void sprzatnij_sprawdzenia(const QString &folder)
{
    PlikRoboczy::sprzatnij(folder, QStringLiteral("kalvora_sprawdzenie_"));
    static const QRegularExpression dawna(QStringLiteral("^kalvora_sprawdzenie_\\d{4}(_\\d\\d){5}\\.fdb$"));
    for (const QString &plik :
         QDir(folder).entryList({QStringLiteral("kalvora_sprawdzenie_*.fdb")}, QDir::Files))
        if (dawna.match(plik).hasMatch())
            QFile::remove(QDir(folder).filePath(plik));
}

} // namespace

QString katalog_kopii()
{
    return core::programFile(QStringLiteral("KOPIE"));
}

bool utworz_katalog_kopii()
{
    if (!QDir().mkpath(katalog_kopii()))
        return false;
    // Whole copies of the patients' data: for the owner only, also in a folder an earlier version made.
    QFile::setPermissions(katalog_kopii(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return true;
}

QString nazwa_kopii(const QDateTime &czas)
{
    return czas.toString(QStringLiteral("yyyy_MM_dd_HH_mm")) + QStringLiteral("_kopia_baza.fdb");
}

QString wykonaj_kopie(const core::UstawieniaPolaczenia &ustawienia, const QString &plik,
                      const DziennikKopii &dziennik)
{
    if (ustawienia.baza_db.trimmed().isEmpty() ||
        (!ustawienia.lokalne && ustawienia.serwer.trimmed().isEmpty())) {
        zglos(dziennik, QStringLiteral("kopia"),
              QStringLiteral(
                  "Plik setup.ini (%1) nie podaje, gdzie jest baza danych (klucze Baza_DB i Serwer w "
                  "sekcji [POLACZENIE]); kopii nie wykonano.")
                  .arg(core::sciezka_setup_ini()));
        return {};
    }
    QString cel = plik;
    if (cel.isEmpty()) {
        const QDateTime start = core::currentDateTime();
        if (!utworz_katalog_kopii()) {
            zglos(dziennik, QStringLiteral("kopia"),
                  QStringLiteral("Nie można utworzyć katalogu %1").arg(katalog_kopii()));
            return {};
        }
        cel = QDir(katalog_kopii()).filePath(nazwa_kopii(start));
    }
    const QString folder = QFileInfo(cel).absolutePath();
    // A copy whose folder this machine sees is written under a name of this run's own first, so that a
    // copy made at the same time never loses its file; a server's own folder that is not visible here
    // gets the copy under its name directly.
    const bool widoczny = ustawienia.lokalne || QFileInfo(folder).isDir();
    std::optional<PlikRoboczy> roboczy;
    if (widoczny) {
        sprzatnij_kopie_robocze(folder, QFileInfo(cel).fileName());
        roboczy.emplace(folder, QFileInfo(cel).fileName() + QLatin1Char('.'), QStringLiteral(".tmp"));
        if (roboczy->sciezka().isEmpty()) {
            zglos(dziennik, QStringLiteral("kopia"),
                  QStringLiteral("Nie można zapisać pliku w folderze %1").arg(folder));
            return {};
        }
    }
    const QString zapis = widoczny ? roboczy->sciezka() : cel;
    try {
        // A server's database is backed up into this machine's folder over the connection: the server
        // runs as a user of its own, often on another computer, and cannot write there.
        if (ustawienia.lokalne || !widoczny)
            db::backupDatabase(usluga(ustawienia), sciezkaNaSerwerze(ustawienia), zapis, {},
                               doDziennika(dziennik));
        else
            db::backupDatabaseHere(usluga(ustawienia), sciezkaNaSerwerze(ustawienia), zapis, {},
                                   doDziennika(dziennik));
    } catch (const db::DbError &e) {
        zglos(dziennik, QStringLiteral("kopia"), e, folder, QStringLiteral("kopia nie została zapisana."));
        return {};
    }
    if (widoczny) {
        if (::rename(QFile::encodeName(zapis).constData(), QFile::encodeName(cel).constData()) != 0) {
            zglos(dziennik, QStringLiteral("kopia"), QStringLiteral("Nie można zapisać pliku %1").arg(cel));
            return {};
        }
        roboczy->przekazany();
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

namespace
{

PunktOdtwarzania &punktOdtwarzania()
{
    static PunktOdtwarzania punkt;
    return punkt;
}

void punkt(const char *krok)
{
    if (punktOdtwarzania())
        punktOdtwarzania()(QLatin1String(krok));
}

QString plikDziennikaOdtwarzania(const QString &robocza)
{
    return robocza + QStringLiteral(".odtwarzanie");
}

QString nowaBaza(const QString &robocza)
{
    return robocza + QStringLiteral(".odtwarzana");
}

// The number of attachments to the database other than this one's own (and the engine's own).
int inne_polaczenia(const core::UstawieniaPolaczenia &u)
{
    db::Connection c;
    otworz(c, u, u.nazwa_bazy());
    db::Transaction t(c);
    t.start();
    db::Statement st(t, QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> "
                                       "CURRENT_CONNECTION AND MON$SYSTEM_FLAG = 0"));
    st.open();
    st.fetch();
    const int liczba = st.field(0).toInt();
    t.commit();
    c.close();
    return liczba;
}

QString odmiana_polaczen(int n)
{
    if (n == 1)
        return QStringLiteral("1 innym połączeniu");
    return QStringLiteral("%1 innych połączeniach").arg(n);
}

bool ten_sam_plik(const QString &a, const QString &b)
{
    struct stat sa {
    }, sb{};
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// The name the replaced database keeps: a second name of the same file where the file system allows it,
// else a copy; either way the working name keeps the whole database until one rename replaces it.
bool zachowaj_stara(const QString &robocza, const QString &stara)
{
    if (::link(QFile::encodeName(robocza).constData(), QFile::encodeName(stara).constData()) == 0)
        return true;
    const QString czesciowa = stara + QStringLiteral(".tmp");
    QFile::remove(czesciowa);
    if (!QFile::copy(robocza, czesciowa)) {
        QFile::remove(czesciowa);
        return false;
    }
    punkt("zmiana_nazwy_kopii_starej");
    return ::rename(QFile::encodeName(czesciowa).constData(), QFile::encodeName(stara).constData()) == 0;
}

void usun_plik(const char *krok, const QString &sciezka)
{
    punkt(krok);
    QFile::remove(sciezka);
}

// The replaced database comes back online under its name in KOPIE; a failure only goes to error.txt,
// as the restore itself is done.
void wlacz_zachowana(const core::UstawieniaPolaczenia &u, const QString &stara)
{
    try {
        db::bringDatabaseOnline(usluga(u), stara);
    } catch (const db::DbError &e) {
        core::zapisz_w_dzienniku(QStringLiteral("odzyskanie"), e.message());
    }
}

// Undoes a restore that did not replace the working database: its own files go, the working database
// comes back online, and the journal goes last.
void cofnij_odtwarzanie(const core::UstawieniaPolaczenia &u, const QString &robocza, const QString &stara)
{
    if (!stara.isEmpty() && QFileInfo::exists(stara))
        usun_plik("usuniecie_kopii_starej", stara);
    if (!stara.isEmpty())
        QFile::remove(stara + QStringLiteral(".tmp"));
    if (QFileInfo::exists(nowaBaza(robocza)))
        usun_plik("usuniecie_nowej", nowaBaza(robocza));
    try {
        if (QFileInfo::exists(robocza))
            db::bringDatabaseOnline(usluga(u), robocza);
    } catch (const db::DbError &e) {
        core::zapisz_w_dzienniku(QStringLiteral("odzyskanie"), e.message());
    }
    usun_plik("usuniecie_dziennika", plikDziennikaOdtwarzania(robocza));
}

bool zapisz_dziennik_odtwarzania(const QString &robocza, const QString &stara)
{
    QSaveFile plik(plikDziennikaOdtwarzania(robocza));
    const QByteArray tresc = stara.toUtf8() + '\n';
    return plik.open(QIODevice::WriteOnly) && plik.write(tresc) == tresc.size() && plik.commit();
}

bool odtworz_lokalnie(const core::UstawieniaPolaczenia &ustawienia, const QString &plik,
                      const DziennikKopii &dziennik, QString *stara_out)
{
    const QString robocza = ustawienia.baza_db;
    const QString nowa = nowaBaza(robocza);
    // With no working database (lost or removed) the copy simply takes its name.
    const bool jestRobocza = QFileInfo::exists(robocza);
    const QString stara =
        jestRobocza
            ? QDir(katalog_kopii()).filePath(znacznikCzasu() + QStringLiteral("_przed_odtworzeniem.fdb"))
            : QString();
    *stara_out = stara;
    punkt("dziennik");
    if (!zapisz_dziennik_odtwarzania(robocza, stara)) {
        zglos(dziennik, QStringLiteral("odzyskanie"),
              QStringLiteral("Nie można zapisać pliku %1").arg(plikDziennikaOdtwarzania(robocza)));
        return false;
    }
    try {
        // Nobody may attach while the copy takes the database's place: a desk that tries is told the
        // database is closed for a restore, and never writes into the file that is being replaced.
        if (jestRobocza)
            db::shutDownDatabase(usluga(ustawienia), robocza, 0);
    } catch (const db::DbError &e) {
        QFile::remove(plikDziennikaOdtwarzania(robocza));
        zglos(dziennik, QStringLiteral("odzyskanie"),
              QStringLiteral("Nie można zamknąć bazy na czas odtwarzania (inny program ją otworzył): ") +
                  e.message());
        return false;
    }
    try {
        if (QFileInfo::exists(nowa))
            usun_plik("usuniecie_starej_nowej", nowa);
        punkt("odtwarzanie");
        db::restoreDatabase(usluga(ustawienia), plik, nowa, false, stronaBazy, doDziennika(dziennik));
        otworzISprawdz(ustawienia, nowa, dziennik);
    } catch (const db::DbError &e) {
        zglos(dziennik, QStringLiteral("odzyskanie"), e, katalog_kopii(),
              QStringLiteral("bazy nie odtworzono."));
        cofnij_odtwarzanie(ustawienia, robocza, {});
        return false;
    }
    punkt("zachowanie_starej");
    if (jestRobocza && (!utworz_katalog_kopii() || !zachowaj_stara(robocza, stara))) {
        zglos(dziennik, QStringLiteral("odzyskanie"),
              QStringLiteral("Nie można zachować bazy %1 jako %2").arg(robocza, stara));
        cofnij_odtwarzanie(ustawienia, robocza, stara);
        return false;
    }
    punkt("zamiana");
    if (::rename(QFile::encodeName(nowa).constData(), QFile::encodeName(robocza).constData()) != 0) {
        zglos(dziennik, QStringLiteral("odzyskanie"),
              QStringLiteral("Nie można zapisać bazy %1").arg(robocza));
        cofnij_odtwarzanie(ustawienia, robocza, stara);
        return false;
    }
    punkt("wlaczenie_starej");
    if (jestRobocza)
        wlacz_zachowana(ustawienia, stara);
    usun_plik("usuniecie_dziennika", plikDziennikaOdtwarzania(robocza));
    return true;
}

} // namespace

PunktOdtwarzania ustaw_punkt_odtwarzania(PunktOdtwarzania nowy)
{
    PunktOdtwarzania poprzedni = std::move(punktOdtwarzania());
    punktOdtwarzania() = std::move(nowy);
    return poprzedni;
}

void dokoncz_przerwane_odtwarzanie(const core::UstawieniaPolaczenia &ustawienia)
{
    if (!ustawienia.lokalne || ustawienia.baza_db.isEmpty())
        return;
    const QString robocza = ustawienia.baza_db;
    QFile dziennik(plikDziennikaOdtwarzania(robocza));
    if (!dziennik.open(QIODevice::ReadOnly))
        return;
    const QString stara = QString::fromUtf8(dziennik.readAll()).trimmed();
    dziennik.close();
    // The journal is written before anything else and removed last. While the restored database still
    // lies under its own name, the working name holds the old one: the restore is undone. Once the
    // restored database has taken the working name (one rename), the old one lies whole in KOPIE.
    // A restore over a missing working database keeps no old one: done once the copy has the name.
    const bool zamieniona = !QFileInfo::exists(nowaBaza(robocza)) &&
                            (stara.isEmpty() ? QFileInfo::exists(robocza)
                                             : QFileInfo::exists(stara) && !ten_sam_plik(stara, robocza));
    if (zamieniona) {
        if (!stara.isEmpty())
            wlacz_zachowana(ustawienia, stara);
        usun_plik("usuniecie_dziennika", plikDziennikaOdtwarzania(robocza));
        core::zapisz_w_dzienniku(
            QStringLiteral("odzyskanie"),
            QStringLiteral("Dokończono przerwane odtwarzanie bazy %1; poprzednia baza: %2")
                .arg(robocza, stara));
    } else {
        cofnij_odtwarzanie(ustawienia, robocza, stara);
        core::zapisz_w_dzienniku(QStringLiteral("odzyskanie"),
                                 QStringLiteral("Cofnięto przerwane odtwarzanie bazy %1").arg(robocza));
    }
}

bool odtworz_baze(db::Connection &polaczenie, const core::UstawieniaPolaczenia &ustawienia,
                  const QString &plik, const DziennikKopii &dziennik)
{
    if (!bazaPodana(ustawienia, dziennik, QStringLiteral("odzyskanie"),
                    QStringLiteral("bazy nie odtworzono.")))
        return false;
    try {
        polaczenie.close();
        dokoncz_przerwane_odtwarzanie(ustawienia);
        const bool brakRoboczej = ustawienia.lokalne && !QFileInfo::exists(ustawienia.baza_db);
        const int inne = brakRoboczej ? 0 : inne_polaczenia(ustawienia);
        if (inne > 0) {
            zglos(dziennik, QStringLiteral("odzyskanie"),
                  QStringLiteral("Baza jest otwarta w %1 (inne okno programu, inne stanowisko albo kopia w "
                                 "toku). Zamknij program na pozostałych stanowiskach i spróbuj ponownie; "
                                 "baza nie została zmieniona.")
                      .arg(odmiana_polaczen(inne)));
            return false;
        }
    } catch (const db::DbError &e) {
        zglos(dziennik, QStringLiteral("odzyskanie"), e, katalog_kopii(),
              QStringLiteral("bazy nie odtworzono."));
        return false;
    }
    QString stara;
    if (ustawienia.lokalne) {
        if (!odtworz_lokalnie(ustawienia, plik, dziennik, &stara))
            return false;
        if (!stara.isEmpty())
            dziennik.dopisz(QStringLiteral("Poprzednia baza: ") + stara);
        return true;
    }
    const QString robocza = sciezkaNaSerwerze(ustawienia);
    const QString nowa = nowaBaza(robocza);
    const QString nazwaNowej = innaBaza(ustawienia, nowa);
    stara = QDir(katalog_kopii()).filePath(znacznikCzasu() + QStringLiteral("_przed_odtworzeniem.fdb"));
    try {
        usunBaze(ustawienia, nazwaNowej);
        db::restoreDatabase(usluga(ustawienia), plik, nowa, false, stronaBazy, doDziennika(dziennik));
        otworzISprawdz(ustawienia, nazwaNowej, dziennik);
    } catch (const db::DbError &e) {
        usunBaze(ustawienia, nazwaNowej);
        zglos(dziennik, QStringLiteral("odzyskanie"), e, katalog_kopii(),
              QStringLiteral("bazy nie odtworzono."));
        return false;
    }
    if (!utworz_katalog_kopii()) {
        usunBaze(ustawienia, nazwaNowej);
        zglos(dziennik, QStringLiteral("odzyskanie"),
              QStringLiteral("Nie można utworzyć katalogu %1").arg(katalog_kopii()));
        return false;
    }
    // The server's files cannot be renamed from here: the working database is backed up beside the
    // other copies, then the checked copy is restored over it.
    try {
        db::backupDatabase(usluga(ustawienia), robocza, stara, {}, doDziennika(dziennik));
        db::restoreDatabase(usluga(ustawienia), plik, robocza, true, stronaBazy, doDziennika(dziennik));
    } catch (const db::DbError &e) {
        usunBaze(ustawienia, nazwaNowej);
        zglos(dziennik, QStringLiteral("odzyskanie"), e, katalog_kopii(),
              QStringLiteral("bazy nie odtworzono."));
        return false;
    }
    usunBaze(ustawienia, nazwaNowej);
    dziennik.dopisz(QStringLiteral("Poprzednia baza: ") + stara);
    return true;
}

bool sprawdz_kopie(const core::UstawieniaPolaczenia &ustawienia, const QString &plik,
                   const DziennikKopii &dziennik, PowodBledu *powod)
{
    PowodBledu zastepczy;
    PowodBledu &dlaczego = powod ? *powod : zastepczy;
    dlaczego = PowodBledu::Inny;
    if (!bazaPodana(ustawienia, dziennik, QStringLiteral("sprawdzenie"),
                    QStringLiteral("kopii nie sprawdzono.")))
        return false;
    if (ustawienia.lokalne && !QFileInfo(plik).isFile()) {
        zglos(dziennik, QStringLiteral("sprawdzenie"), QStringLiteral("Nie ma pliku %1").arg(plik));
        dlaczego = PowodBledu::Kopia;
        return false;
    }
    const QString robocza = sciezkaNaSerwerze(ustawienia);
    const QString folder = QFileInfo(robocza).absolutePath();
    // Beside the working database, under a name of this run's own; what a killed check left there is
    // removed by the next one.
    std::optional<PlikRoboczy> roboczy;
    QString proba;
    if (ustawienia.lokalne) {
        sprzatnij_sprawdzenia(folder);
        roboczy.emplace(folder, QStringLiteral("kalvora_sprawdzenie_"), QStringLiteral(".fdb"));
        proba = roboczy->sciezka();
        if (proba.isEmpty()) {
            zglos(dziennik, QStringLiteral("sprawdzenie"),
                  QStringLiteral("Nie można zapisać pliku w folderze %1").arg(folder));
            return false;
        }
    } else {
        proba = folder + QStringLiteral("/kalvora_sprawdzenie_%1_%2.fdb")
                             .arg(znacznikCzasu())
                             .arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
    }
    const QString nazwaProby = innaBaza(ustawienia, proba);
    bool dobra = false;
    try {
        db::restoreDatabase(usluga(ustawienia), plik, proba, false, stronaBazy, {});
        otworzISprawdz(ustawienia, nazwaProby, dziennik);
        dobra = true;
    } catch (const db::DbError &e) {
        dlaczego = isDiskFull(e.message()) ? PowodBledu::BrakMiejsca
                   : e.kind() == db::DbError::Kind::BadBackup || e.kind() == db::DbError::Kind::Other
                       ? PowodBledu::Kopia
                       : PowodBledu::Inny;
        zglos(dziennik, QStringLiteral("sprawdzenie"), e, folder, QStringLiteral("kopii nie sprawdzono."));
    }
    usunBaze(ustawienia, nazwaProby);
    return dobra;
}

} // namespace kalvora::database
