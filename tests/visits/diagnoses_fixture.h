// The schema database with a patient and a visit, and small routines for the ICD-10 dictionary and a
// visit's diagnoses, shared by the tests of the diagnoses window, its dialog and the ICD-10 import.
#pragma once

#include "support/schema_database.h"

#include <QStringList>
#include <QVariant>

namespace kalvora::test
{

class DiagnosesTest : public SchemaDatabaseTest
{
protected:
    int pacjent = 0;
    int wizyta = 0;

    void SetUp() override;

    // A dictionary entry; `import` null for one the practice typed. Returns its key.
    int addEntry(const QString &kod, const QString &opis, const QVariant &import = {},
                 const QString &stan = QStringLiteral("OK"));
    // A diagnosis of the visit naming only the entry, as the window writes it. Returns its key.
    int addDiagnosis(int rozpoznanieId, int wizytaId = 0);

    // The visit's live diagnoses as the window lists them, codes in LP order.
    QStringList visitCodes(int wizytaId = 0);
    // Every row of the dictionary as "KOD|OPIS|STAN|IMPORT", in key order.
    QStringList dictionaryRows();

    // A file of tests/visits/icd10.
    static QString icd10File(const QString &name);
};

} // namespace kalvora::test
