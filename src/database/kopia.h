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
// `polaczenie` is closed first, the copy is restored and opened beside the working database, and only
// then does it take its place; the replaced database is kept in KOPIE as
// "<time>_przed_odtworzeniem.fdb". A failure leaves the working database as it was. The connection is
// left closed: the caller reconnects.
bool odtworz_baze(db::Connection &polaczenie, const core::UstawieniaPolaczenia &ustawienia,
                  const QString &plik, const DziennikKopii &dziennik);

// Restores `plik` into a temporary database, opens it, reads its schema version and the row counts of
// the main tables, and removes it again. True when all of that worked.
bool sprawdz_kopie(const core::UstawieniaPolaczenia &ustawienia, const QString &plik,
                   const DziennikKopii &dziennik);

} // namespace kalvora::database
