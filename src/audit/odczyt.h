// The log of reads: who opened, printed or exported which patient's documents. One insert each; the
// database fills in the time, the member of staff and the desk from the session.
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

// Records that the patient's documents were read, on the program's connection (core::Baza) in a
// transaction of its own, so that a window's pending work is neither committed nor lost by it. A
// failure never stops the reading: it goes to error.txt with its reason. Nothing is written for a
// patient key of 0 or less or before the data module exists.
void zapisz_odczyt(int idPacjenta, const QString &co, const QString &szczegoly = {});

// The same on a given connection, for the jobs without a window; false (logged) when it failed.
bool zapisz_odczyt(db::Connection &connection, int idPacjenta, const QString &co,
                   const QString &szczegoly = {});

// The same for the patient of a visit, found by the statement itself (still one insert).
void zapisz_odczyt_wizyty(int idWizyty, const QString &co, const QString &szczegoly = {});

// One entry for every patient not removed, in one statement: an export that reads them all.
bool zapisz_odczyt_wszystkich(db::Connection &connection, const QString &co, const QString &szczegoly = {});

} // namespace kalvora::audit
