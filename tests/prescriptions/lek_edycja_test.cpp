// The drug dictionary editor on a real database, driven by keys: a new entry with its defaults, an
// edited entry showing its reimbursement, the field limits, and the refusals that keep what was typed.
#include "prescriptions/lek_edycja.h"
#include "prescriptions/prescriptions_fixture.h"
#include "support/gui.h"

#include "platform/widgets/bound_edits.h"

#include <QComboBox>
#include <QLabel>
#include <QTest>

using kalvora::prescriptions::TF_lek_edycja;

namespace kalvora::test
{
namespace
{

// Drives the drug editor with key presses and compares its fields, its result and the stored LEKI
// row. A test opens the window with otworz, where 0 stands for a new entry and any other number
// for the drug to edit. F9 saves and F10 cancels; boxes collects the messages shown and supplies
// the answers queued for them. After a refused save the same window is used further, so later
// checks in a test depend on the earlier steps.
class LekEdycjaTest : public PrescriptionsTest
{
protected:
    // Focus is set first so that the keys go to a field that is being edited, as they would for a
    // user.
    static void type(QWidget *pole, const QString &tekst)
    {
        pole->setFocus();
        typeText(pole, tekst);
    }

    // Gives the row as one text in the order name, form, dose, reimbursement, package, dosage,
    // OSOBA_ID and STAN. The COALESCE calls keep an empty optional column from making the whole
    // text NULL.
    QString row(int id)
    {
        return scalar(QStringLiteral(
                          "SELECT NAZWA || '|' || COALESCE(POSTAC, '') || '|' || COALESCE(DAWKA, '') || '|' "
                          "|| REFUNDACJA || '|' || COALESCE(ILOSC_OP, '') || '|' || COALESCE(DAWKOWANIE, '') "
                          "|| '|' || OSOBA_ID || '|' || STAN FROM LEKI WHERE ID_LEK = %1")
                          .arg(id))
            .toString();
    }
};

TEST_F(LekEdycjaTest, ANewEntryIsSavedWithItsDefaultsAndLeavesItsKey)
{
    // A window that has loaded nothing carries the general title; loading replaces it.
    EXPECT_EQ(TF_lek_edycja().windowTitle(), QStringLiteral("Definicja leku"));
    auto okno = otworz<TF_lek_edycja>(0);
    EXPECT_EQ(okno->L_naglowek->text(), QStringLiteral("Dodanie leku"));
    EXPECT_EQ(okno->windowTitle(), QStringLiteral("Dodanie leku"));
    EXPECT_EQ(okno->CB_refundacja->currentText(), QStringLiteral("100%"));
    EXPECT_EQ(okno->CB_refundacja->count(), 5);
    type(okno->E_nazwa, QStringLiteral("Apap"));
    type(okno->E_postac, QStringLiteral("tabl."));
    type(okno->E_opakowanie, QStringLiteral("20 szt."));
    QTest::keyClick(okno.get(), Qt::Key_F9);
    EXPECT_EQ(okno->result(), QDialog::Accepted);
    ASSERT_GT(okno->NOWY_ID, 0);
    EXPECT_EQ(okno->NAZWA, QStringLiteral("Apap"));
    // The dose and dosage were left blank and show as nothing between the bars, while 100% comes
    // from the untouched combo box.
    EXPECT_EQ(row(okno->NOWY_ID), QStringLiteral("Apap|tabl.||100%|20 szt.||1|OK"));
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(LekEdycjaTest, AnEditedEntryShowsItsReimbursementAndSavesTheChange)
{
    const int id = addDrug(QStringLiteral("Polopiryna"), QStringLiteral("30%"));
    // An old date is planted so that the comparison with now() below passes only if the save
    // writes a new one.
    sql(QStringLiteral("UPDATE LEKI SET DATA_MODYFIKACJI = '2020-01-01 00:00' WHERE ID_LEK = %1").arg(id));
    auto okno = otworz<TF_lek_edycja>(id);
    EXPECT_EQ(okno->L_naglowek->text(), QStringLiteral("Edycja leku"));
    EXPECT_EQ(okno->CB_refundacja->currentText(), QStringLiteral("30%"));
    okno->CB_refundacja->setFocus();
    QTest::keyClick(okno->CB_refundacja, Qt::Key_Down); // 30% -> R
    QTest::keyClick(okno.get(), Qt::Key_F9);
    EXPECT_EQ(okno->result(), QDialog::Accepted);
    // For an edited entry NOWY_ID is the id it was opened with, not a new key.
    EXPECT_EQ(okno->NOWY_ID, id);
    EXPECT_EQ(row(id), QStringLiteral("Polopiryna|tabl.|500 mg|R|20 szt.|3 x 1|1|OK"));
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT DATA_MODYFIKACJI FROM LEKI WHERE ID_LEK = %1").arg(id)).toDateTime(),
        now());
}

// A stored value missing from the list must not be replaced silently by one of the five: the box
// stays without a selection and F9 is refused.
TEST_F(LekEdycjaTest, AStoredReimbursementOutsideTheFiveShowsNoneAndIsAskedFor)
{
    const int id = addDrug(QStringLiteral("Stary lek"), QStringLiteral("ryczałt"));
    auto okno = otworz<TF_lek_edycja>(id);
    EXPECT_EQ(okno->CB_refundacja->currentIndex(), -1);
    QTest::keyClick(okno.get(), Qt::Key_F9);
    EXPECT_TRUE(okno->isVisible());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, QStringLiteral("Komunikat"));
    // The refused save leaves the old text "ryczałt" in the database.
    EXPECT_EQ(row(id), QStringLiteral("Stary lek|tabl.|500 mg|ryczałt|20 szt.|3 x 1|1|OK"));
}

// The refusal must keep the window usable: the same window saves once the name is filled in.
TEST_F(LekEdycjaTest, AnEmptyNameIsRefusedAndWhatWasTypedStays)
{
    auto okno = otworz<TF_lek_edycja>(0);
    type(okno->E_postac, QStringLiteral("syrop"));
    type(okno->E_dawkowanie, QStringLiteral("2 x dziennie"));
    QTest::keyClick(okno.get(), Qt::Key_F9);
    EXPECT_TRUE(okno->isVisible());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("Proszę podać nazwę leku."));
    // The focus goes to the missing field, so the user can type the name straight away.
    EXPECT_TRUE(okno->E_nazwa->hasFocus());
    EXPECT_EQ(okno->E_postac->text(), QStringLiteral("syrop"));
    EXPECT_EQ(count(QStringLiteral("LEKI")), 0);

