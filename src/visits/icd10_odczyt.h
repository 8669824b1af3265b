// The published ICD-10 editions as the program reads them: the entries of a file (codes a doctor can
// choose, with their descriptions), how codes compare, and the readers of ClaML and of a code list.
#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <functional>

class QIODevice;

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
// Read a block at a time from the device's position: memory does not grow with the file.
OdczytIcd10 czytaj_tekst_icd10(QIODevice &plik);
OdczytIcd10 czytaj_tekst_icd10(const QByteArray &dane);

// Either format, told apart by the content.
OdczytIcd10 czytaj_plik_icd10(const QString &sciezka, const PostepImportu &postep = {});

// The description cut to `limit` characters at the last word boundary that fits.
QString skroc_opis(const QString &opis, int limit = najdluzszy_opis_icd10);

// The code as entries are compared: capitals, without dots, spaces and usage marks (J06.9 = j069).
QString klucz_kodu(const QString &kod);

// The code without the marks that follow dagger, asterisk and secondary codes.
QString bez_znakow_uzycia(QString kod);

// Reports of a reader or of the import come every so many entries.
inline constexpr int krok_postepu_importu = 250;
bool czy_przerwac_import(const PostepImportu &postep);

// What the readers share: keeps the first entry of every code, counts the later ones and the entries
// the dictionary cannot hold.
class ZbieraczIcd10
{
public:
    explicit ZbieraczIcd10(OdczytIcd10 &odczyt) : odczyt_(odczyt) {}
    void dodaj(const QString &kod, const QString &opis);

private:
    OdczytIcd10 &odczyt_;
    QSet<QString> widziane_;
};

} // namespace kalvora::visits
