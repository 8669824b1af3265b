// Importing a published ICD-10 edition into the diagnosis dictionary ROZPOZNANIE: the one-transaction
// import that the window and the command line run, its counts and the command-line form.
#pragma once

#include "visits/icd10_odczyt.h"

#include <QString>
#include <QStringList>

class QTextStream;

namespace kalvora::db
{
class Connection;
}

namespace kalvora::visits
{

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