    type(okno->E_nazwa, QStringLiteral("Syrop z babki"));
    QTest::keyClick(okno.get(), Qt::Key_F9);
    EXPECT_EQ(okno->result(), QDialog::Accepted);
    // The form and dosage typed before the refusal are saved together with the name typed after
    // it.
    EXPECT_EQ(row(okno->NOWY_ID), QStringLiteral("Syrop z babki|syrop||100%||2 x dziennie|1|OK"));
}

TEST_F(LekEdycjaTest, TextFieldsTakeFortyCharactersAndCancelWritesNothing)
{
    auto okno = otworz<TF_lek_edycja>(0);
    // Of 45 typed characters the field keeps 40.
    type(okno->E_nazwa, QString(45, QLatin1Char('x')));
    EXPECT_EQ(okno->E_nazwa->text().size(), 40);
    QTest::keyClick(okno.get(), Qt::Key_F10);
    EXPECT_EQ(okno->result(), QDialog::Rejected);
    EXPECT_EQ(count(QStringLiteral("LEKI")), 0);
}

// Three windows are opened one after another on the same drug: an untouched one, a changed one
// that is dropped, and one that saves after another desk has written to the row.
TEST_F(LekEdycjaTest, EscapeAsksBeforeAChangedEntryIsDroppedAndAStaleSaveShowsTheOtherDesksChange)
{
    const int id = addDrug(QStringLiteral("Paracetamol"));
    {
        auto okno = otworz<TF_lek_edycja>(id);
        // Escape is sent to the field with the focus, not to the window, so it has to travel up to
        // the dialog.
        QTest::keyClick(okno->E_nazwa, Qt::Key_Escape);
        EXPECT_FALSE(okno->isVisible()) << "an untouched entry closes at once";
        EXPECT_TRUE(boxes.shown.empty());
    }
    {
        auto okno = otworz<TF_lek_edycja>(id);
        // Index 1 is 50%, while the stored value is 100%, so the entry now counts as changed.
        okno->CB_refundacja->setCurrentIndex(1);
        QTest::keyClick(okno->E_nazwa, Qt::Key_Escape);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].caption, QStringLiteral("Pytanie..."));
        EXPECT_TRUE(okno->isVisible()) << "no answer goes back to the entry";
        EXPECT_EQ(okno->CB_refundacja->currentText(), QStringLiteral("50%"));
        // The answer is queued before close(), because the question is asked during that call.
        boxes.answer(QMessageBox::Discard);
        okno->close();
        EXPECT_FALSE(okno->isVisible());
    }
    // Neither leaving the window nor discarding the change wrote anything.
    EXPECT_EQ(row(id), QStringLiteral("Paracetamol|tabl.|500 mg|100%|20 szt.|3 x 1|1|OK"));

    // Another desk changes the dose and the reimbursement while this one changes the name.
    boxes.shown.clear();
    auto okno = otworz<TF_lek_edycja>(id);
    // With the old name selected, the typed text replaces it instead of being added to it.
    okno->E_nazwa->selectAll();
    type(okno->E_nazwa, QStringLiteral("Paracetamol Forte"));
    // The row changes after the window has read it, so what the window holds is out of date when
    // F9 comes.
    sql(QStringLiteral("UPDATE LEKI SET DAWKA = '1 g', REFUNDACJA = 'R' WHERE ID_LEK = %1").arg(id));
    QTest::keyClick(okno->E_nazwa, Qt::Key_F9);
    ASSERT_EQ(boxes.shown.size(), 1u);
    const QString &tekst = boxes.shown[0].text;
    EXPECT_TRUE(tekst.contains(QStringLiteral("Dawka: 1 g"))) << tekst.toStdString();
    EXPECT_TRUE(tekst.contains(QStringLiteral("Refundacja: R"))) << tekst.toStdString();
    // The message names what the other desk changed. The name was changed only here, so it is not
    // listed.
    EXPECT_FALSE(tekst.contains(QStringLiteral("Nazwa"))) << tekst.toStdString();
    EXPECT_TRUE(okno->isVisible());
    // Fields not edited here take the other desk's values, while the typed name below stays.
    EXPECT_EQ(okno->E_dawka->text(), QStringLiteral("1 g"));
    EXPECT_EQ(okno->CB_refundacja->currentText(), QStringLiteral("R"));
    EXPECT_EQ(okno->E_nazwa->text(), QStringLiteral("Paracetamol Forte"));
    // The first F9 writes nothing: the row holds only the other desk's change.
    EXPECT_EQ(row(id), QStringLiteral("Paracetamol|tabl.|1 g|R|20 szt.|3 x 1|1|OK"));
    // The window now knows the current row, so a second F9 saves the new name together with the
    // dose and reimbursement of the other desk.
    QTest::keyClick(okno->E_nazwa, Qt::Key_F9);
    EXPECT_EQ(okno->result(), QDialog::Accepted);
    EXPECT_EQ(row(id), QStringLiteral("Paracetamol Forte|tabl.|1 g|R|20 szt.|3 x 1|1|OK"));
}

} // namespace
} // namespace kalvora::test
