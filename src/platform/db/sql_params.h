// Turns SQL with :NAMED parameters into the engine's positional '?' form.
// Literals, quoted names, comments and the bodies of PSQL blocks keep their colons.
#pragma once

#include <QString>
#include <QStringList>

namespace kalvora::db
{

struct ParsedSql {
    QString sql;              // with every parameter replaced by '?'
    QStringList names;        // the distinct names in order of first use ("" for a bare '?')
    QList<int> positionIndex; // for each '?' in `sql`, its index in `names`
};

// Names are matched case-insensitively, as the engine does with identifiers.
ParsedSql parseNamedParams(const QString &sql);

} // namespace kalvora::db
