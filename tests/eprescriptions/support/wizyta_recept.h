// A visit ready for e-prescriptions: the practice's identifiers, the doctor's profession and licence,
// and dictionary drugs with their packages, over the prescriptions' database fixture.
#pragma once

#include "prescriptions/prescriptions_fixture.h"

namespace kalvora::test
{

class WizytaReceptTest : public PrescriptionsTest
{
protected:
    void SetUp() override;

    // A drug of the visit with a package code and size, its payment level and quantity; returns its key.
    int lekWizyty(const QString &nazwa, const QString &ean, const QString &poziom = QStringLiteral("30%"),
                  int ilosc = 1, const QString &dataRealizacji = {});
};

} // namespace kalvora::test
