// The export of the main tables to XML files, one file a table ("XML/ListaPACJENT.xml"), each a list of
// the table's rows with the first column as the row's ID and every other column as an element.
//
// Every file is well-formed XML 1.0 in UTF-8. Values are the columns' text: integers as digits, other
// numbers, dates and times in the user's locale, text as it stands, a blob read as text (a byte-order
// mark names its encoding, otherwise Windows-1250) with its lines joined by CR LF. A carriage return is
// written as the reference &#13; so that it reads back. A value that XML 1.0 cannot hold as text (control
// characters, binary data such as pictures) is written as the Base64 of the bytes the database keeps
// (Windows-1250 for text columns, the raw content of a blob), and its element carries kodowanie="base64".
#pragma once

#include "administration/postep.h"

#include <QString>
#include <QStringList>

namespace kalvora::db
{
class Connection;
class Value;
} // namespace kalvora::db

namespace kalvora::administration
{

// The 21 tables in the order they are written.
const QStringList &tabele_eksportu();

// The file of one table in `katalog`.
QString plik_eksportu(const QString &katalog, const QString &tabela);

// A column's value as the export writes it (before escaping), and whether it must go as Base64.
struct WartoscEksportu {
    QString tekst;
    QByteArray base64;
};
WartoscEksportu wartosc_eksportu(const db::Value &wartosc);

// Writes one table. A file that cannot be written is never left half-written under its name.
// Throws db::DbError when the table cannot be read, std::runtime_error when the file cannot be written.
void eksportuj_tabele(db::Connection &baza, const QString &tabela, const QString &plik, const Postep &postep);

// Writes the 21 tables into `katalog` (made when missing). A table that cannot be read is skipped,
// its reason given to `pominieta`; a file that cannot be written ends the export with the reason in
// `blad`. True when the run reached its end.
bool eksportuj_xml(db::Connection &baza, const QString &katalog, const Postep &postep,
                   const std::function<void(const QString &tabela, const QString &powod)> &pominieta,
                   QString *blad);

} // namespace kalvora::administration
