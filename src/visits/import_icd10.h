// Importing a published ICD-10 edition into the diagnosis dictionary ROZPOZNANIE: readers for ClaML and
// for a two-column text list, and the one-transaction import that the window and the command line run.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QIODevice;
class QTextStream;

namespace kalvora::db
{
class Connection;
}

namespace kalvora::visits
{

// The dictionary's column sizes.
inline constexpr int najdluzszy_kod_icd10 = 10;
inline constexpr int najdluzszy_opis_icd10 = 255;

// Marks the dictionary rows an import wrote; a row without it was typed by the practice.
inline constexpr int znacznik_importu = 1;

struct PozycjaIcd10 {
    QString kod;
    QString opis;
};

// What a reader found in a file. A file that cannot be read leaves `blad` set and nothing else counts.
struct OdczytIcd10 {
    QList<PozycjaIcd10> pozycje;
    int pominiete = 0;  // chapters, blocks and other classes that are not a code a doctor chooses
    int odrzucone = 0;  // codes too long for the dictionary, or without a description
    int powtorzone = 0; // codes the file gives more than once (the first one counts)
    bool przerwany = false;
    QString blad;
};

// Reports of a long import: the stage, then how far it is; `przerwac` true stops it (nothing is kept).
struct PostepImportu {
    std::function<void(const QString &etap, int wszystkie)> etap;
    std::function<void(int zrobione)> krok;
    std::function<bool()> przerwac;
};

// ClaML (ISO 13120): every Class of kind "category" or "subcategory" with its preferred label (Polish
// when the file gives several languages).
OdczytIcd10 czytaj_claml(QIODevice &plik, const PostepImportu &postep = {});

// Lines of a code and a description separated by a tab or a semicolon (either may be quoted), in UTF-8
// or Windows-1250; chapters, blocks and a heading line are passed over.
OdczytIcd10 czytaj_tekst_icd10(const QByteArray &dane);

// Either format, told apart by the content.
OdczytIcd10 czytaj_plik_icd10(const QString &sciezka, const PostepImportu &postep = {});

// The description cut to `limit` characters at the last word boundary that fits.
QString skroc_opis(const QString &opis, int limit = najdluzszy_opis_icd10);

// The code as entries are compared: capitals, without dots, spaces and usage marks (J06.9 = j069).
QString klucz_kodu(const QString &kod);

struct WynikImportu {
    bool udany = false;
    bool przerwany = false;
    QString blad;
    int przeczytane = 0;      // entries the file gives
    int dodane = 0;           // new in the dictionary
    int zmienione = 0;        // imported earlier, description changed since
    int bez_zmian = 0;        // imported earlier with the same description
    int wpisane_recznie = 0;  // present as the practice's own entry, left as it is
    int usuniete_w_bazie = 0; // imported earlier and removed by the practice, left removed
    int skrocone = 0;         // descriptions cut to fit the column
    int pominiete = 0;
    int odrzucone = 0;
    int powtorzone = 0;
};

// Writes what a reader gave in one transaction on `baza`: new codes are added, entries an earlier
// import wrote get the new description, the practice's own entries are never touched. Any failure
// rolls everything back and leaves the dictionary as it was.
WynikImportu zapisz_icd10(db::Connection &baza, const OdczytIcd10 &odczyt, const PostepImportu &postep = {});

// Reads the file and writes it.
WynikImportu importuj_icd10(db::Connection &baza, const QString &sciezka, const PostepImportu &postep = {});

// The counts as lines for the summary box and the command line.
QString podsumowanie_importu(const WynikImportu &wynik);

// "--import-icd10 FILE": prints progress and the counts; 0 imported, 1 failed, 2 wrong arguments.
int importuj_icd10_polecenie(db::Connection &baza, const QStringList &argumenty, QTextStream &out,
                             QTextStream &err);

} // namespace kalvora::visits
