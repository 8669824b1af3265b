/*
 * Seeds the schema database for the diagnoses tests and reads results back as strings that are
 * easy to compare. SetUp stores a patient and a visit; the routines that take a visit key use that
 * visit when the key is 0. The inserting routines draw a key from a generator first, which lets
 * them return the key of the row they wrote.
 */
#include "visits/diagnoses_fixture.h"

#include "database/support/sql.h"
#include "support/fixtures.h"

namespace kalvora::test
{

void DiagnosesTest::SetUp()
{
    // The patient and the visit go into the database that the base class prepares, so its SetUp
    // has to run first.
    SchemaDatabaseTest::SetUp();
    pacjent = addKowalski();
    wizyta = addVisit(pacjent, QStringLiteral("NOWY"));
}

int DiagnosesTest::addEntry(const QString &kod, const QString &opis, const QVariant &import,
                            const QString &stan)
{
    const int id = scalar(QStringLiteral("SELECT GEN_ID(GEN_ROZPOZNANIE, 1) FROM RDB$DATABASE")).toInt();
    const auto quoted = [](const QString &s) {
        return QLatin1Char('\'') + QString(s).replace("'", "''") + "'";
    };
    // The texts go in together in one arg call, so a "%3" inside a description is not taken for a
    // placeholder. `import` goes in unquoted and has to be valid SQL by itself, such as a number.
    sql(QStringLiteral(
            "INSERT INTO ROZPOZNANIE (ID_ROZPOZNANIE, KOD, OPIS, STAN, IMPORT) VALUES (%1, %2, %3, %4, %5)")
            .arg(id)
            .arg(quoted(kod), quoted(opis), quoted(stan),
                 import.isNull() ? QStringLiteral("NULL") : import.toString()));
    return id;
}

int DiagnosesTest::addDiagnosis(int rozpoznanieId, int wizytaId)
{
    const int id =
        scalar(QStringLiteral("SELECT GEN_ID(GEN_WIZYTA_ROZPOZNANIE, 1) FROM RDB$DATABASE")).toInt();
    // KOD, LP and STAN, which visitCodes reads, are not given here and are left to the database.
    sql(QStringLiteral("INSERT INTO WIZYTA_ROZPOZNANIE (ID_WIZYTA_ROZPOZNANIE, ROZPOZNANIE_ID, WIZYTA_ID) "
                       "VALUES (%1, %2, %3)")
            .arg(id)
            .arg(rozpoznanieId)
            .arg(wizytaId ? wizytaId : wizyta));
    return id;
}

namespace
{

QStringList firstColumn(db::Connection &c, const QString &select)
{
    QStringList values;
    for (const auto &row : testdb::allRows(c, select))
        values << row.at(0).toString();
    return values;
}

} // namespace

QStringList DiagnosesTest::visitCodes(int wizytaId)
{
    auto c = database->connect();
    return firstColumn(*c, QStringLiteral("SELECT KOD FROM WIZYTA_ROZPOZNANIE WHERE STAN = 'OK' AND "
                                          "WIZYTA_ID = %1 ORDER BY LP")
                               .arg(wizytaId ? wizytaId : wizyta));
}

QStringList DiagnosesTest::dictionaryRows()
{
    auto c = database->connect();
    QStringList rows;
    for (const auto &row :
         testdb::allRows(*c, QStringLiteral("SELECT KOD, OPIS, STAN, IMPORT FROM ROZPOZNANIE "
                                            "ORDER BY ID_ROZPOZNANIE"))) {
        QStringList values;
        // A null is written out so that it differs from an empty text: an entry added without
        // `import` ends in "|<null>".
        for (const QVariant &v : row)
            values << (v.isNull() ? QStringLiteral("<null>") : v.toString().trimmed());
        rows << values.join(QLatin1Char('|'));
    }
    return rows;
}

QString DiagnosesTest::icd10File(const QString &name)
{
    return sourceFile(QStringLiteral("visits/icd10/") + name);
}

} // namespace kalvora::test
