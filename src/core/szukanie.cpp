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

} // namespace kalvora::core
