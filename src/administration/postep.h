// How a long job of the configuration (the exports) reports where it is: the window's label and two
// progress bars, or lines on standard output for the command line.
#pragma once

#include <QString>
#include <functional>

namespace kalvora::administration
{

struct Postep {
    std::function<void(const QString &tekst)> etykieta;  // what is being done now
    std::function<void(int wartosc, int maksimum)> duzy; // tables, or patients
    std::function<void(int wartosc, int maksimum)> maly; // rows of the table being written

    void opis(const QString &tekst) const
    {
        if (etykieta)
            etykieta(tekst);
    }
    void krok(int wartosc, int maksimum) const
    {
        if (duzy)
            duzy(wartosc, maksimum);
    }
    void wiersz(int wartosc, int maksimum) const
    {
        if (maly)
            maly(wartosc, maksimum);
    }
};

} // namespace kalvora::administration
