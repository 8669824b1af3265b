// A doctor's bookings as an iCalendar file (RFC 5545) that a phone's calendar imports: one event per
// booking, times in UTC, texts escaped and lines folded as the standard asks. The same export runs
// from the book's window and as "kalvora --export-ics DOCTOR_LOGIN FROM TO FILE".
#pragma once

#include "appointments/terminarz_dane.h"

#include <QByteArray>
#include <QStringList>

class QTextStream;

namespace kalvora::db
{
class Connection;
}

namespace kalvora::appointments
{

// The calendar text (UTF-8, CRLF lines) of these bookings of `lekarz`, stamped `teraz`.
QByteArray kalendarz_ics(const Lekarz &lekarz, const QList<Rezerwacja> &rezerwacje, const QDateTime &teraz);

// The bookings of `lekarz` on the days od .. doDnia written to `plik` (replaced only when the whole file
// was written). False with the reason in *blad when the file cannot be written; database errors escape.
bool eksportuj_ics(db::Connection &baza, const Lekarz &lekarz, const QDate &od, const QDate &doDnia,
                   const QString &plik, QString *blad = nullptr, int *ile = nullptr);

// The command line's form: DOCTOR_LOGIN FROM TO FILE, the dates as yyyy-MM-dd. 0 when written, 1 when
// the file could not be written or the database failed, 2 for arguments that make no sense.
int eksportIcsHeadless(const QStringList &argumenty, QTextStream &out, QTextStream &err);

} // namespace kalvora::appointments
