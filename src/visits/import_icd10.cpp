#include "visits/import_icd10.h"

#include "platform/db/connection.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/text/win1250.h"

#include <QBuffer>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QStringList>
#include <QTextStream>
#include <QXmlStreamReader>
#include <cstring>
#include <memory>

namespace kalvora::visits
{
namespace
{

// Reports come every so many entries: often enough for a progress bar, rarely enough to cost nothing.
constexpr int krokPostepu = 250;

bool czyPrzerwac(const PostepImportu &postep)
{
    return postep.przerwac && postep.przerwac();
}

// Keeps the first entry of every code; later ones only count.
class Zbieracz
{
public:
    explicit Zbieracz(OdczytIcd10 &odczyt) : odczyt_(odczyt) {}

    void dodaj(const QString &kod, const QString &opis)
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

private:
    OdczytIcd10 &odczyt_;
    QSet<QString> widziane_;
};

// ---- ClaML ----------------------------------------------------------------------------------------

bool klasaDoWyboru(QStringView rodzaj)
{
    return rodzaj == u"category" || rodzaj == u"subcategory";
}

// The text of a Label with the text of its fragments and references, spaces collapsed.
QString tekstEtykiety(QXmlStreamReader &xml)
{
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
    Zbieracz zbieracz(wynik);
    if (postep.etap)
        postep.etap(QStringLiteral("Czytanie pliku ClaML..."), 1000);
    if (!xml.readNextStartElement() || xml.name() != u"ClaML") {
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
            const QString opis = opisKlasy(xml);
            if (klasaDoWyboru(rodzaj))
                zbieracz.dodaj(kod, opis);
            else
                ++wynik.pominiete;
            if (++klasy % krokPostepu == 0) {
                if (postep.krok && rozmiar > 0)
                    postep.krok(int(pozycja() * 1000 / rozmiar));
                if (czyPrzerwac(postep)) {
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

// ---- the text list --------------------------------------------------------------------------------

// UTF-8 when the bytes are valid UTF-8 (with or without its mark), UTF-16 with its mark, otherwise
// Windows-1250, which decodes any byte.
QString odkodujTekst(const QByteArray &dane, QString *blad)
{
    if (dane.startsWith("\xFF\xFE") || dane.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(QStringDecoder::Utf16);
        return utf16(dane);
    }
    if (dane.contains('\0')) {
        *blad = QStringLiteral("To nie jest plik tekstowy.");
        return {};
    }
    const QByteArray tresc = dane.startsWith("\xEF\xBB\xBF") ? dane.mid(3) : dane;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString tekst = utf8(tresc);
    if (!utf8.hasError())
        return tekst;
    return text::fromWin1250(tresc);
}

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

// The marks of dagger and asterisk codes and of secondary codes follow the code; they are not part of it.
QString bezZnakowUzycia(QString kod)
{
    kod = kod.trimmed();
    while (!kod.isEmpty() && QStringView(u"\u2020*+!").contains(kod.back()))
        kod.chop(1);
    return kod.trimmed();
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

// ---- writing ---------------------------------------------------------------------------------------

// New entries go in blocks of inserts, one statement a block: the engine does the same work as for
// single inserts, without the cost of a statement execution for every row.
class DodawanieWpisow
{
public:
    static constexpr int wBloku = 64;

    explicit DodawanieWpisow(db::Transaction &transakcja) : transakcja_(transakcja) {}

    void dodaj(const QString &kod, const QString &opis)
    {
        czekajace_.append({kod, opis});
        if (czekajace_.size() == wBloku)
            wyslij();
    }

    void wyslij()
    {
        if (czekajace_.isEmpty())
            return;
        std::unique_ptr<db::Statement> &blok = czekajace_.size() == wBloku ? pelny_ : reszta_;
        if (!blok || blok->paramCount() != 2 * czekajace_.size())
            blok = std::make_unique<db::Statement>(transakcja_, tekstBloku(int(czekajace_.size())));
        for (int i = 0; i < czekajace_.size(); ++i) {
            blok->param(2 * i).setString(czekajace_[i].kod);
            blok->param(2 * i + 1).setString(czekajace_[i].opis);
        }
        blok->execute();
        czekajace_.clear();
    }

private:
    static QString tekstBloku(int wiersze)
    {
        QStringList naglowek, tresc;
        for (int i = 0; i < wiersze; ++i) {
            naglowek << QStringLiteral("K%1 VARCHAR(%2) CHARACTER SET WIN1250 = :K%1, "
                                       "O%1 VARCHAR(%3) CHARACTER SET WIN1250 = :O%1")
                            .arg(i)
                            .arg(najdluzszy_kod_icd10)
                            .arg(najdluzszy_opis_icd10);
            tresc << QStringLiteral("  INSERT INTO ROZPOZNANIE (KOD, OPIS, STAN, IMPORT) "
                                    "VALUES (:K%1, :O%1, 'OK', %2);")
                         .arg(i)
                         .arg(znacznik_importu);
        }
        return QStringLiteral("EXECUTE BLOCK (") + naglowek.join(QStringLiteral(", ")) +
               QStringLiteral(")\nAS\nBEGIN\n") + tresc.join(QLatin1Char('\n')) + QStringLiteral("\nEND");
    }

    db::Transaction &transakcja_;
    QList<PozycjaIcd10> czekajace_;
    std::unique_ptr<db::Statement> pelny_, reszta_;
};

} // namespace

QString klucz_kodu(const QString &kod)
{
    QString klucz;
    for (QChar c : bezZnakowUzycia(kod))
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

OdczytIcd10 czytaj_claml(QIODevice &plik, const PostepImportu &postep)
{
    const QString kodowanie = kodowanieDeklaracji(plik.peek(512));
    const qint64 rozmiar = plik.size();
    if (!kodowanie.isEmpty() && czyWin1250(kodowanie)) {
        // The XML reader decodes only what Qt knows; the program's own code page it reads as text.
        const QString tekst = text::fromWin1250(plik.readAll());
        QXmlStreamReader xml(tekst);
        return czytajClaml(
            xml, tekst.size(), [&xml] { return xml.characterOffset(); }, postep);
    }
    QXmlStreamReader xml(&plik);
    return czytajClaml(
        xml, rozmiar, [&plik] { return plik.pos(); }, postep);
}

OdczytIcd10 czytaj_tekst_icd10(const QByteArray &dane)
{
    OdczytIcd10 wynik;
    const QString tekst = odkodujTekst(dane, &wynik.blad);
    if (!wynik.blad.isEmpty())
        return wynik;
    Zbieracz zbieracz(wynik);
    const QStringList wiersze = tekst.split(QLatin1Char('\n'));
    QStringList pola;
    QChar separator;
    QString reszta;
    bool opisWCudzyslowie = false;
    bool naglowekMozliwy = true;
    for (qsizetype n = 0; n < wiersze.size(); ++n) {
        QString wiersz = wiersze[n];
        if (wiersz.endsWith(QLatin1Char('\r')))
            wiersz.chop(1);
        if (wiersz.trimmed().isEmpty())
            continue;
        const int numer = int(n + 1);
        if (!rozdzielWiersz(wiersz, pola, separator, reszta, opisWCudzyslowie)) {
            wynik.blad = QStringLiteral("Wiersz %1: niezamknięty cudzysłów.").arg(numer);
            break;
        }
        const QString kod = bezZnakowUzycia(pola.first());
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
    if (wynik.blad.isEmpty() && wynik.pozycje.isEmpty())
        wynik.blad = QStringLiteral("Plik nie zawiera żadnego kodu ICD-10.");
    if (!wynik.blad.isEmpty())
        wynik.pozycje.clear();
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
    return czytaj_tekst_icd10(plik.readAll());
}

WynikImportu zapisz_icd10(db::Connection &baza, const OdczytIcd10 &odczyt, const PostepImportu &postep)
{
    WynikImportu wynik;
    wynik.pominiete = odczyt.pominiete;
    wynik.odrzucone = odczyt.odrzucone;
    wynik.powtorzone = odczyt.powtorzone;
    wynik.przeczytane = int(odczyt.pozycje.size());
    if (!odczyt.blad.isEmpty()) {
        wynik.blad = odczyt.blad;
        wynik.przerwany = odczyt.przerwany;
        return wynik;
    }

    struct Wpis {
        int id = 0;
        QString kod, opis;
        bool importowany = false;
        bool usuniety = false;
    };
    try {
        db::Transaction transakcja(baza);
        transakcja.start();
        if (postep.etap)
            postep.etap(QStringLiteral("Zapisywanie słownika rozpoznań..."), wynik.przeczytane);

        // A live entry of a code wins over a removed one; among live ones, an imported one.
        QHash<QString, Wpis> obecne;
        {
            db::Statement slownik(
                transakcja,
                QStringLiteral("SELECT ID_ROZPOZNANIE, KOD, OPIS, STAN, IMPORT FROM ROZPOZNANIE"));
            slownik.open();
            while (slownik.fetch()) {
                Wpis w;
                w.id = slownik.field(0).toInt();
                w.kod = slownik.field(1).toString();
                w.opis = slownik.field(2).toString();
                w.usuniety = slownik.field(3).toString().trimmed() == QLatin1String("USUN");
                w.importowany = !slownik.field(4).isNull();
                const auto waga = [](const Wpis &x) {
                    return (x.usuniety ? 0 : 2) + (x.importowany ? 1 : 0);
                };
                const QString klucz = klucz_kodu(w.kod);
                const auto it = obecne.find(klucz);
                if (it == obecne.end() || waga(w) > waga(*it))
                    obecne.insert(klucz, w);
            }
        }

        DodawanieWpisow dodaj(transakcja);
        db::Statement zmien(transakcja, QStringLiteral("UPDATE ROZPOZNANIE SET KOD = :KOD, OPIS = :OPIS "
                                                       "WHERE ID_ROZPOZNANIE = :ID"));
        int zrobione = 0;
        for (const PozycjaIcd10 &p : odczyt.pozycje) {
            const QString opis = skroc_opis(p.opis);
            if (opis.size() != p.opis.size())
                ++wynik.skrocone;
            const auto it = obecne.constFind(klucz_kodu(p.kod));
            if (it == obecne.constEnd() || (it->usuniety && !it->importowany)) {
                dodaj.dodaj(p.kod, opis);
                ++wynik.dodane;
            } else if (!it->importowany) {
                ++wynik.wpisane_recznie;
            } else if (it->usuniety) {
                ++wynik.usuniete_w_bazie;
            } else if (it->kod == p.kod && it->opis == opis) {
                ++wynik.bez_zmian;
            } else {
                zmien.param(QStringLiteral("KOD")).setString(p.kod);
                zmien.param(QStringLiteral("OPIS")).setString(opis);
                zmien.param(QStringLiteral("ID")).setInt(it->id);
                zmien.execute();
                ++wynik.zmienione;
            }
            if (++zrobione % krokPostepu == 0) {
                if (postep.krok)
                    postep.krok(zrobione);
                if (czyPrzerwac(postep)) {
                    transakcja.rollback();
                    wynik = WynikImportu{};
                    wynik.przerwany = true;
                    wynik.blad = QStringLiteral("Import przerwany; słownik rozpoznań bez zmian.");
                    return wynik;
                }
            }
        }
        dodaj.wyslij();
        transakcja.commit();
        if (postep.krok)
            postep.krok(wynik.przeczytane);
        wynik.udany = true;
    } catch (const db::DbError &e) {
        // The transaction's destructor has rolled every change back.
        const int przeczytane = wynik.przeczytane;
        wynik = WynikImportu{};
        wynik.przeczytane = przeczytane;
        wynik.blad = e.message();
    }
    return wynik;
}

WynikImportu importuj_icd10(db::Connection &baza, const QString &sciezka, const PostepImportu &postep)
{
    return zapisz_icd10(baza, czytaj_plik_icd10(sciezka, postep), postep);
}

QString podsumowanie_importu(const WynikImportu &w)
{
    QStringList linie;
    linie << QStringLiteral("Kody w pliku: %1").arg(w.przeczytane)
          << QStringLiteral("Dodane do słownika: %1").arg(w.dodane)
          << QStringLiteral("Zaktualizowane: %1").arg(w.zmienione)
          << QStringLiteral("Bez zmian: %1").arg(w.bez_zmian)
          << QStringLiteral("Pozostawione wpisy własne: %1").arg(w.wpisane_recznie)
          << QStringLiteral("Pozostawione jako usunięte: %1").arg(w.usuniete_w_bazie)
          << QStringLiteral("Skrócone opisy: %1").arg(w.skrocone)
          << QStringLiteral("Pominięte (rozdziały, bloki, nagłówki): %1").arg(w.pominiete)
          << QStringLiteral("Odrzucone (za długi kod lub brak opisu): %1").arg(w.odrzucone)
          << QStringLiteral("Powtórzone w pliku: %1").arg(w.powtorzone);
    return linie.join(QLatin1Char('\n'));
}

int importuj_icd10_polecenie(db::Connection &baza, const QStringList &argumenty, QTextStream &out,
                             QTextStream &err)
{
    if (argumenty.size() != 1 || argumenty.first().isEmpty()) {
        err << "Użycie: kalvora --import-icd10 PLIK (ClaML albo tekst: kod i opis)" << Qt::endl;
        return 2;
    }
    int wszystkie = 0;
    int ostatni = -1;
    PostepImportu postep;
    postep.etap = [&](const QString &etap, int ile) {
        wszystkie = ile;
        ostatni = -1;
        out << etap << Qt::endl;
    };
    postep.krok = [&](int zrobione) {
        if (wszystkie <= 0)
            return;
        const int dziesiatki = int(qint64(zrobione) * 10 / wszystkie);
        if (dziesiatki != ostatni) {
            ostatni = dziesiatki;
            out << "  " << dziesiatki * 10 << "%" << Qt::endl;
        }
    };
    const WynikImportu wynik = importuj_icd10(baza, argumenty.first(), postep);
    if (!wynik.udany) {
        err << "Import ICD-10 nie powiódł się; słownik rozpoznań bez zmian: " << wynik.blad << Qt::endl;
        return 1;
    }
    out << podsumowanie_importu(wynik) << Qt::endl;
    return 0;
}

} // namespace kalvora::visits
