// Importing packages into the drug dictionary LEKI from a text file, one package a line:
// "EAN;nazwa;postać;dawka;opakowanie" (';' or a tab between, UTF-8 or Windows-1250, a first line of
// column names allowed). One transaction; entries an earlier import wrote (IMPORT_ID 1) get the new
// values, the practice's own entries are never touched.
#pragma once

#include <QString>
#include <QStringList>

class QTextStream;

namespace kalvora::db
{
class Connection;
}

namespace kalvora::prescriptions
{

struct WynikImportuLekow {
    bool udany = false;
    QString blad;
    int dodane = 0;
    int zmienione = 0;
    int wpisane_recznie = 0;      // the practice's own entry has that code: left as it is
    int odrzucone = 0;            // lines without a code of 8 to 14 digits or without a name
    QStringList odrzuconeWiersze; // "wiersz N: ..." for the first few
};

WynikImportuLekow importuj_leki(db::Connection &baza, const QString &sciezka);

// "--import-drugs FILE": prints the counts; 0 imported, 1 failed, 2 wrong arguments.
int importuj_leki_polecenie(db::Connection &baza, const QStringList &argumenty, QTextStream &out,
                            QTextStream &err);

} // namespace kalvora::prescriptions
