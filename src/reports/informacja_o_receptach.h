// The patient's printout of the e-prescriptions of a visit, "Informacja o wystawionych receptach": the
// practice, the doctor, the patient, each drug with its dosage, payment and realisation date, and the
// package's access code and key as text and the key as a Code 128 bar code.
#pragma once

#include "platform/report/prepared.h"

#include <QDate>
#include <QImage>
#include <QList>
#include <QString>

namespace kalvora::reports
{

struct PozycjaInformacji {
    QString lek; // name, form and dose
    QString dawkowanie;
    QString odplatnosc;
    QDate dataRealizacji; // from the day of issue when empty
    QString kluczRecepty;
};

struct InformacjaOReceptach {
    QString podmiot; // name and address, one line each
    QString lekarz;  // name and licence number
    QString pacjent; // name and PESEL or document
    QDate dataWystawienia;
    QString kodDostepu;
    QString kluczPakietu;
    QList<PozycjaInformacji> pozycje;
};

// The printout laid out on A5 pages (portrait).
report::PreparedReport informacja_o_receptach(const InformacjaOReceptach &informacja);

// A Code 128 bar code of the text as an image, `modul` pixels a module (empty for a text zint refuses).
QImage kod_128(const QString &tekst, int modul = 3);

} // namespace kalvora::reports
