/*
 * Makes up one patient at a time by drawing from fixed word lists and a random generator the
 * caller owns. osoba_demo drives the work: it picks sex, names and birth date, has pesel_demo
 * build a number matching them, and repeats the date and the number until the caller's set does
 * not hold that number yet. Since the one generator feeds every draw, the order of the draws and
 * of the list entries is part of the result: changing either gives other people for the same seed.
 */
#include "demo/osoby_demo.h"

#include "patients/pesel.h"

#include <QStringList>
#include <stdexcept>

namespace kalvora::demo
{
namespace
{

const QStringList imionaKobiet = {
    QStringLiteral("Anna"),       QStringLiteral("Maria"),     QStringLiteral("Katarzyna"),
    QStringLiteral("Małgorzata"), QStringLiteral("Agnieszka"), QStringLiteral("Barbara"),
    QStringLiteral("Ewa"),        QStringLiteral("Krystyna"),  QStringLiteral("Elżbieta"),
    QStringLiteral("Magdalena"),  QStringLiteral("Joanna"),    QStringLiteral("Zofia"),
    QStringLiteral("Monika"),     QStringLiteral("Teresa"),    QStringLiteral("Danuta"),
    QStringLiteral("Natalia"),    QStringLiteral("Julia"),     QStringLiteral("Aleksandra"),
    QStringLiteral("Halina"),     QStringLiteral("Jadwiga"),   QStringLiteral("Beata"),
    QStringLiteral("Dorota"),     QStringLiteral("Grażyna"),   QStringLiteral("Wiktoria"),
};
const QStringList imionaMezczyzn = {
    QStringLiteral("Piotr"),    QStringLiteral("Krzysztof"), QStringLiteral("Andrzej"),
    QStringLiteral("Tomasz"),   QStringLiteral("Jan"),       QStringLiteral("Paweł"),
    QStringLiteral("Michał"),   QStringLiteral("Marcin"),    QStringLiteral("Stanisław"),
    QStringLiteral("Jakub"),    QStringLiteral("Adam"),      QStringLiteral("Marek"),
    QStringLiteral("Łukasz"),   QStringLiteral("Grzegorz"),  QStringLiteral("Mateusz"),
    QStringLiteral("Wojciech"), QStringLiteral("Mariusz"),   QStringLiteral("Dariusz"),
    QStringLiteral("Zbigniew"), QStringLiteral("Jerzy"),     QStringLiteral("Kacper"),
    QStringLiteral("Szymon"),   QStringLiteral("Józef"),     QStringLiteral("Ryszard"),
};
// Surnames whose feminine form ends in -a instead of -i are marked by their ending (-ski, -cki, -dzki).
const QStringList nazwiska = {
    QStringLiteral("Nowak"),       QStringLiteral("Kowalski"),   QStringLiteral("Wiśniewski"),
    QStringLiteral("Wójcik"),      QStringLiteral("Kowalczyk"),  QStringLiteral("Kamiński"),
    QStringLiteral("Lewandowski"), QStringLiteral("Zieliński"),  QStringLiteral("Szymański"),
    QStringLiteral("Woźniak"),     QStringLiteral("Dąbrowski"),  QStringLiteral("Kozłowski"),
    QStringLiteral("Jankowski"),   QStringLiteral("Mazur"),      QStringLiteral("Kwiatkowski"),
    QStringLiteral("Krawczyk"),    QStringLiteral("Piotrowski"), QStringLiteral("Grabowski"),
    QStringLiteral("Nowakowski"),  QStringLiteral("Pawłowski"),  QStringLiteral("Michalski"),
    QStringLiteral("Nowicki"),     QStringLiteral("Adamczyk"),   QStringLiteral("Dudek"),
    QStringLiteral("Zając"),       QStringLiteral("Wieczorek"),  QStringLiteral("Jabłoński"),
    QStringLiteral("Król"),        QStringLiteral("Majewski"),   QStringLiteral("Olszewski"),
    QStringLiteral("Jaworski"),    QStringLiteral("Wróbel"),     QStringLiteral("Malinowski"),
    QStringLiteral("Pawlak"),      QStringLiteral("Witkowski"),  QStringLiteral("Walczak"),
    QStringLiteral("Stępień"),     QStringLiteral("Górski"),     QStringLiteral("Rutkowski"),
    QStringLiteral("Michalak"),    QStringLiteral("Sikora"),     QStringLiteral("Ostrowski"),
    QStringLiteral("Baran"),       QStringLiteral("Duda"),       QStringLiteral("Szewczyk"),
    QStringLiteral("Tomaszewski"), QStringLiteral("Pietrzak"),   QStringLiteral("Marciniak"),
};
const QStringList ulice = {
    QStringLiteral("Lipowa"),    QStringLiteral("Polna"),     QStringLiteral("Leśna"),
    QStringLiteral("Słoneczna"), QStringLiteral("Krótka"),    QStringLiteral("Szkolna"),
    QStringLiteral("Ogrodowa"),  QStringLiteral("Kwiatowa"),  QStringLiteral("Łąkowa"),
    QStringLiteral("Brzozowa"),  QStringLiteral("Kościelna"), QStringLiteral("Spacerowa"),
};
// Towns of the program's own invention, so that no address belongs to anyone.
struct Miejscowosc {
    const char *nazwa;
    const char *kod;
};
const Miejscowosc miejscowosci[] = {
    {"Kalwory", "99-301"},
    {"Kalwory Górne", "99-302"},
    {"Nowe Kalwory", "99-305"},
    {"Przykładowo", "99-310"},
};

// The bound of bounded() is exclusive, so a list of 24 gives indexes 0 to 23. The list must not be
// empty, as at() needs a valid index.
QString losuj(const QStringList &lista, QRandomGenerator &los)
{
    return lista.at(int(los.bounded(qsizetype(lista.size()))));
}

// Swaps a final i for a: Kowalski becomes Kowalska for plec 0, while Nowak, and any name for plec
// 1, comes back unchanged. It looks for a lower-case i, so it has to run before toUpper().
QString nazwisko_dla(const QString &nazwisko, int plec)
{
    if (plec == 1 || !nazwisko.endsWith(QLatin1Char('i')))
        return nazwisko;
    return nazwisko.left(nazwisko.size() - 1) + QLatin1Char('a');
}

} // namespace

// Builds ten digits and finds the eleventh by trial, which leaves the checksum rule to TPesel
// alone. A woman born on 2004-03-07 with serial 58 and sex digit 4 gets 0423070584 plus the check
// digit.
QString pesel_demo(const QDate &urodzona, int plec, QRandomGenerator &los)
{
    const int rok = urodzona.year();
    // The number holds two digits of the year and the month offset below tells just two centuries
    // apart. A null date has year 0 and is refused here too.
    if (rok < 1900 || rok > 2099)
        throw std::invalid_argument("pesel_demo: a year from 1900 to 2099");
    // March 2004 is written as 23 and March 1904 as 03; without the offset both would give the
    // same six digits.
    const int miesiac = urodzona.month() + (rok >= 2000 ? 20 : 0);
    const int seria = int(los.bounded(1000));
    // The sex digit is even for a woman (0, 2, 4, 6, 8) and odd for a man.
    const int plciowa = int(los.bounded(5)) * 2 + (plec == 1 ? 1 : 0);
    const QString bez_kontrolnej = QStringLiteral("%1%2%3%4%5")
                                       .arg(rok % 100, 2, 10, QLatin1Char('0'))
                                       .arg(miesiac, 2, 10, QLatin1Char('0'))
                                       .arg(urodzona.day(), 2, 10, QLatin1Char('0'))
                                       .arg(seria, 3, 10, QLatin1Char('0'))
                                       .arg(plciowa);
    for (int cyfra = 0; cyfra <= 9; ++cyfra) {
        const QString numer = bez_kontrolnej + QString::number(cyfra);
        TPesel pesel(numer);
        if (pesel.PeselValidator())
            return numer;
    }
    throw std::logic_error("pesel_demo: no check digit fits");
}

OsobaDemo osoba_demo(QRandomGenerator &los, const QDate &dzis, QSet<QString> &zajete)
{
    OsobaDemo o;
    o.plec = int(los.bounded(2));
    o.imie = losuj(o.plec == 1 ? imionaMezczyzn : imionaKobiet, los).toUpper();
    o.nazwisko = nazwisko_dla(losuj(nazwiska, los), o.plec).toUpper();
    const QDate od(1935, 1, 1);
    const qint64 dni = od.daysTo(dzis.addYears(-2));
    // A taken number redraws the birth date along with the serial, so a crowded date cannot hold
    // the loop: one date offers 5000 numbers per sex, 1000 serials times 5 sex digits.
    do {
        // The bound is exclusive, so the latest birth date is the day before dzis less two years.
        // dni has to be positive, which needs a dzis after 1 January 1937.
        o.urodzona = od.addDays(qint64(los.bounded(quint64(dni))));
        o.pesel = pesel_demo(o.urodzona, o.plec, los);
    } while (zajete.contains(o.pesel));
    zajete.insert(o.pesel);
    const Miejscowosc &m = miejscowosci[los.bounded(int(std::size(miejscowosci)))];
    o.miasto = QString::fromUtf8(m.nazwa).toUpper();
    o.kod_pocztowy = QString::fromLatin1(m.kod);
    o.ulica = QStringLiteral("%1 %2").arg(losuj(ulice, los).toUpper()).arg(1 + los.bounded(120));
    // The padding keeps nine digits: draws of 7, 42 and 305 give "507 042 305".
    o.telefon = QStringLiteral("5%1 %2 %3")
                    .arg(los.bounded(100), 2, 10, QLatin1Char('0'))
                    .arg(los.bounded(1000), 3, 10, QLatin1Char('0'))
                    .arg(los.bounded(1000), 3, 10, QLatin1Char('0'));
    return o;
}

} // namespace kalvora::demo
