// A visit of a patient on a fresh database with a few ICD-10 entries and the practice's place, and
// the helpers the referral tests share: referral rows, choosing in a lookup, printing to a PDF file.
#pragma once

#include "platform/report/printing.h"
#include "support/gui.h"
#include "support/schema_database.h"

#include <QString>
#include <QVariant>
#include <memory>

namespace kalvora::widgets
{
class LookupCombo;
}

namespace kalvora::test
{

class ReferralsTest : public SchemaDatabaseTest
{
protected:
    int pacjent = 0;
    int wizyta = 0;

    void SetUp() override;
    void TearDown() override;

    // A referral of the visit written straight into the table; `kolumny` gives column = SQL value text.
    int addReferral(int kind, const QList<std::pair<QString, QString>> &kolumny);
    QVariant column(int referral, const QString &name);
    int referralCount(const QString &where = QStringLiteral("1=1"));

    // Chooses, as the keyboard does, the entry of the lookup whose key is `key`.
    static void choose(widgets::LookupCombo *combo, const QVariant &key);

    // Prints go to this PDF file instead of a printer; `printsGoAhead` false answers as a cancelled
    // print dialog. The last request is kept.
    QString printedPdf;
    report::PrintRequest lastPrint;
    int prints = 0;
    bool printsGoAhead = true;

private:
    report::PrintHandler previousPrint;
};

} // namespace kalvora::test
