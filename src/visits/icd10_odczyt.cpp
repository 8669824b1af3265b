#include "visits/icd10_odczyt.h"

#include <QFile>
#include <QStringView>
#include <cstring>

namespace kalvora::visits
{

bool czy_przerwac_import(const PostepImportu &postep)
{
    return postep.przerwac && postep.przerwac();
}

void ZbieraczIcd10::dodaj(const QString &kod, const QString &opis)
{
    if (kod.size() > najdluzszy_kod_icd10 || opis.isEmpty()) {
        ++odczyt_.odrzucone;
        return;
    }
    const QString klucz = klucz_kodu(kod);
    if (widziane_.contains(klucz)) {
        ++odczyt_.powtorzone;
        return;
    }
    widziane_.insert(klucz);
    odczyt_.pozycje.append({kod, opis});
}

// The marks of dagger and asterisk codes and of secondary codes follow the code; they are not part of it.
QString bez_znakow_uzycia(QString kod)
{
    kod = kod.trimmed();
    while (!kod.isEmpty() && QStringView(u"\u2020*+!").contains(kod.back()))
        kod.chop(1);
    return kod.trimmed();
}

QString klucz_kodu(const QString &kod)
{
    QString klucz;
    for (QChar c : bez_znakow_uzycia(kod))
        if (c != QLatin1Char('.') && !c.isSpace())
            klucz += c.toUpper();
    return klucz;
}

QString skroc_opis(const QString &opis, int limit)
{
    if (opis.size() <= limit)
        return opis;
    // The cut may fall on the space right after a word that still fits.
    const qsizetype spacja = opis.lastIndexOf(QLatin1Char(' '), limit);
    QString wynik = spacja > limit / 2 ? opis.left(spacja) : opis.left(limit);
    while (!wynik.isEmpty() && QStringView(u" ,;:-(").contains(wynik.back()))
        wynik.chop(1);
    return wynik;
}

OdczytIcd10 czytaj_plik_icd10(const QString &sciezka, const PostepImportu &postep)
{
    QFile plik(sciezka);
    if (!plik.open(QIODevice::ReadOnly)) {
        OdczytIcd10 wynik;
        wynik.blad = QStringLiteral("Nie można otworzyć pliku %1: %2").arg(sciezka, plik.errorString());
        return wynik;
    }
    // An XML document begins with '<' once a byte-order mark and white space are passed; the zero
    // bytes of UTF-16 are left out of the look.
    QByteArray poczatek = plik.peek(256);
    for (const char *znacznik : {"\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF"})
        if (poczatek.startsWith(znacznik))
            poczatek.remove(0, qsizetype(std::strlen(znacznik)));
    poczatek.replace('\0', QByteArray());
    if (poczatek.trimmed().startsWith('<'))
        return czytaj_claml(plik, postep);
    if (postep.etap)
        postep.etap(QStringLiteral("Czytanie pliku..."), 0);
    return czytaj_tekst_icd10(plik);
}

} // namespace kalvora::visits
