// The values of a visit's e-prescriptions as the database holds them: the practice (KALVORA_NAZWA), the
// doctor of the visit (PERSONEL), the patient (PACJENT with the fund's branch) and each drug
// (WIZYTA_LEKI with its dictionary package). The document numbers are drawn only when issuing.
#pragma once

#include "eprescriptions/recepta_dane.h"

#include <QList>
#include <vector>

namespace kalvora::db
{
class Transaction;
}

namespace kalvora::eprescriptions
{

// The drugs of the visit `idWizyty` named in `leki` (ID_WIZYTA_LEKI), or, when `leki` is empty, every
// drug of the visit not yet on a prescription (paper or electronic), in the visit's order. Each item
// has everything but its number; its issue time is `wystawienie`. An unknown visit gives none.
std::vector<DaneRecepty> dane_wizyty(db::Transaction &t, int idWizyty, const QList<int> &leki,
                                     const QDateTime &wystawienie);

// "Odkryta 41/12" as street, house and flat; a village address "41" has no street.
Adres rozloz_ulice(const QString &ulica);

} // namespace kalvora::eprescriptions
