/*
 * Turns a ClaML classification into the list of ICD-10 entries a doctor can choose. czytaj_claml
 * looks at the declared encoding, puts a converter in front of the device for Windows-1250, and
 * passes the XML reader to czytajClaml. That walks the children of the root element, lets
 * opisKlasy consume each class for its description, and hands code and text to ZbieraczIcd10,
 * which drops duplicates and unusable entries. The result is whole or empty: a parse error, a
 * wrong root element or an interrupted import sets blad and clears the entries.
 */
#include "visits/icd10_odczyt.h"

#include "platform/text/win1250.h"

#include "visits/icd10_strumien.h"
#include <QIODevice>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace kalvora::visits
{
namespace
{

bool klasaDoWyboru(QStringView rodzaj)
{
    return rodzaj == u"category" || rodzaj == u"subcategory";
}

// The text of a Label with the text of its fragments and references, spaces collapsed.
QString tekstEtykiety(QXmlStreamReader &xml)
{
    // Reading the text also moves the reader past the Label's end, which the loops in opisKlasy
    // count on.
    return xml.readElementText(QXmlStreamReader::IncludeChildElements).simplified();
}

// The description of a class: the preferred label, in Polish when there is a choice; the long form of
// the preferred label only when there is no short one.
QString opisKlasy(QXmlStreamReader &xml)
{
    QString preferowany, polski, dlugi;
    while (xml.readNextStartElement()) {
        if (xml.name() != u"Rubric") {
            xml.skipCurrentElement();
            continue;
        }
        const QString rodzaj = xml.attributes().value(QStringLiteral("kind")).toString();
        const bool glowny = rodzaj == QLatin1String("preferred");
        const bool zapasowy = rodzaj == QLatin1String("preferredLong");
        while (xml.readNextStartElement()) {
            if (xml.name() != u"Label" || !(glowny || zapasowy)) {
                xml.skipCurrentElement();
                continue;
            }
            const bool poPolsku = xml.attributes().value(QStringLiteral("xml:lang")).startsWith(u"pl");
            const QString tekst = tekstEtykiety(xml);
            // The first non-empty text in each slot wins. With an English label and then a Polish
            // one, preferowany takes the English and polski the Polish, and the Polish is
            // returned.
            if (glowny && poPolsku && polski.isEmpty())
                polski = tekst;
            else if (glowny && preferowany.isEmpty())
                preferowany = tekst;
            else if (zapasowy && dlugi.isEmpty())
                dlugi = tekst;
        }
    }
    if (!polski.isEmpty())
        return polski;
    return preferowany.isEmpty() ? dlugi : preferowany;
}

// The encoding the XML declaration names, lower-cased; empty when it names none.
QString kodowanieDeklaracji(const QByteArray &poczatek)
{
    static const QRegularExpression wzor(
        QStringLiteral("^\\s*<\\?xml[^>]*encoding\\s*=\\s*[\"']([^\"']+)[\"']"));
    const QRegularExpressionMatch m = wzor.match(QString::fromLatin1(poczatek));
    return m.hasMatch() ? m.captured(1).toLower() : QString();
}

bool czyWin1250(const QString &kodowanie)
{
    return kodowanie == QLatin1String("windows-1250") || kodowanie == QLatin1String("cp1250") ||
           kodowanie == QLatin1String("x-cp1250");
}

OdczytIcd10 czytajClaml(QXmlStreamReader &xml, qint64 rozmiar, const std::function<qint64()> &pozycja,
                        const PostepImportu &postep)
{
    OdczytIcd10 wynik;
    ZbieraczIcd10 zbieracz(wynik);
    if (postep.etap)
        postep.etap(QStringLiteral("Czytanie pliku ClaML..."), 1000);
    if (!xml.readNextStartElement() || xml.name() != u"ClaML") {
        // On a parse error blad stays empty here, so that the check after the loop can fill in the
        // row and column.
        wynik.blad =
            xml.hasError() ? QString() : QStringLiteral("To nie jest plik ClaML (brak elementu ClaML).");
    } else {
        int klasy = 0;
        while (xml.readNextStartElement()) {
            if (xml.name() != u"Class") {
                xml.skipCurrentElement();
                continue;
            }
            const QString kod = xml.attributes().value(QStringLiteral("code")).toString().trimmed();
            const QString rodzaj = xml.attributes().value(QStringLiteral("kind")).toString();
            // Called for skipped kinds too, since it carries the reader to the end of the Class;
            // without it the loop would go inside the class and end at its closing tag.
            const QString opis = opisKlasy(xml);
            if (klasaDoWyboru(rodzaj))
                zbieracz.dodaj(kod, opis);
            else
                ++wynik.pominiete;
            if (++klasy % krok_postepu_importu == 0) {
                // Progress is in thousandths, matching the 1000 announced above: 500000 bytes read
                // of 2000000 give 250. The size test prevents a division by zero.
                if (postep.krok && rozmiar > 0)
                    postep.krok(int(pozycja() * 1000 / rozmiar));
                if (czy_przerwac_import(postep)) {
                    wynik.przerwany = true;
                    wynik.blad = QStringLiteral("Import przerwany; słownik rozpoznań bez zmian.");
                    wynik.pozycje.clear();
                    return wynik;
                }
            }
        }
    }
    if (xml.hasError())
        wynik.blad = QStringLiteral("Błąd w pliku XML (wiersz %1, kolumna %2): %3")
                         .arg(xml.lineNumber())
                         .arg(xml.columnNumber())
                         .arg(xml.errorString());
    else if (wynik.blad.isEmpty() && wynik.pozycje.isEmpty())
        wynik.blad = QStringLiteral("Plik ClaML nie zawiera żadnego kodu ICD-10.");
    if (!wynik.blad.isEmpty())
        wynik.pozycje.clear();
    return wynik;
}

} // namespace

OdczytIcd10 czytaj_claml(QIODevice &plik, const PostepImportu &postep)
{
    // peek leaves the position alone, so the XML reader still gets the document from its first
    // byte.
    const QString kodowanie = kodowanieDeklaracji(plik.peek(512));
    const qint64 rozmiar = plik.size();
    if (!kodowanie.isEmpty() && czyWin1250(kodowanie)) {
        // The XML reader decodes only what Qt knows: the program's own code page reaches it as UTF-8,
        // a block at a time.
        Win1250JakoUtf8 utf8(plik);
        QXmlStreamReader xml(&utf8);
        // Progress comes from the source, because rozmiar counts its bytes and the converter is
        // sequential, with no position of its own to report.
        return czytajClaml(
            xml, rozmiar, [&utf8] { return utf8.pozycjaZrodla(); }, postep);
    }
    QXmlStreamReader xml(&plik);
    return czytajClaml(
        xml, rozmiar, [&plik] { return plik.pos(); }, postep);
}

} // namespace kalvora::visits
