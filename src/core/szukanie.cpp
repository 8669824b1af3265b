/*
 * Assembles the select of a searchable list and binds its pattern: przestaw_liste installs the
 * text, and ustaw_szukanie then looks for :SZUKAJ in it to decide whether there is anything to
 * bind.
 */
#include "core/szukanie.h"

#include "platform/db/dataset.h"

namespace kalvora::core
{

QString warunek_szukania(const QString &pole)
{
    return QStringLiteral(" WHERE UPPER(") + pole +
           QStringLiteral(") like  UPPER(CAST(:SZUKAJ AS VARCHAR(1000))) \n");
}

void ustaw_szukanie(db::DataSet &zapytanie, const QString &tekst)
{
    zapytanie.clearParams();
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

void przestaw_liste(db::DataSet &lista, const QString &sql, const QString &tekst)
{
    lista.close();
    lista.setSelectSql(sql);
    // Comes after setSelectSql because ustaw_szukanie inspects the select the list holds now.
    ustaw_szukanie(lista, tekst);
}

} // namespace kalvora::core
