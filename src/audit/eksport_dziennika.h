// The access and change log as a CSV file (UTF-8, a header row, RFC 4180 quoting) for an inspector or a
// patient's own request: the window's export and `kalvora --audit-log` write the same file.
#pragma once

#include "audit/dziennik.h"

#include <QByteArray>
#include <QStringList>
#include <vector>

class QTextStream;

namespace kalvora::db
{
class Connection;
}

namespace kalvora::audit
{

// The CSV text of the entries, header row first.
QByteArray csv_dziennika(const std::vector<WpisDziennika> &wpisy);

// `--audit-log [--pesel PESEL] [--from DATE] [--to DATE] [FILE]`: dates as YYYY-MM-DD, the CSV to FILE
// or to the standard output. 0 when written, 2 for arguments that cannot be used, 1 when the database
// or the file failed (the reason on `err`).
int eksport_dziennika_polecenie(db::Connection &connection, const QStringList &argumenty, QTextStream &out,
                                QTextStream &err);

} // namespace kalvora::audit
