/*
 * Gives each test a patient with one visit, a practice name and three diagnoses, and diverts
 * printing so that requests can be counted and pages read from a PDF. SetUp fills wizyta, which
 * addReferral then writes into its rows. The print handler captures the fixture, so TearDown has
 * to put the earlier handler back before the fixture is destroyed.
 */
#include "referrals_fixture.h"

#include "platform/widgets/lookup_combo.h"

#include <QTest>

namespace kalvora::test
{

void ReferralsTest::SetUp()
{
    SchemaDatabaseTest::SetUp();
    // A fatal assertion in the base set-up leaves just that function, so the failure is looked up
    // here before rows are written.
    if (HasFatalFailure())
        return;
    pacjent = addPatient(QStringLiteral("ŻÓŁKIEWSKA"), QStringLiteral("MAŁGORZATA"),
                         QStringLiteral("85031512344"), QDate(1985, 3, 15));
    wizyta = addVisit(pacjent, QStringLiteral("NOWY"));
    sql({QStringLiteral("UPDATE KALVORA_NAZWA SET NAZWA = 'Gabinet Lekarski Źródło', LINIA1 = 'Rzeszów'"),
         QStringLiteral("INSERT INTO ROZPOZNANIE (ID_ROZPOZNANIE, KOD, OPIS) VALUES (9001, 'J06', "
                        "'Ostre zakażenie górnych dróg oddechowych')"),
         QStringLiteral("INSERT INTO ROZPOZNANIE (ID_ROZPOZNANIE, KOD, OPIS) VALUES (9002, 'I10', "
                        "'Samoistne nadciśnienie tętnicze')"),
         QStringLiteral("INSERT INTO ROZPOZNANIE (ID_ROZPOZNANIE, KOD, OPIS) VALUES (9003, 'A09', "
                        "'Biegunka i zapalenie żołądkowo-jelitowe')")});
    printedPdf = file(QStringLiteral("wydruk.pdf"));
    previousPrint =
        report::setPrintHandler([this](const report::PreparedReport &pages, const report::PrintRequest &r) {
            // Counted and stored before the refusal below, so a cancelled print also raises prints
            // and leaves its request in lastPrint.
            ++prints;
            lastPrint = r;
            if (!printsGoAhead)
                return false;
            return report::printToPdfFile(printedPdf)(pages, r);
        });
}

void ReferralsTest::TearDown()
{
    report::setPrintHandler(previousPrint);
    SchemaDatabaseTest::TearDown();
}

int ReferralsTest::addReferral(int kind, const QList<std::pair<QString, QString>> &kolumny)
{
    // The generator is advanced first, so the id is known before the insert and can be returned.
    const int id =
        scalar(QStringLiteral("SELECT GEN_ID(GEN_WIZYTA_SKIEROWANIE, 1) FROM RDB$DATABASE")).toInt();
    QString names = QStringLiteral("ID_WIZYTA_SKIEROWANIE, ID_WIZYTA, SL_SKIEROWANIE_ID, SKIEROWANIE_ID");
    QString values = QStringLiteral("%1, %2, %3, 1").arg(id).arg(wizyta).arg(kind);
    for (const auto &[name, value] : kolumny) {
        names += QStringLiteral(", ") + name;
        values += QStringLiteral(", ") + value;
    }
    // The two-argument arg() fills both places in one pass, so a %1 or %2 inside a value stays as
    // it is.
    sql(QStringLiteral("INSERT INTO WIZYTA_SKIEROWANIE (%1) VALUES (%2)").arg(names, values));
    return id;
}

QVariant ReferralsTest::column(int referral, const QString &name)
{
    return scalar(QStringLiteral("SELECT %1 FROM WIZYTA_SKIEROWANIE WHERE ID_WIZYTA_SKIEROWANIE = %2")
                      .arg(name)
                      .arg(referral));
}

int ReferralsTest::referralCount(const QString &where)
{
    return scalar(QStringLiteral("SELECT COUNT(*) FROM WIZYTA_SKIEROWANIE WHERE ") + where).toInt();
}

void ReferralsTest::choose(widgets::LookupCombo *combo, const QVariant &key)
{
    int index = -1;
    // Keys are compared as text, so their types may differ; of duplicate keys the last entry wins.
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemData(i).toString() == key.toString())
            index = i;
    ASSERT_GE(index, 0) << "no entry " << key.toString().toStdString();
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Home);
    if (index == 0 && combo->currentIndex() == 0) {
        // Home on the first entry changes nothing: step away and back so the choice is made.
        QTest::keyClick(combo, Qt::Key_Down);
        QTest::keyClick(combo, Qt::Key_Up);
    }
    for (int i = combo->currentIndex(); i < index; ++i)
        QTest::keyClick(combo, Qt::Key_Down);
    ASSERT_EQ(combo->currentIndex(), index);
}

} // namespace kalvora::test
