// Invented people for the demonstration database: Polish first names and surnames drawn at random,
// birth dates and PESEL numbers that are valid but belong to nobody, and addresses in invented towns.
#pragma once

#include <QDate>
#include <QRandomGenerator>
#include <QSet>
#include <QString>

namespace kalvora::demo
{

struct OsobaDemo {
    QString nazwisko;
    QString imie;
    int plec = 0; // 0 a woman, 1 a man, as PACJENT.PLEC
    QDate urodzona;
    QString pesel;
    QString ulica;
    QString kod_pocztowy;
    QString miasto;
    QString telefon;
};

// A valid PESEL for the date and sex with a random serial; the check digit is the one TPesel accepts.
// Dates from 1900 to 2099 only.
QString pesel_demo(const QDate &urodzona, int plec, QRandomGenerator &los);

// One invented person born between 1935 and two years ago, whose PESEL is not in `zajete` yet (the
// new one is added to it).
OsobaDemo osoba_demo(QRandomGenerator &los, const QDate &dzis, QSet<QString> &zajete);

} // namespace kalvora::demo
