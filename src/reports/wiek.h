// The patient's age printed on a document: full years on the document's day, so a patient whose
// birthday is still to come that year is a year younger than the years between them.
#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

namespace kalvora::reports
{

// Full years from `urodzony` to `dzien`. A birthday on 29 February falls on 28 February in a year
// without one. 0 for a day before the birth.
int pelne_lata(const QDate &urodzony, const QDate &dzien);

// The same as printed: empty when the birth date is missing or not a date.
QString pelne_lata_tekst(const QVariant &urodzony, const QDate &dzien);

} // namespace kalvora::reports
