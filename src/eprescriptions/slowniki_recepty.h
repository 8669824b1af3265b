// The coded values of the e-prescription documents: professions and their licence registers, the
// payment levels, the identity documents of a patient without PESEL and the countries they come from.
#pragma once

#include <QString>
#include <QStringList>

namespace kalvora::eprescriptions
{

// LEK, LEKD, FEL, PIEL, POL: the professions that prescribe.
const QStringList &zawody_wystawiajace();
QString nazwa_zawodu(const QString &kod);
// The register of licence numbers of the profession (doctors and feldshers, nurses and midwives).
QString korzen_prawa_wykonywania_zawodu(const QString &kod);

// 100%, 50%, 30%, R, B.
const QStringList &poziomy_odplatnosci();
QString opis_odplatnosci(const QString &kod);

// PASZPORT: the document of a patient without PESEL (a Polish identity card means a PESEL).
const QStringList &rodzaje_dokumentow();
// The root of a document's number; a passport's names its country. Empty for an unknown kind or country.
QString korzen_dokumentu_tozsamosci(const QString &rodzaj, const QString &kraj);
// The name of a country code for the patient's address ("Polska" for an empty code); the code itself
// when the table does not know it.
QString nazwa_kraju(const QString &kod);
bool znany_kraj(const QString &kod);

} // namespace kalvora::eprescriptions
