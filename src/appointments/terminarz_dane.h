// The appointment book's values: who sees patients and when, the slots of a day that follow from it,
// and a booked slot with the state the book shows it in.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <array>

namespace kalvora::appointments
{

// A member of staff who sees patients.
struct Lekarz {
    int id = 0;
    QString login; // PERSONEL.NAZWA
    QString opis;  // title, first name and surname, as the book and its printout name them
};

// The hours of one weekday; an invalid pair is a day without surgery.
struct GodzinyDnia {
    QTime od;
    QTime doGodziny;
    bool pracuje() const { return od.isValid() && doGodziny.isValid() && od < doGodziny; }
};

// One member of staff's week: hours per weekday (Monday first), the slot length and the days off.
struct GodzinyPracy {
    int personelId = 0;
    bool przyjmuje = false;
    int dlugosc = 15; // minutes
    std::array<GodzinyDnia, 7> dni;
    QList<QDate> wolne;

    static constexpr int najkrotszy = 5;
    static constexpr int najdluzszy = 240;

    bool wolny_dzien(const QDate &dzien) const { return wolne.contains(dzien); }
    // The start of every slot of the day, earliest first; none on a day off or a day without hours.
    // The last slot ends no later than the end of the hours.
    QList<QDateTime> sloty(const QDate &dzien) const;
    // The same as minutes of the day.
    QList<int> minuty_slotow(const QDate &dzien) const;
};

// A booked slot, for a patient of the register or for a caller known by name and telephone only.
struct Rezerwacja {
    int id = 0;
    int personelId = 0;
    QDateTime poczatek;
    QDateTime koniec;
    int pacjentId = 0; // 0: a caller not yet in the register
    QString nazwisko;
    QString imie;
    QString telefon;
    QString uwagi;
    int wizytaId = 0; // set once the patient came ("Przyjmij")
    int zapisalId = 0;
    QDateTime dataZapisu;

    QString pacjent() const { return (nazwisko + QLatin1Char(' ') + imie).trimmed(); }
    bool zachodzi_na(const QDateTime &od, const QDateTime &doChwili) const
    {
        return poczatek < doChwili && od < koniec;
    }
};

enum class StanTerminu {
    Wolny,     // free to book
    Minal,     // a free slot whose time has passed
    Zajety,    // booked, the patient not yet come
    Przyjety,  // the patient came: a visit was opened from the booking
    Nieobecny, // booked on a past day and no visit came of it
};

// What a slot starting at `poczatek` shows at `teraz`, given the booking that holds it (or none).
StanTerminu stan_terminu(const Rezerwacja *rezerwacja, const QDateTime &poczatek, const QDateTime &teraz);

// The Monday of the week the day is in.
QDate poczatek_tygodnia(const QDate &dzien);

} // namespace kalvora::appointments
