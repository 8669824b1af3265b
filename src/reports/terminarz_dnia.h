// The printout of one doctor's day in the appointment book (A4 portrait): the practice, the doctor and
// the date at the top, then one line per slot with its time, the patient, the telephone and the note.
#pragma once

#include "platform/report/prepared.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>

namespace kalvora::reports
{

struct PozycjaTerminarza {
    QString godzina; // "08:00-08:15"
    QString pacjent; // empty: a free slot
    QString telefon;
    QString uwagi;
    QString stan; // "przyjęty", "nieobecny" or empty
};

struct DzienTerminarza {
    QString praktyka;
    QString lekarz;
    QDate dzien;
    QList<PozycjaTerminarza> pozycje;
};

// Lays the day out into pages; [Date] is `zegar`'s time.
report::PreparedReport przygotuj_terminarz_dnia(const DzienTerminarza &dzien,
                                                const std::function<QDateTime()> &zegar);

} // namespace kalvora::reports
