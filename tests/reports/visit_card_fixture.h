// A schema database with one patient and the practice's name, and what a visit's card shows made in
// a few lines: diagnoses, drugs, documents, insurance checks, descriptions and templates as RTF; and
// the card itself printed to a PDF file, for the tests of the windows whose work it shows.
#pragma once

#include "support/schema_database.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace kalvora::report
{
struct PreparedReport;
}

namespace kalvora::test
{

// The card of the visit loaded on the data module's connection and printed as the visit window prints
// it, the print seam writing the pages to the PDF file at `path`; true when it loaded and printed.
bool printVisitCard(int pacjent, int wizyta, const QString &path);

class VisitCardTest : public SchemaDatabaseTest
{
protected:
    static inline const QString practice = QStringLiteral("Gabinet Lekarski Testowy");
    static inline const QString pesel = QStringLiteral("85031512344");
    int kowalski = 0;

    void SetUp() override;

    // A dictionary entry and its line on the visit, in the order they are added.
    void addDiagnosis(int wizyta, const QString &kod, const QString &opis);
    // A drug of the visit; a prescribed one carries a prescription number (the card's mark).
    void addDrug(int wizyta, const QString &nazwa, bool prescribed = false);
    // A laboratory referral of the visit: "SKIEROWANIE NA BADANIE: <test>; <code>" on the card.
    void addDocument(int wizyta, const QString &test, const QString &kod);
    void addCheck(int wizyta, int pacjent, const QString &info, const QString &data, const QString &operacja);
    // Stores the bytes as the visit's description (null for an empty array).
    void setDescription(int wizyta, const QByteArray &rtf);
    QByteArray storedDescription(int wizyta);
    int addTemplate(const QString &nazwa, const QByteArray &rtf);
    // Rows of a table for one visit.
    int countRows(const QString &table, const QString &visitColumn, int wizyta);

    // A document of the given paragraphs, as the editor stores it.
    static QByteArray rtfOf(const QStringList &paragraphs);
    static QString plainTextOf(const QByteArray &rtf);
    // The text of every item of a prepared page, in the order laid out.
    static QString pageText(const report::PreparedReport &report, int page);
};

} // namespace kalvora::test
