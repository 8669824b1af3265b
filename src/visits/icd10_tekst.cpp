#include "visits/icd10_odczyt.h"

#include "visits/icd10_strumien.h"

#include <QBuffer>

#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringList>
#include <utility>

namespace kalvora::visits
{
namespace
{

// The fields of a line: split at the first tab or semicolon outside quotes and at later ones of the
// same kind; a quoted field loses its quotes and its doubled quotes become one. False for a quote left
// open.
bool rozdzielWiersz(const QString &wiersz, QStringList &pola, QChar &separator, QString &reszta,
                    bool &opisWCudzyslowie)
{
    pola.clear();
    reszta.clear();
    opisWCudzyslowie = false;
    separator = QChar();
    QString pole;
    bool wCudzyslowie = false;
    bool bylCudzyslow = false;
    for (qsizetype i = 0; i < wiersz.size(); ++i) {
        const QChar c = wiersz[i];
        if (wCudzyslowie) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < wiersz.size() && wiersz[i + 1] == QLatin1Char('"')) {
                    pole += c;
                    ++i;
                } else {
                    wCudzyslowie = false;
                }
            } else {
                pole += c;
            }
            continue;
        }
        const bool jestSeparatorem =
            separator.isNull() ? (c == QLatin1Char('\t') || c == QLatin1Char(';')) : c == separator;
        if (jestSeparatorem) {
            if (separator.isNull())
                reszta = wiersz.mid(i + 1);
            separator = c;
            pola.append(bylCudzyslow ? pole : pole.trimmed());
            pole.clear();
            bylCudzyslow = false;
        } else if (c == QLatin1Char('"') && pole.trimmed().isEmpty() && !bylCudzyslow) {
            if (pola.size() == 1)
                opisWCudzyslowie = true;
            pole.clear();
            wCudzyslowie = true;
            bylCudzyslow = true;
        } else {
            pole += c;
        }
    }
    pola.append(bylCudzyslow ? pole : pole.trimmed());
    return !wCudzyslowie;
}

bool wygladaJakKod(const QString &kod)
{
    static const QRegularExpression wzor(QStringLiteral("^[A-Za-z][0-9]{2}(\\.?[0-9A-Za-z]{1,4})?$"));
    return wzor.match(kod).hasMatch();
}

// A chapter (a Roman numeral, possibly after "Rozdział") or a block (a range of codes).
bool rozdzialLubBlok(const QString &kod)
{
    static const QRegularExpression rozdzial(QStringLiteral("^(rozdział\\s+|chapter\\s+)?[IVXL]+$"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression blok(
        QStringLiteral("^[A-Za-z][0-9]{2}(\\.[0-9])?\\s*[-\u2013]\\s*[A-Za-z]?[0-9]{2}"));
    return rozdzial.match(kod).hasMatch() || blok.match(kod).hasMatch();
}

} // namespace

namespace
{

// The entries of the lines `nastepny` gives, one at a time.
OdczytIcd10 czytajWiersze(const std::function<bool(QString &)> &nastepny)
{
    OdczytIcd10 wynik;
    ZbieraczIcd10 zbieracz(wynik);
    QStringList pola;
    QChar separator;
    QString reszta;
    bool opisWCudzyslowie = false;
    bool naglowekMozliwy = true;
    QString wiersz;
    for (int numer = 1; nastepny(wiersz); ++numer) {
        if (wiersz.endsWith(QLatin1Char('\r')))
            wiersz.chop(1);
        if (wiersz.trimmed().isEmpty())
            continue;
        if (!rozdzielWiersz(wiersz, pola, separator, reszta, opisWCudzyslowie)) {
            wynik.blad = QStringLiteral("Wiersz %1: niezamknięty cudzysłów.").arg(numer);
            break;
        }
        const QString kod = bez_znakow_uzycia(pola.first());
        // A quoted description ends at its quote; an unquoted one is the rest of the line, separators
        // of its own included, without the empty columns some programs leave at the end.
        QString opis = pola.size() < 2 ? QString() : pola[1];
        if (pola.size() > 2 && !opisWCudzyslowie) {
            opis = reszta;
            while (!opis.isEmpty() && (opis.back() == separator || opis.back().isSpace()))
                opis.chop(1);
        }
        opis = opis.simplified();
        const bool pierwszy = std::exchange(naglowekMozliwy, false);
        if (wygladaJakKod(kod)) {
            if (opis.isEmpty()) {
                wynik.blad = QStringLiteral("Wiersz %1: kod %2 bez opisu.").arg(numer).arg(kod);
                break;
            }
            zbieracz.dodaj(kod, opis);
        } else if (rozdzialLubBlok(kod) || (pierwszy && !separator.isNull()) || separator.isNull()) {
            // Chapters, blocks, a heading line and titles without columns are not codes.
            ++wynik.pominiete;
        } else if (kod.size() > najdluzszy_kod_icd10) {
            ++wynik.odrzucone;
        } else {
            wynik.blad = QStringLiteral("Wiersz %1: „%2” nie jest kodem ICD-10.").arg(numer).arg(kod);
            break;
        }
    }
    return wynik;
}

OdczytIcd10 zakonczone(OdczytIcd10 wynik)
{
    if (wynik.blad.isEmpty() && wynik.pozycje.isEmpty())
        wynik.blad = QStringLiteral("Plik nie zawiera żadnego kodu ICD-10.");
    if (!wynik.blad.isEmpty())
        wynik.pozycje.clear();
    return wynik;
}

} // namespace

OdczytIcd10 czytaj_tekst_icd10(QIODevice &plik)
{
    const qint64 start = plik.pos();
    // UTF-8 (or UTF-16 with its mark) first; a file that turns out not to be UTF-8 is read again from the
    // start as Windows-1250, which decodes any byte.
    for (const auto kodowanie : {WierszeIcd10::Kodowanie::Utf8, WierszeIcd10::Kodowanie::Win1250}) {
        WierszeIcd10 wiersze(plik, kodowanie);
        OdczytIcd10 wynik = czytajWiersze([&wiersze](QString &w) { return wiersze.nastepny(w); });
        if (wiersze.nieTekst()) {
            OdczytIcd10 blad;
            blad.blad = QStringLiteral("To nie jest plik tekstowy.");
            return blad;
        }
        if (!wiersze.nieUtf8())
            return zakonczone(std::move(wynik));
        if (!plik.seek(start))
            break;
    }
    OdczytIcd10 blad;
    blad.blad = QStringLiteral("Nie można odczytać pliku ponownie.");
    return blad;
}

OdczytIcd10 czytaj_tekst_icd10(const QByteArray &dane)
{
    QBuffer bufor;
    bufor.setData(dane);
    bufor.open(QIODevice::ReadOnly);
    return czytaj_tekst_icd10(bufor);
}

} // namespace kalvora::visits
