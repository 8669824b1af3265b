// The e-prescription jobs of the command line: the unsigned documents of a visit written to a folder
// (nothing is sent or stored), and the schema check of document files.
#pragma once

#include <QStringList>

class QTextStream;

namespace kalvora::db
{
class Connection;
}

namespace kalvora::eprescriptions
{

// "--erecepta-documents VISIT_ID DIR": one file a drug not yet prescribed; a drug whose values fail the
// checks is named with its reasons on the error stream and gets no file. Checked against the schema
// when setup.ini names its folder. 0 all written, 1 some refused, 2 wrong arguments or no database.
int dokumenty_wizyty_polecenie(db::Connection &baza, const QStringList &argumenty, QTextStream &out,
                               QTextStream &err);

// "--validate-cda SCHEMA_DIR FILE...": one line a file, "zgodny" or its first error; 0 all conform,
// 1 some do not, 2 the schema cannot be read.
int waliduj_cda_polecenie(const QStringList &argumenty, QTextStream &out, QTextStream &err);

} // namespace kalvora::eprescriptions
