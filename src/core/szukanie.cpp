/*
 * Builds the search and sorting SQL of lists and fills in the text looked for. zapytanie_szukania
 * adds the :SZUKAJ condition only when a field is named, and ustaw_szukanie sets the parameter
 * only when the query contains it, so the same calls serve both kinds of query.
 */
#include "core/szukanie.h"

#include "platform/db/dataset.h"

namespace kalvora::core
{

QString warunek_szukania(const QString &pole)
{
    // `pole` goes into the SQL as it stands, so it must be a valid column or expression; the text
    // looked for travels as a parameter.
    return QStringLiteral(" WHERE UPPER(") + pole +
           QStringLiteral(") like  UPPER(CAST(:SZUKAJ AS VARCHAR(1000))) \n");
}

void ustaw_szukanie(db::DataSet &zapytanie, const QString &tekst)
{
    zapytanie.clearParams();
    // "kow" becomes "%kow%", a match anywhere in the field; an empty text gives "%%".
    if (zapytanie.selectSql().contains(QLatin1String(":SZUKAJ")))
        zapytanie.setParam(QStringLiteral("SZUKAJ"), QLatin1Char('%') + tekst + QLatin1Char('%'));
}

QString zapytanie_szukania(const QString &podstawa, const QString &pole, const QString &sortowanie)
{
    QString sql = podstawa;
    if (!pole.isEmpty())
        sql += warunek_szukania(pole);
    return sql + QStringLiteral(" order by ") + sortowanie;
}

QString porzadek_polski(const QString &sortowanie, const QStringList &nazwy)
{
    QStringList czesci;
    for (const QString &czesc : sortowanie.split(QLatin1Char(','))) {
        const QString wyraz = czesc.trimmed();
        const qsizetype spacja = wyraz.indexOf(QLatin1Char(' '));
        const QString pole = spacja < 0 ? wyraz : wyraz.left(spacja);
        // With NAZWISKO in `nazwy`, "NAZWISKO desc,ID" keeps ID as it is and puts the
        // polskie_sortowanie text between NAZWISKO and " desc". Names must match exactly, case
        // included.
        if (!nazwy.contains(pole))
            czesci << wyraz;
        else
            czesci << pole + QLatin1Char(' ') + QLatin1String(polskie_sortowanie) +
                          (spacja < 0 ? QString() : wyraz.mid(spacja));
    }
    return czesci.join(QStringLiteral(", "));
}

void przestaw_liste(db::DataSet &lista, const QString &sql, const QString &tekst)
{
    // The rows shown stay until the list is opened again, and the new ones then take their places.
    lista.setSelectSqlForReopen(sql);
    // Comes after the new SQL is set, because ustaw_szukanie looks for :SZUKAJ in the list's
    // query.
    ustaw_szukanie(lista, tekst);
}

} // namespace kalvora::core
