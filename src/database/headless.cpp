// The unattended first start and upgrade run; see headless.h.
#include "database/headless.h"

#include "core/ustawienia.h"
#include "database/first_start.h"
#include "database/kopia.h"
#include "database/upgrade_run.h"
#include "platform/db/connection.h"
#include "platform/db/db_error.h"

#include <QFileInfo>
#include <QTextStream>

namespace kalvora::database
{

// Exit code 2 comes from the checks made before anything is created, so it leaves the disk as it
// was; 1 means the creation itself was tried and failed. A script can therefore correct its
// settings after a 2 and simply run the command again.
int createDatabaseHeadless(db::Connection &connection, QTextStream &out, QTextStream &err)
{
    const QString name = connection.databaseName();
    if (!db::Connection::isLocalName(name)) {
        err << "Bazę można utworzyć tylko w pliku lokalnym: " << name << Qt::endl;
        return 2;
    }
    if (QFileInfo::exists(name)) {
        err << "Baza już istnieje: " << name << Qt::endl;
        return 2;
    }
    FirstAccount account;
    account.surname = qEnvironmentVariable("KALVORA_ADMIN_SURNAME");
    account.firstName = qEnvironmentVariable("KALVORA_ADMIN_FIRSTNAME");
    account.login = qEnvironmentVariable("KALVORA_ADMIN_LOGIN");
    account.password = qEnvironmentVariable("KALVORA_ADMIN_PASSWORD");
    // An unset variable reads as an empty string, so a missing setting is judged by the same rules
    // as a badly chosen one. The message names the variables but does not print their values.
    const QString problem = firstAccountProblem(account);
    if (!problem.isEmpty()) {
        err << problem << " (KALVORA_ADMIN_SURNAME, KALVORA_ADMIN_FIRSTNAME, KALVORA_ADMIN_LOGIN, "
            << "KALVORA_ADMIN_PASSWORD)" << Qt::endl;
        return 2;
    }
    try {
        createDeliveredDatabase(connection, account);
        // The creation leaves the connection open on the new file. Closing it inside the try makes
        // an exception from the close count as a failure too.
        connection.close();
    } catch (const std::exception &e) {
        // An account that is refused arrives as std::invalid_argument, so the handler takes the
        // common base class. Only a DbError carries its text as a QString; the text of the others
        // is read as UTF-8.
        const auto *dbError = dynamic_cast<const db::DbError *>(&e);
        err << "Nie udało się utworzyć bazy: " << (dbError ? dbError->message() : QString::fromUtf8(e.what()))
            << Qt::endl;
        return 1;
    }
    out << "Utworzono bazę " << name << " (wersja 131)." << Qt::endl;
    return 0;
}

// Progress goes to out, while the engine's message and the failing statement go to err, so a
// script can keep them apart. The callbacks hold both streams by reference, which works because
// run() ends before this function returns.
int runUpgradeHeadless(db::Connection &connection, QTextStream &out, QTextStream &err)
{
    UpgradeRun run(connection);
    run.setPauseMilliseconds(0);
    UpgradeObserver observer;
    observer.started = [&](int version, int count) {
        out << "Wersja bazy: " << version << ", kroków do wykonania: " << count << Qt::endl;
    };
    observer.stepRecorded = [&](int step) { out << "Krok " << step << ": OK" << Qt::endl; };
    observer.stepFailed = [&](int step, const QString &message, const QString &statement) {
        out << "Krok " << step << ": BŁĄD" << Qt::endl;
        err << "Krok " << step << ": " << message << Qt::endl;
        if (!statement.isEmpty())
            err << statement << Qt::endl;
    };
    // The flag lives in the closure itself, hence mutable: if the wait is reported three times,
    // the line is still printed once.
    observer.waitingForOtherDesk = [&, told = false](int) mutable {
        if (!told)
            out << "Baza jest aktualizowana na innym stanowisku: czekam na koniec." << Qt::endl;
        told = true;
    };
    run.setObserver(std::move(observer));
    try {
        const UpgradeResult result = run.run();
        if (!result.ranSteps)
            out << "Baza jest aktualna (wersja " << result.versionAfter << ")." << Qt::endl;
        else
            out << "Wersja bazy po aktualizacji: " << result.versionAfter << Qt::endl;
        // A failed step comes back in the result and not as an exception, so the exit code has to
        // be taken from failedSteps. front() is reached only when the list is not empty.
        if (!result.failedSteps.empty())
            err << "Aktualizacja zatrzymana na kroku " << result.failedSteps.front()
                << "; następne uruchomienie wznowi ją od tego kroku." << Qt::endl;
        return result.failedSteps.empty() ? 0 : 1;
    } catch (const db::DbError &e) {
        err << "Nie udało się odczytać wersji bazy: " << e.message() << Qt::endl;
        return 1;
    }
}

} // namespace kalvora::database

namespace kalvora::database
{
namespace
{

// The returned log keeps a reference to out, so the stream must outlive it.
DziennikKopii naWyjscie(QTextStream &out)
{
    DziennikKopii d;
    d.linia = [&out](const QString &linia) { out << linia << Qt::endl; };
    return d;
}

} // namespace

// The error stream is unused: wykonaj_kopie writes its reason to the log, which goes to out here,
// and returns an empty path on failure.
int backupHeadless(const QStringList &arguments, QTextStream &out, QTextStream &)
{
    const QString plik = arguments.value(0);
    const DziennikKopii dziennik = naWyjscie(out);
    const QString kopia = wykonaj_kopie(core::wczytaj_ustawienia_polaczenia(), plik, dziennik);
    if (kopia.isEmpty())
        return 1;
    out << "OK - KOPIA WYKONANA POMYŚLNIE: " << kopia << Qt::endl;
    // Only a run that chose the dated name itself clears old copies; one given a FILE leaves KOPIE
    // alone. The new copy is passed along so that it is kept whatever its age.
    if (plik.isEmpty())
        usun_stare_kopie(core::podaj_dni_archiwum(), kopia, dziennik);
    return 0;
}

int restoreHeadless(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    const QString plik = arguments.value(0);
    // With no argument the path is empty, which is no file either, so it ends here before the
    // database is touched.
    if (!QFileInfo(plik).isFile()) {
        err << "Nie ma pliku " << plik << Qt::endl;
        return 1;
    }
    // odtworz_baze closes the connection it is given and opens its own, so an unopened one is
    // enough.
    db::Connection polaczenie;
    const bool ok = odtworz_baze(polaczenie, core::wczytaj_ustawienia_polaczenia(), plik, naWyjscie(out));
    if (ok)
        out << "OK - ODZYSKANIE WYKONANO POMYŚLNIE" << Qt::endl;
    return ok ? 0 : 1;
}

int verifyBackupHeadless(const QStringList &arguments, QTextStream &out, QTextStream &)
{
    PowodBledu powod = PowodBledu::Inny;
    const bool ok =
        sprawdz_kopie(core::wczytaj_ustawienia_polaczenia(), arguments.value(0), naWyjscie(out), &powod);
    // Success is tested first because powod still holds Inny then. The reason shows only in this
    // text; the exit code is 1 for each kind of failure.
    out << (ok                                 ? "Kopia jest prawidłowa."
            : powod == PowodBledu::BrakMiejsca ? "Nie udało się sprawdzić kopii: brak miejsca na dysku."
            : powod == PowodBledu::Kopia       ? "Kopia jest uszkodzona albo nie da się jej odczytać."
                                               : "Nie udało się sprawdzić kopii.")
        << Qt::endl;
    return ok ? 0 : 1;
}

} // namespace kalvora::database
