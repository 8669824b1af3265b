/*
 * Fills the schema database with rows through plain SQL and switches where prints go. SetUp()
 * leaves a patient and a visit, and addVisitDrug() hangs its rows on that visit, so the base class
 * has to be set up first. The add functions draw a key from a generator before inserting, which
 * lets them return it for later statements. Pool limits and pool numbers both come from number(),
 * so they agree and carry TRecepta's check digit.
 */
#include "prescriptions/prescriptions_fixture.h"

#include "platform/report/printing.h"
#include "prescriptions/recepta.h"

namespace kalvora::test
{

void PrescriptionsTest::SetUp()
{
    SchemaDatabaseTest::SetUp();
    pacjent = addKowalski();
    wizyta = addVisit(pacjent, QStringLiteral("NOWY"));
}

void PrescriptionsTest::TearDown()
{
    // The handler is set through a free function and is not a member of the fixture, so without
    // this it would stay in force for the next test.
    report::setPrintHandler({});
    SchemaDatabaseTest::TearDown();
}

QString PrescriptionsTest::number(qint64 counter, const QString &prefix)
{
    // Four prefix digits, sixteen of counter and the 5 make the 21 characters the check digit is
    // computed from: counter 1 gives 123400000000000000015 and digit 8.
    const QString body =
        prefix + QString::number(counter).rightJustified(16, QLatin1Char('0')) + QLatin1Char('5');
    return body + TRecepta::cyfra_kontrolna(body);
}

int PrescriptionsTest::addDrug(const QString &nazwa, const QString &refundacja, const QString &postac,
                               const QString &dawka, const QString &ilosc_op, const QString &dawkowanie)
{
    const int id = scalar(QStringLiteral("SELECT GEN_ID(GEN_LEKI, 1) FROM RDB$DATABASE")).toInt();
    const auto q = [](const QString &s) {
        return QLatin1Char('\'') + QString(s).replace(QLatin1Char('\''), QStringLiteral("''")) +
               QLatin1Char('\'');
    };
    // The six texts go into one arg() call, which replaces them in a single pass, so "%3" inside a
    // dose is not taken for a placeholder.
    sql(QStringLiteral(
            "INSERT INTO LEKI (ID_LEK, NAZWA, POSTAC, DAWKA, ILOSC_OP, DAWKOWANIE, REFUNDACJA, OSOBA_ID, "
            "STAN, TYP) VALUES (%1, %2, %3, %4, %5, %6, %7, 1, 'OK', 0)")
            .arg(id)
            .arg(q(nazwa), q(postac), q(dawka), q(ilosc_op), q(dawkowanie), q(refundacja)));
    return id;
}

int PrescriptionsTest::addVisitDrug(int lek, int recepta)
{
    const int id = scalar(QStringLiteral("SELECT GEN_ID(GEN_WIZYTA_LEKI, 1) FROM RDB$DATABASE")).toInt();
    // The row is filled by a SELECT from LEKI, so lek must be an existing key; otherwise nothing
    // is inserted, though a key is still returned.
    sql(QStringLiteral(
            "INSERT INTO WIZYTA_LEKI (ID_WIZYTA_LEKI, ID_WIZYTA, ID_LEK, NAZWA, POSTAC, DAWKA, ILOSC_OP, "
            "DAWKOWANIE, REFUNDACJA, RECEPTA_ID, DRUK, OSOBA_ID, STAN, TYP_LEKU) "
            "SELECT %1, %2, ID_LEK, NAZWA, POSTAC, DAWKA, ILOSC_OP, DAWKOWANIE, REFUNDACJA, %3, 0, 1, 'OK', "
            "0 "
            "FROM LEKI WHERE ID_LEK = %4")
            .arg(id)
            .arg(wizyta)
            .arg(recepta == 0 ? QStringLiteral("NULL") : QString::number(recepta))
            .arg(lek));
    return id;
}

int PrescriptionsTest::addPool(const QString &nazwa, qint64 first, int count, bool domyslny, bool zablokowana)
{
    const int id = scalar(QStringLiteral("SELECT GEN_ID(GEN_RECEPTA_PULA, 1) FROM RDB$DATABASE")).toInt();
    QStringList statements{
        QStringLiteral(
            "INSERT INTO RECEPTA_PULA (ID_RECEPTY_PULA, PERSONEL_ID, NAZWA, ZAKRES_OD, ZAKRES_DO, DOMYSLNY, "
            "ZABLOKOWANA, OSOBA_ID, STAN) VALUES (%1, 1, '%2', '%3', '%4', '%5', '%6', 1, 'OK')")
            .arg(id)
            .arg(nazwa, number(first), number(first + count - 1), QLatin1String(domyslny ? "T" : "N"),
                 QLatin1String(zablokowana ? "T" : "N"))};
    // The blocked flag goes to the pool row alone; the numbers are stored with 'N' even in a
    // blocked pool.
    for (int i = 0; i < count; ++i)
        statements << QStringLiteral(
                          "INSERT INTO RECEPTA (ID_RECEPTA, RECEPTY_PULA_ID, NUMER, ZABLOKOWANA, "
                          "WYSTAWIONA, OSOBA_ID, STAN) VALUES (GEN_ID(GEN_RECEPTA, 1), %1, '%2', 'N', "
                          "'N', 1, 'OK')")
                          .arg(id)
                          .arg(number(first + i));
    sql(statements);
    return id;
}

void PrescriptionsTest::setNumbered(bool on)
{
    sql(QStringLiteral("UPDATE KONFIGURACJA_RECEPTY SET WARTOSC = '%1' WHERE OBIEKT = 3")
            .arg(QLatin1String(on ? "T" : "N")));
}

void PrescriptionsTest::setPeselCode(bool on)
{
    sql(QStringLiteral("UPDATE KONFIGURACJA_RECEPTY SET WARTOSC = '%1' WHERE OBIEKT = 0")
            .arg(QLatin1String(on ? "T" : "N")));
}

void PrescriptionsTest::printsToPdf(bool printed)
{
    printedPdf = home.filePath(QStringLiteral("wydruk.pdf"));
    // A file left by an earlier print would otherwise pass for the result of the next one.
    QFile::remove(printedPdf);
    if (printed) {
        report::setPrintHandler(report::printToPdfFile(printedPdf));
    } else {
        report::setPrintHandler(
            [](const report::PreparedReport &, const report::PrintRequest &) { return false; });
    }
}

int PrescriptionsTest::count(const QString &table, const QString &where)
{
    return scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where)).toInt();
}

} // namespace kalvora::test
