/*
 * Counts completed years between two dates, and gives them as text for a birth date held in a
 * variant.
 */
#include "reports/wiek.h"

#include <QDateTime>

namespace kalvora::reports
{

int pelne_lata(const QDate &urodzony, const QDate &dzien)
{
    if (!urodzony.isValid() || !dzien.isValid() || dzien < urodzony)
        return 0;
    int lata = dzien.year() - urodzony.year();
    // Starts from the 1st, since 29 February 2023 would be an invalid date, and then caps the day
    // at 28. Born on 29 February 2000: 27 February 2023 gives 22, 28 February gives 23.
    QDate urodziny(dzien.year(), urodzony.month(), 1);
    urodziny = urodziny.addDays(qMin(urodzony.day(), urodziny.daysInMonth()) - 1);
    if (dzien < urodziny)
        --lata;
    return lata;
}

QString pelne_lata_tekst(const QVariant &urodzony, const QDate &dzien)
{
    if (urodzony.isNull())
        return QString();
    const QDate data =
        urodzony.typeId() == QMetaType::QDateTime ? urodzony.toDateTime().date() : urodzony.toDate();
    return data.isValid() ? QString::number(pelne_lata(data, dzien)) : QString();
}

} // namespace kalvora::reports
