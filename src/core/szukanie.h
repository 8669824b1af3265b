// The incremental search of the list windows: the filter line on the chosen column, with the typed
// text bound as a parameter and never written into the statement, and the longest text it takes.
#pragma once

#include <QString>
#include <QStringList>

namespace kalvora::db
{
class DataSet;
}

namespace kalvora::core
{

// The pattern is the typed text wrapped in %, sent as :SZUKAJ; the cast gives it room beyond the
// column's own length.
inline constexpr int najdluzsze_szukanie = 998;

// " WHERE UPPER(<pole>) like  UPPER(:SZUKAJ) " with its line end: a case-insensitive substring match.
// `pole` must be one of the window's own field names.
QString warunek_szukania(const QString &pole);

// Binds the search pattern when the select has the parameter; other parameters are dropped.
void ustaw_szukanie(db::DataSet &zapytanie, const QString &tekst);

// `podstawa`, the search line on `pole` unless it is empty, and " order by <sortowanie>".
QString zapytanie_szukania(const QString &podstawa, const QString &pole, const QString &sortowanie);

// The collation of names and descriptions in Polish alphabetical order (Ą after A, Ł after L, Ż last).
inline constexpr const char *polskie_sortowanie = "COLLATE PXW_PLK";

// `sortowanie` (the window's own field names, each perhaps followed by desc, separated by commas) as
// an order clause in which each field of `nazwy` sorts in Polish alphabetical order.
QString porzadek_polski(const QString &sortowanie, const QStringList &nazwy);

// Gives the list `sql` for its next opening and binds the search pattern for `tekst`.
void przestaw_liste(db::DataSet &lista, const QString &sql, const QString &tekst);

} // namespace kalvora::core
