// The appointment book in the database: who sees patients, their hours and days off, and the bookings,
// each read or written in a short transaction of its own on the program's connection. A booking is
// decided by the database alone: one INSERT that the unique rule on (doctor, start, ZWOLNIONY) refuses
// when another desk holds the slot. Database failures escape as db::DbError.
#pragma once

#include "appointments/terminarz_dane.h"

#include <QList>
#include <optional>

namespace kalvora::db
{
class Connection;
class DataSet;
class DbError;
} // namespace kalvora::db

namespace kalvora::appointments
{

// The members of staff in the book (PRZYJMUJE 'T'), by surname.
QList<Lekarz> lekarze(db::Connection &baza);
// Every member of staff not removed, for the page where their hours are set.
QList<Lekarz> personel(db::Connection &baza);
// The one with that login (PERSONEL.NAZWA, as typed at the login), in the book or not.
std::optional<Lekarz> lekarz_o_loginie(db::Connection &baza, const QString &login);

// A member of staff without a row of hours is not in the book: 15-minute slots and no hours.
GodzinyPracy wczytaj_godziny(db::Connection &baza, int personelId);
// Replaces the member's hours and days off with these, in one transaction.
void zapisz_godziny(db::Connection &baza, const GodzinyPracy &godziny);

// The live bookings of a doctor whose start falls on the days od .. doDnia (both included), earliest first.
QList<Rezerwacja> rezerwacje(db::Connection &baza, int personelId, const QDate &od, const QDate &doDnia);
// The same bookings into a data set of the caller's transaction, every row fetched: the booking's
// columns, then where it falls, as the book's grid places it without reading the rest: DZIEN (days
// after `od`), MINUTA (minute of that day) and MINUT (its length).
void otworz_rezerwacje(db::DataSet &zbior, int personelId, const QDate &od, const QDate &doDnia);
inline constexpr int kolumnaDnia = 12;
inline constexpr int kolumnaMinuty = 13;
inline constexpr int kolumnaDlugosci = 14;
// The booking of a row of that data set.
Rezerwacja rezerwacja_z_wiersza(const db::DataSet &zbior, int wiersz);

// The live booking of that key; none when it was cancelled or moved meanwhile.
std::optional<Rezerwacja> rezerwacja(db::Connection &baza, int id);

enum class WynikZapisu {
    Zapisana,    // committed
    Zajety,      // the slot is held by a booking of another desk: nothing written
    Nieaktualna, // the booking to move was cancelled or moved at another desk meanwhile
};

// Books `nowa` (its personelId, poczatek, koniec, patient or caller, note) for member of staff `kto`.
// For a patient of the register the name and telephone are taken from the register. On success the
// booking's key is in nowa.id.
WynikZapisu zarezerwuj(db::Connection &baza, Rezerwacja &nowa, int kto);

// Cancels a live booking, keeping who and when; false when it was no longer live.
bool odwolaj(db::Connection &baza, int id, int kto);

// Moves a live booking to the slot starting at `poczatek` (same length) in one transaction: the old
// row is kept as moved, with who and when, and points at the new one. Zajety and Nieaktualna leave
// everything as it was.
// The new key is in *noweId.
WynikZapisu przenies(db::Connection &baza, int id, const QDateTime &poczatek, const QDateTime &koniec,
                     int kto, int *noweId = nullptr);

// Ties the live booking to the patient who came and to the visit opened for them; false when it was
// cancelled or moved at another desk meanwhile.
bool przyjmij(db::Connection &baza, int id, int pacjentId, int wizytaId);
// The patient's open visit (STAN 'NOWY'), 0 when none.
int otwarta_wizyta(db::Connection &baza, int pacjentId);

// The first free slot of the doctor starting at `od` or later, looking `dni` days ahead; none when
// every slot is taken or the doctor has no hours.
std::optional<QDateTime> nastepny_wolny(db::Connection &baza, const GodzinyPracy &godziny,
                                        const QDateTime &od, int dni = 366);

// Whether the error is the unique rule refusing a second booking of one slot.
bool termin_zajety(const db::DbError &error);

} // namespace kalvora::appointments
