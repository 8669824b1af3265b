// The Polish personal identification number (PESEL): its check digit, and the
// date of birth and sex it codes. No database, no windows: one number a time.
#pragma once

#include <QDate>
#include <QString>
#include <array>
#include <cstdint>

#include "patients/pesel_error.h"

// Construct from the text, call PeselValidator(), and read the getters only
// after it answered true. The getters read the stored digits and nothing else.
class TPesel
{
public:
    using Digits = std::array<std::int32_t, 11>;

    // Stores the text exactly as given; checks nothing yet.
    explicit TPesel(const QString &numer);

    // True for eleven digits with the right check digit and a real date of
    // birth in one of the five centuries the month code can carry. A wrong
    // length answers false before any digit is read; eleven characters of
    // which one is not a decimal digit throw kalvora::patients::PeselError.
    bool PeselValidator();

    int getBirthDay() const;
    int getBirthMonth() const;
    int getBirthYear() const;

    // Throws kalvora::patients::PeselError when the stored digits do not form
    // a real date (possible only without a successful validation).
    QDate getdate() const;

    // 1 for a man (odd tenth digit), 0 for a woman: the coding of PACJENT.PLEC.
    int getPlec_integer() const;
    // "Mezczyzna" or "Kobieta".
    QString getSex() const;

    // The digits in reading order, all zero until a validation has read them.
    const Digits &digits() const { return PESEL; }
    // The text the object was created from, unchanged.
    const QString &text() const { return PESELStr; }

private:
    int monthCode() const;
    int twoDigitYear() const;

    Digits PESEL{};
    QString PESELStr;
};
