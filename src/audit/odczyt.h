// The log of reads: who opened, printed or exported which patient's documents. One insert each; the
// database fills in the time, the member of staff and the desk from the connection's context.
#pragma once

#include <QString>

namespace kalvora::db
{
class Connection;
}

namespace kalvora::audit
{

// What was read, as the log and its window name it.
namespace co
{
inline const QString kartaPacjenta = QStringLiteral("Karta pacjenta");
inline const QString oknoWizyty = QStringLiteral("Okno wizyty");
inline const QString wydrukKartyWizyty = QStringLiteral("Wydruk karty wizyty");
inline const QString wydrukHistorii = QStringLiteral("Wydruk historii wizyt");
inline const QString wydrukRecepty = QStringLiteral("Wydruk recepty");
inline const QString wydrukSkierowania = QStringLiteral("Wydruk skierowania");
inline const QString eksportPdf = QStringLiteral("Eksport PDF");
inline const QString eksportXml = QStringLiteral("Eksport XML");
} // namespace co

// Whether the routines below write at all: on unless switched off. Only the benchmark that sets the
// program beside itself without the log switches it off; nothing in the program does.
void ustaw_zapis_odczytow(bool wlaczony);

// Records that the patient's documents were read, for the windows: who and where as the program's
// connection (core::Baza) knows them now, written by a thread of the log's own on an attachment of its
// own, so that the window does not wait for the commit. A failure never stops the reading: it goes to
// error.txt with its reason. Nothing is written for a key of 0 or less or before the data module exists.
void zapisz_odczyt(int idPacjenta, const QString &co, const QString &szczegoly = {});
// The same for the patient of a visit, found by the statement itself (still one insert).
void zapisz_odczyt_wizyty(int idWizyty, const QString &co, const QString &szczegoly = {});

// Waits until every read recorded so far is in the database (or in error.txt): before the log is shown.
void poczekaj_na_zapis_odczytow();
// Writes what is still waiting and ends the writing thread; at the program's end, before the engine
// closes. A later read starts it again.
void zakoncz_zapis_odczytow();

// The same at once on a given connection, for the jobs without a window; false (logged) when it failed.
bool zapisz_odczyt(db::Connection &connection, int idPacjenta, const QString &co,
                   const QString &szczegoly = {});

// One entry for every patient not removed, in one statement: an export that reads them all.
bool zapisz_odczyt_wszystkich(db::Connection &connection, const QString &co, const QString &szczegoly = {});

} // namespace kalvora::audit
