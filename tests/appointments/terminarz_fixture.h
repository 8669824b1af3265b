// The appointment book's tests start from a practice whose member of staff 1 (ADMIN) is logged in and
// sees patients by the book: Monday to Friday 08:00-12:00 in 15-minute slots, Saturday 09:00-10:00.
// The clock stands at Tuesday 22 December 2026, 09:30.
#pragma once

#include "appointments/terminarz_dane.h"
#include "support/schema_database.h"

namespace kalvora::test
{

// A booking of `minut` minutes from `poczatek` for the member of staff, not written yet.
appointments::Rezerwacja rezerwacjaNa(const QDateTime &poczatek, const QString &nazwisko,
                                      const QString &telefon = {}, int personelId = 1, int minut = 15);

class TerminarzTest : public SchemaDatabaseTest
{
protected:
    void SetUp() override;

    // The hours the practice starts with (member of staff 1).
    static appointments::GodzinyPracy godzinyLekarza();
    // A second member of staff who sees patients; returns the key.
    int dodajLekarza(const QString &login, const QString &imie, const QString &nazwisko);
    // A live booking written straight into the table; returns its key.
    int dodajRezerwacje(const QDateTime &poczatek, const QString &nazwisko, int pacjentId = 0,
                        int personelId = 1, int minut = 15);
    // How many live bookings the slot holds.
    int zajete(const QDateTime &poczatek, int personelId = 1);

    // Tuesday 22 December 2026 at the hour given.
    static QDateTime dzis(int godzina, int minuta = 0) { return QDateTime(today(), QTime(godzina, minuta)); }
};

} // namespace kalvora::test
