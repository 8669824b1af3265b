// Data for the interrupted upgrades; see upgrade_data.h.
#include "app/upgrade_data.h"

#include "database/support/sql.h"

#include <QStringList>

namespace kalvora::test
{

// The statements set their keys themselves instead of drawing them, so the same count gives the
// same keys each time, and the tables must not hold these keys yet.
void fillVersion131(db::Connection &connection, int patients)
{
    testdb::exec(connection,
                 QStringLiteral("INSERT INTO LEKI (ID_LEK, NAZWA, POSTAC, DAWKA, REFUNDACJA, STAN) "
                                "VALUES (1, 'Własny', 'syrop', '5 ml', '100%', 'OK')"));
    testdb::exec(connection,
                 QStringLiteral("INSERT INTO LEKI (ID_LEK, NAZWA, POSTAC, DAWKA, REFUNDACJA, STAN) "
                                "VALUES (2, 'Drugi', 'tabletki', '10 mg', '30%', 'OK')"));
    // One block fills three tables in a single call: patient i gets visit i and visit drug row i.
    // For i = 3 the PESEL is 00000000003, PLEC is 1, the visit is NOWY because 3 divides by 3, and
    // the drug is 1 + 1 = 2. With zero patients the loop does not run and only the two drugs
    // remain.
    testdb::exec(connection,
                 QStringLiteral("EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN WHILE (i <= %1) DO BEGIN "
                                "INSERT INTO PACJENT (ID_PACJENT, NAZWISKO, IMIE, PESEL, PLEC, MIASTO, "
                                "UPRAWNIENIA_ID, KASA_CHORYCH, GRUPA_KRWI_ID, UBEZPIECZENIE_ID, STAN) VALUES "
                                "(:i, 'żółkiewska' || :i, 'łucja', LPAD(:i, 11, '0'), MOD(:i, 2), 'łódź', 1, "
                                "9, 1, 1, 'OK'); "
                                "INSERT INTO WIZYTA (ID_WIZYTA, PACJENT_ID, PERSONEL_ID, MIEJSCE_BADANIA_ID, "
                                "NR_WIZYTY, STAN) VALUES (:i, :i, 1, 1, :i, IIF(MOD(:i, 3) = 0, 'NOWY', "
                                "'OK')); "
                                "INSERT INTO WIZYTA_LEKI (ID_WIZYTA_LEKI, ID_WIZYTA, ID_LEK, LP, NAZWA, "
                                "ILOSC_OP, DAWKOWANIE, REFUNDACJA) VALUES (:i, :i, 1 + MOD(:i, 2), 1, "
                                "'Własny', '1 op.', '2 x dziennie', '100%'); "
                                "i = i + 1; END END")
                     .arg(patients));
}

QString rowsDigest(db::Connection &connection)
{
    QStringList out;
    // The tables come from the catalogue, so one that a step creates is compared too. The order by
    // name keeps two digests aligned line by line.
    const auto tables = testdb::allRows(
        connection, QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE "
                                   "COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL "
                                   "AND RDB$RELATION_NAME <> 'WERSJA' ORDER BY 1"));
    for (const auto &table : tables) {
        const QString name = table[0].toString();
        const auto columns = testdb::allRows(
            connection, QStringLiteral("SELECT TRIM(r.RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS r "
                                       "JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = r.RDB$FIELD_SOURCE "
                                       "WHERE r.RDB$RELATION_NAME = '%1' AND f.RDB$FIELD_TYPE NOT IN "
                                       "(12, 13, 35, 261) AND r.RDB$FIELD_NAME NOT IN ('ID_LEK_RPM', "
                                       "'ID_KASA_CHORYCH', 'ID_PACJENT_UPRAWNIENIA') "
                                       "ORDER BY r.RDB$FIELD_POSITION")
                            .arg(name));
        QStringList names;
        for (const auto &c : columns)
            names << c[0].toString();
        // The heading is written even for an empty table, so a missing table or column shows up
        // without any rows.
        out << QStringLiteral("== %1 (%2)").arg(name, names.join(QLatin1Char(',')));
        // With each column filtered out, the SELECT below would have an empty list and fail.
        if (names.isEmpty())
            continue;
        // Sorting by the position of each selected column, "1,2,3" for three of them, makes the
        // order independent of how the rows are stored. Rows that still tie are equal as text.
        QStringList order;
        for (qsizetype i = 1; i <= names.size(); ++i)
            order << QString::number(i);
        for (const auto &row : testdb::allRows(
                 connection, QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                                 .arg(names.join(QLatin1Char(',')), name, order.join(QLatin1Char(','))))) {
            QStringList cells;
            // A marker for null keeps it apart from an empty string, which would otherwise give
            // the same cell.
            for (const QVariant &v : row)
                cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
            out << cells.join(QLatin1Char('|'));
        }
    }
    return out.join(QLatin1Char('\n'));
}

} // namespace kalvora::test
