// The program's own checks of every value an e-prescription document needs, before it is built: each
// refusal names, in Polish, the field the user must fill or correct.
#pragma once

#include "eprescriptions/recepta_dane.h"

#include <QStringList>

namespace kalvora::eprescriptions
{

// The faults of the values, each a sentence naming its field; empty when the document can be built.
// The document number is the program's own and drawn afterwards.
QStringList sprawdz_dane(const DaneRecepty &dane);

// The package code as GTIN-14 (an EAN-13 or EAN-8 gets its leading zeros), or empty when it is not a
// GS1 code of 8, 12, 13 or 14 digits. The check digit is left to the register: the platform's test
// environment uses codes whose check digit does not hold.
QString gtin14(const QString &ean);

bool poprawny_pesel(const QString &pesel);

} // namespace kalvora::eprescriptions
