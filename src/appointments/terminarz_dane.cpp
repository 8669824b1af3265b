/*
 * Works out a day's slots from a doctor's hours, the state in which a slot is shown, and the
 * Monday of a week. It uses only the values passed in, the current time included, and no database.
 */
#include "appointments/terminarz_dane.h"

namespace kalvora::appointments
{

QList<int> GodzinyPracy::minuty_slotow(const QDate &dzien) const
{
    QList<int> wynik;
    // The length test also guards the code below: a length of 0 would divide by zero and never end
    // the loop.
    if (!dzien.isValid() || wolny_dzien(dzien) || dlugosc < najkrotszy)
        return wynik;
    const GodzinyDnia &godziny = dni[std::size_t(dzien.dayOfWeek() - 1)];
    if (!godziny.pracuje())
        return wynik;
    const int poczatek = godziny.od.msecsSinceStartOfDay() / 60000;
    const int koniec = godziny.doGodziny.msecsSinceStartOfDay() / 60000;
    wynik.reserve((koniec - poczatek) / dlugosc + 1);
    // From 09:00 to 10:00 with 25 minutes this gives 540 and 565; 590 + 25 = 615 passes 600, so
    // the remainder stays unused.
    for (int minuta = poczatek; minuta + dlugosc <= koniec; minuta += dlugosc)
        wynik.append(minuta);
    return wynik;
}

QList<QDateTime> GodzinyPracy::sloty(const QDate &dzien) const
{
    QList<QDateTime> wynik;
    for (int minuta : minuty_slotow(dzien))
        wynik.append(QDateTime(dzien, QTime(minuta / 60, minuta % 60)));
    return wynik;
}

StanTerminu stan_terminu(const Rezerwacja *rezerwacja, const QDateTime &poczatek, const QDateTime &teraz)
{
    if (!rezerwacja)
        return poczatek < teraz ? StanTerminu::Minal : StanTerminu::Wolny;
    // Tested before the date, so a kept appointment stays Przyjety on later days.
    if (rezerwacja->wizytaId > 0)
        return StanTerminu::Przyjety;
    // A patient late on the day itself may still come; only a day gone by marks the absence.
    if (rezerwacja->poczatek.date() < teraz.date())
        return StanTerminu::Nieobecny;
    return StanTerminu::Zajety;
}

QDate poczatek_tygodnia(const QDate &dzien)
{
    // Wednesday is day 3, so 1 - 3 goes back two days; Monday stays put.
    return dzien.addDays(1 - dzien.dayOfWeek());
}

} // namespace kalvora::appointments
