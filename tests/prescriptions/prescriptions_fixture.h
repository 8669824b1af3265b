// The schema database with what the drug and prescription windows work on: a patient with a visit,
// dictionary drugs, pools of valid numbers, the practice's and the doctor's numbers, and prints that
// land in a PDF file instead of on a printer.
#pragma once

#include "support/schema_database.h"

#include <QString>

namespace kalvora::test
{

class PrescriptionsTest : public SchemaDatabaseTest
{
protected:
    int pacjent = 0;
    int wizyta = 0;
    // Where prints go; empty until printsToPdf().
    QString printedPdf;

    void SetUp() override;
    void TearDown() override;

    // A valid 22-digit number: prefix 1234, the counter, fixed digit 5 and the check digit.
    static QString number(qint64 counter, const QString &prefix = QStringLiteral("1234"));

    // A dictionary drug; returns its key.
    int addDrug(const QString &nazwa, const QString &refundacja = QStringLiteral("100%"),
                const QString &postac = QStringLiteral("tabl."),
                const QString &dawka = QStringLiteral("500 mg"),
                const QString &ilosc_op = QStringLiteral("20 szt."),
                const QString &dawkowanie = QStringLiteral("3 x 1"));
    // A drug of the visit copied from the dictionary entry, at the end of the list; returns its key.
    int addVisitDrug(int lek, int recepta = 0);
    // A pool with numbers for counters first..first+count-1; returns its key.
    int addPool(const QString &nazwa, qint64 first, int count, bool domyslny = true,
                bool zablokowana = false);
    // KONFIGURACJA_RECEPTY: numbered prescriptions (3) and the PESEL code (0).
    void setNumbered(bool on);
    void setPeselCode(bool on);
    // Every print from now on goes to this file without a dialog (answering printed or not).
    void printsToPdf(bool printed = true);

    int count(const QString &table, const QString &where = QStringLiteral("1 = 1"));
};

} // namespace kalvora::test
