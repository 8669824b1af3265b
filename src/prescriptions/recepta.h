// Prescription numbers: 22 digits, a 4-digit prefix, a 16-digit counter, one
// fixed digit and a check digit. Checks one number, expands a range into its list.
#pragma once

#include <QString>
#include <QStringList>

#include "prescriptions/recepta_error.h"

// Every number from the first to the last of a range, ascending.
using TLista_recept = QStringList;

// A range given by its first and last number. The check-digit routines need
// no range and may be called on an object made from two empty strings.
class TRecepta
{
public:
    // Length of a prescription number, and of the part its check digit covers.
    static constexpr int numberLength = 22;
    static constexpr int checkedLength = 21;
    // The most numbers one range may expand to: every number is held in memory
    // and then stored as a row, and a slip in the last counter must not fill
    // the machine's memory.
    static constexpr qint64 maxRangeCount = 100000;

    // Each number is cut to its first 22 characters; either may be empty.
    TRecepta(const QString &numer_start, const QString &numer_stop);

    // The check digit over the first 21 characters (all of a shorter text):
    // the sum of the digits weighted 7, 9, 1, 3, 7, ... modulo 10, as one
    // character; empty for an empty text. Throws PrescriptionNumberError when
    // one of those characters is not a decimal digit.
    static QString cyfra_kontrolna(const QString &numer);

    // True when the 22nd character is the check digit of the first 21, so a
    // text shorter than 22 is never valid and characters after the 22nd are
    // not looked at. Throws like cyfra_kontrolna.
    static bool sprawdz_poprawnosc(const QString &numer);

    // The whole range: prefix and 21st digit of the first number, each
    // counter from the first's to the last's, each with its own check digit.
    // Only the counter of the last number is read. A last counter exactly one
    // below the first gives an empty list. Throws PrescriptionNumberError for
    // a first number without 21 digits, a counter that is not a number, a
    // last counter further below the first, or more than maxRangeCount
    // numbers, before anything is allocated.
    TLista_recept podaj_numery_recepty() const;

    const QString &start() const { return NR_START; }
    const QString &stop() const { return NR_KONIEC; }

private:
    QString NR_START;
    QString NR_KONIEC;
};
