// Backing the database up, removing old copies, restoring a copy and checking one: the jobs behind the
// backup log window and the command line, reporting what they do line by line.
#pragma once

#include "core/ustawienia.h"

#include <QDateTime>
#include <QString>
#include <functional>

namespace kalvora::db
{
class Connection;
}

namespace kalvora::database
{

// Where a job writes what it does, and how it waits between its closing lines (the window keeps
// repainting while it waits; the command line does not wait).
struct DziennikKopii {
    std::function<void(const QString &linia)> linia;
    std::function<void(int milisekundy)> czekaj;

    void dopisz(const QString &tekst) const
    {
        if (linia)
            linia(tekst);
    }
    void pauza(int milisekundy) const
    {
        if (czekaj)
            czekaj(milisekundy);
    }
};

// The folder of the copies, KOPIE in the program's folder, and the dated name of a copy started at
// `czas`: "2024_03_07_18_05_kopia_baza.fdb".
QString katalog_kopii();
// Makes KOPIE (or takes the one there is) readable by the owner only; false when it cannot be made.
bool utworz_katalog_kopii();
QString nazwa_kopii(const QDateTime &czas);

// Backs up the database the settings name into `plik` (empty: the dated name in KOPIE, taken now).
// The copy is written under a temporary name and takes its own name only when the service ended
// well, so a broken file never looks like a copy. Returns the copy's path, empty after a failure
// (the reason is in the log).
QString wykonaj_kopie(const core::UstawieniaPolaczenia &ustawienia, const QString &plik,
                      const DziennikKopii &dziennik);

// Removes the copies in KOPIE last modified more than `dni` days before now, never `zachowaj` (the copy
// just written) and never a folder.
void usun_stare_kopie(int dni, const QString &zachowaj, const DziennikKopii &dziennik);

// Restores `plik` over the database the settings name without ever destroying it: the program's own
// `polaczenie` is closed first, and the restore is refused (saying how many) while any other connection
// has the database open. A local database is shut down for everyone meanwhile; the copy is restored and
// opened beside the working database, the working database gets its second name in KOPIE
// ("<time>_przed_odtworzeniem.fdb"), and one rename puts the copy in its place, so that the working name
// always holds a whole database. A failure leaves the working database as it was. The connection is
// left closed: the caller reconnects.
bool odtworz_baze(db::Connection &polaczenie, const core::UstawieniaPolaczenia &ustawienia,
                  const QString &plik, const DziennikKopii &dziennik);

// At start-up and before a restore: a restore of the local database that a kill or a power cut stopped
// part-way is completed (the restored database had already taken the working name) or undone (the
// working name still holds the old database, which is brought back online). Nothing when there is none.
void dokoncz_przerwane_odtwarzanie(const core::UstawieniaPolaczenia &ustawienia);

// Called with a step's name before each file operation of a restore ("zamiana" before the rename that
// puts the restored database in place, ...), so that a test can end the process there. Returns the
// previous one; empty by default.
using PunktOdtwarzania = std::function<void(const QString &krok)>;
PunktOdtwarzania ustaw_punkt_odtwarzania(PunktOdtwarzania punkt);

// Restores `plik` into a temporary database, opens it, reads its schema version and the row counts of
// the main tables, and removes it again. True when all of that worked; `powod` tells a copy that cannot
// be read from a check that found no room on the disk or could not start.
enum class PowodBledu { Kopia, BrakMiejsca, Inny };
bool sprawdz_kopie(const core::UstawieniaPolaczenia &ustawienia, const QString &plik,
                   const DziennikKopii &dziennik, PowodBledu *powod = nullptr);

} // namespace kalvora::database
