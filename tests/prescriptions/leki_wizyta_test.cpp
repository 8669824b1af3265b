// The drugs of a visit on a real database, driven by keys: the dictionary's type-ahead filter and
// sort, adding, ordering and removing drugs, the printout's refusals, the pool's state, and what
// each end of a printout does to the drugs and to the number drawn.
#include "prescriptions/leki_wizyta.h"
#include "prescriptions/prescriptions_fixture.h"
#include "support/gui.h"
#include "support/pdf_reader.h"
#include "support/print_dialog.h"

#include "core/ustawienia.h"
#include "platform/text/ini.h"
#include "platform/widgets/data_grid.h"
#include "platform/widgets/function_key_actions.h"

#include <QAction>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using kalvora::prescriptions::TF_leki_wizyta;

namespace kalvora::test
{
namespace
{

// Drives the visit's drugs window with keys and clicks, and checks the grids, the messages, the
// printed PDF and the database rows. A test prepares drugs, visit rows and number pools first and
// then calls open(), since the window reads them while loading. S_03 with p_sl_leki is the
// dictionary, S_02 with p_leki_wizyta the drugs of the visit. Rows ticked in S_02 are what F10
// prints as a prescription and F11 as a dosage sheet. Answers to questions have to be queued in
// boxes before the key that leads to them.
class LekiWizytaTest : public PrescriptionsTest
{
protected:
    std::unique_ptr<TF_leki_wizyta> open()
    {
        // Loaded, then shown at the size its layout gives instead of maximised as the program shows it.
        auto okno = std::make_unique<TF_leki_wizyta>();
        // The data is loaded before the window is shown, in the order the test desk program relies
        // on too. A failed load is reported, but the test goes on.
        EXPECT_TRUE(okno->zaladuj_dane(wizyta));
        okno->setWindowState(Qt::WindowNoState);
        showActive(okno.get());
        return okno;
    }

    // Ticks the "Druk" box of a visit row with the space bar.
    static void tick(TF_leki_wizyta &okno, int row)
    {
        // The key goes to the current cell of the focused grid, so both are set first. The closing
        // assertion ends only this helper, not the test that called it.
        okno.S_02->setFocus();
        okno.S_02->setCurrentIndex(okno.S_02->gridModel()->index(row, TF_leki_wizyta::kDruk));
        QTest::keyClick(okno.S_02, Qt::Key_Space);
        ASSERT_TRUE(okno.S_02->gridModel()->isChecked(row, TF_leki_wizyta::kDruk));
    }

    // Names in the order of the visit's list. For a visit without drugs the query may be closed,
    // and the list is then empty.
    static QStringList visitNames(TF_leki_wizyta &okno)
    {
        QStringList names;
        if (!okno.p_leki_wizyta.isOpen())
            return names;
        // Fetching everything first lets the loop cover the whole visit.
        okno.p_leki_wizyta.fetchAll();
        for (int r = 0; r < okno.p_leki_wizyta.rowCount(); ++r)
            names << okno.p_leki_wizyta.value(r, okno.p_leki_wizyta.fieldIndex(QStringLiteral("NAZWA")))
                         .toString();
        return names;
    }

    // The number of dictionary rows left by the current filter, with the remaining rows fetched
    // before counting.
    static int dictionaryRows(TF_leki_wizyta &okno)
    {
        okno.p_sl_leki.fetchAll();
        return okno.p_sl_leki.rowCount();
    }

    // Joins the messages shown, so that a failed check tells which box was unexpected.
    static QString shownTexts(const std::vector<core::MessageRequest> &shown)
    {
        QStringList t;
        for (const auto &m : shown)
            t << m.text;
        return t.join(QStringLiteral(" | "));
    }

    // Gives "RECEPTA_ID/DRUK" for one visit row, with '-' for no prescription: "-/0" is an
    // unprinted, unmarked drug and "9/0" one printed on prescription 9.
    QString printedState(int lek)
    {
        return scalar(
                   QStringLiteral("SELECT COALESCE(CAST(RECEPTA_ID AS VARCHAR(10)), '-') || '/' || DRUK FROM "
                                  "WIZYTA_LEKI WHERE ID_WIZYTA_LEKI = %1")
                       .arg(lek))
            .toString();
    }

    // Two letters for one number, WYSTAWIONA and then ZABLOKOWANA: "TN" is issued, "TT" is issued
    // and spoiled, "NN" is free.
    QString numberState(const QString &numer)
    {
        return scalar(QStringLiteral("SELECT WYSTAWIONA || ZABLOKOWANA FROM RECEPTA WHERE NUMER = '%1'")
                          .arg(numer))
            .toString();
    }
};

// The typed letters gather in Panel3 and narrow the dictionary at once.
TEST_F(LekiWizytaTest, TypingFiltersTheDictionaryByTheStartOfTheNameAndBackspaceShowsItAll)
{
    for (const char *n : {"Aspiryna", "ASPIRYNA C", "aspargin", "Apap", "Polopiryna"})
        addDrug(QString::fromUtf8(n));
    auto okno = open();
    EXPECT_EQ(dictionaryRows(*okno), 5);
    typeText(okno->S_03, QStringLiteral("asp"));
    EXPECT_EQ(okno->Panel3->text(), QStringLiteral("asp"));
    // Aspiryna, ASPIRYNA C and aspargin match whatever their case; Apap and Polopiryna do not.
    EXPECT_EQ(dictionaryRows(*okno), 3);
    // One Backspace clears all three letters, not just the last.
    QTest::keyClick(okno->S_03, Qt::Key_Backspace);
    EXPECT_EQ(okno->Panel3->text(), QString());
    EXPECT_EQ(dictionaryRows(*okno), 5);

    // A quote is only a character of the name.
    typeText(okno->S_03, QStringLiteral("a'%"));
    EXPECT_EQ(dictionaryRows(*okno), 0);
    // If the quote had ended the text inside the query, an error message would have been shown
    // here.
    EXPECT_TRUE(boxes.shown.empty()) << shownTexts(boxes.shown).toStdString();
}

TEST_F(LekiWizytaTest, AHeaderClickSortsTheDictionaryAndShowsTheSortInTheTitle)
{
    addDrug(QStringLiteral("Apap"), QStringLiteral("100%"));
    addDrug(QStringLiteral("Zyrtec"), QStringLiteral("30%"));
    auto okno = open();
    EXPECT_EQ(okno->p_sl_leki.field(QStringLiteral("NAZWA")).toString(), QStringLiteral("Apap"));
    // The list starts sorted by name upwards, so the first click on the name column turns it round
    // and Zyrtec comes first.
    emit okno->S_03->headerClicked(0);
    EXPECT_EQ(okno->windowTitle(), QStringLiteral("NAZWA desc"));
    EXPECT_EQ(okno->p_sl_leki.field(QStringLiteral("NAZWA")).toString(), QStringLiteral("Zyrtec"));
    // A newly chosen column starts upwards. The values compare as text, so "100%" comes before
    // "30%" and Apap is first again.
    emit okno->S_03->headerClicked(3);
    EXPECT_EQ(okno->windowTitle(), QStringLiteral("REFUNDACJA"));
    EXPECT_EQ(okno->p_sl_leki.field(QStringLiteral("NAZWA")).toString(), QStringLiteral("Apap"));
}

// Covers the change from a visit with no drugs, whose query is not even open, to one with its
// first row.
TEST_F(LekiWizytaTest, EnterAddsTheDictionaryDrugToAVisitThatHadNone)
{
    addDrug(QStringLiteral("Apap"));
    const int ibuprom = addDrug(QStringLiteral("Ibuprom"), QStringLiteral("50%"));
    auto okno = open();
    EXPECT_FALSE(okno->p_leki_wizyta.isOpen());
    typeText(okno->S_03, QStringLiteral("ibu"));
    QTest::keyClick(okno->S_03, Qt::Key_Return);
    EXPECT_EQ(visitNames(*okno), QStringList{QStringLiteral("Ibuprom")});
    // Adding a drug also drops the filter, so both dictionary drugs are back in the list.
    EXPECT_EQ(okno->Panel3->text(), QString());
    EXPECT_EQ(dictionaryRows(*okno), 2);
    // The reimbursement comes from the dictionary, the drug gets position 1, and its quantity
    // stays NULL, shown as '-'.
    EXPECT_EQ(
        scalar(QStringLiteral(
                   "SELECT ID_LEK || '|' || REFUNDACJA || '|' || LP || '|' || DRUK || '|' || TYP_LEKU "
                   "|| '|' || COALESCE(ILOSC, '-') || '|' || STAN FROM WIZYTA_LEKI WHERE ID_WIZYTA = %1")
                   .arg(wizyta))
            .toString(),
        QStringLiteral("%1|50%|1|0|0|-|OK").arg(ibuprom));

    // The same drug again, with F5: it comes second.
    typeText(okno->S_03, QStringLiteral("ibu"));
    // The filter has to be typed again because the first addition cleared it; F5 does the same as
    // Enter.
    QTest::keyClick(okno.get(), Qt::Key_F5);
    EXPECT_EQ(visitNames(*okno), (QStringList{QStringLiteral("Ibuprom"), QStringLiteral("Ibuprom")}));
}

// Moving must work where the positions are not consecutive, so the list is prepared with the
// positions 1, 2 and 4.
TEST_F(LekiWizytaTest, UpAndDownSwapNeighboursAndStopAtTheEnds)
{
    const int a = addVisitDrug(addDrug(QStringLiteral("A")));
    addVisitDrug(addDrug(QStringLiteral("B")));
    const int c = addVisitDrug(addDrug(QStringLiteral("C")));
    // Removing C before D is added leaves room for the gap that the next update makes certain.
    sql(QStringLiteral("DELETE FROM WIZYTA_LEKI WHERE ID_WIZYTA_LEKI = %1").arg(c));
    const int d = addVisitDrug(addDrug(QStringLiteral("D")));
    sql(QStringLiteral("UPDATE WIZYTA_LEKI SET LP = 4 WHERE ID_WIZYTA_LEKI = %1")
            .arg(d)); // a gap where C was
    auto okno = open();
    // Presses the real button found by its object name, so the connection from button to action is
    // tested as well.
    const auto klik = [&](const char *name) {
        QTest::mouseClick(okno->findChild<QWidget *>(QString::fromLatin1(name)), Qt::LeftButton);
    };
    ASSERT_TRUE(okno->p_leki_wizyta.locate(QStringLiteral("ID_WIZYTA_LEKI"), a));
    // A is already first, so moving it up changes nothing.
    klik("B_gora");
    EXPECT_EQ(visitNames(*okno), (QStringList{"A", "B", "D"}));
    klik("B_dol");
    EXPECT_EQ(visitNames(*okno), (QStringList{"B", "A", "D"}));
    // The cursor follows the moved drug; otherwise the next click would move its neighbour.
    EXPECT_EQ(okno->p_leki_wizyta.field(QStringLiteral("ID_WIZYTA_LEKI")).toInt(), a);
    // A at position 2 changes places with D at 4, across the gap.
    klik("B_dol");
    EXPECT_EQ(visitNames(*okno), (QStringList{"B", "D", "A"}));
    klik("B_dol");
    EXPECT_EQ(visitNames(*okno), (QStringList{"B", "D", "A"}));
    // Only the positions are exchanged between neighbours, so the set 1, 2, 4 stays the same after
    // all the moves.
    EXPECT_EQ(scalar(QStringLiteral(
                         "SELECT LIST(LP) FROM (SELECT LP FROM WIZYTA_LEKI WHERE ID_WIZYTA = %1 ORDER BY LP)")
                         .arg(wizyta))
                  .toString(),
              QStringLiteral("1,2,4"));
}

// A visit row with a RECEPTA_ID counts as printed; the 77 passed to addVisitDrug gives it one.
TEST_F(LekiWizytaTest, APrintedDrugCannotBeRemovedNorChangedAnUnprintedOneGoesAtOnce)
{
    const int lek = addDrug(QStringLiteral("Apap"));
    const int wydrukowany = addVisitDrug(lek, 77);
    const int zwykly = addVisitDrug(lek);
    auto okno = open();
    ASSERT_TRUE(okno->p_leki_wizyta.locate(QStringLiteral("ID_WIZYTA_LEKI"), wydrukowany));
    // F6 on the printed drug does nothing and shows no message, as the last check of the test
    // confirms.
    QTest::keyClick(okno.get(), Qt::Key_F6);
    EXPECT_EQ(count(QStringLiteral("WIZYTA_LEKI")), 2);
    EXPECT_FALSE(okno->S_02->gridModel()->flags(okno->S_02->gridModel()->index(0, TF_leki_wizyta::kDruk)) &
                 Qt::ItemIsEditable);
    // The model itself has to refuse the value, not only the cell's flags, because setData can be
    // called without an editor.
    EXPECT_FALSE(
        okno->S_02->gridModel()->setData(okno->S_02->gridModel()->index(0, TF_leki_wizyta::kDawkowanie),
                                         QStringLiteral("inaczej"), Qt::EditRole));
    EXPECT_EQ(okno->S_02->gridModel()
                  ->data(okno->S_02->gridModel()->index(0, TF_leki_wizyta::kNazwa), Qt::ForegroundRole)
                  .value<QColor>(),
              QColor(TF_leki_wizyta::kolorWydrukowanego));

    // With the cursor on the unprinted drug the same key removes the row without a question.
    ASSERT_TRUE(okno->p_leki_wizyta.locate(QStringLiteral("ID_WIZYTA_LEKI"), zwykly));
    QTest::keyClick(okno.get(), Qt::Key_F6);
    EXPECT_EQ(count(QStringLiteral("WIZYTA_LEKI")), 1);
    EXPECT_EQ(count(QStringLiteral("WIZYTA_LEKI"), QStringLiteral("ID_WIZYTA_LEKI = %1").arg(wydrukowany)),
              1);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(LekiWizytaTest, AnEditedDosageIsSavedAtOnceAndTheTicksStay)
{
    const int lek = addDrug(QStringLiteral("Apap"));
    const int wiersz = addVisitDrug(lek);
    addVisitDrug(lek);
    auto okno = open();
    // The tick is set on row 1 and the edit made in row 0, so a save that reset the grid would
    // show as a lost tick.
    tick(*okno, 1);
    auto *model = okno->S_02->gridModel();
    ASSERT_TRUE(
        model->setData(model->index(0, TF_leki_wizyta::kDawkowanie), QStringLiteral("1 x 1"), Qt::EditRole));
    // The value is read from the database while the window is still open: no separate saving step
    // is needed.
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT DAWKOWANIE FROM WIZYTA_LEKI WHERE ID_WIZYTA_LEKI = %1").arg(wiersz))
            .toString(),
        QStringLiteral("1 x 1"));
    EXPECT_TRUE(model->isChecked(1, TF_leki_wizyta::kDruk));
    // A ticked row is also marked by its background colour.
    EXPECT_EQ(model->data(model->index(1, TF_leki_wizyta::kNazwa), Qt::BackgroundRole).value<QColor>(),
              QColor(TF_leki_wizyta::kolorDruku));
}

// One drug above the five that a prescription takes. The refusal must come before any row is
// marked or any number drawn.
TEST_F(LekiWizytaTest, SixTickedDrugsAreRefusedAndNothingIsMarkedOrDrawn)
{
    setNumbered(true);
    addPool(QStringLiteral("Pula"), 1, 20);
    const int lek = addDrug(QStringLiteral("Apap"));
    for (int i = 0; i < 6; ++i)
        addVisitDrug(lek);
    printsToPdf();
    auto okno = open();
    for (int r = 0; r < 6; ++r)
        tick(*okno, r);
    QTest::keyClick(okno.get(), Qt::Key_F10);
    ASSERT_EQ(boxes.shown.size(), 1u) << shownTexts(boxes.shown).toStdString();
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("Proszę zmniejszyć liczę leków do recepty... !"));
    // The ticks belong to the grid; the DRUK column in the database must still be 0 for the whole
    // visit.
    EXPECT_EQ(count(QStringLiteral("WIZYTA_LEKI"), QStringLiteral("DRUK <> 0")), 0);
    EXPECT_EQ(count(QStringLiteral("RECEPTA"), QStringLiteral("WYSTAWIONA = 'T'")), 0);
    EXPECT_FALSE(QFile::exists(printedPdf));
}

// One printed drug among the ticked ones stops the whole printout, including the drug that could
// be printed.
TEST_F(LekiWizytaTest, APrintedTickedDrugIsUntickedAndNamedAndNothingPrints)
{
    setNumbered(true);
    addPool(QStringLiteral("Pula"), 1, 20);
    addVisitDrug(addDrug(QStringLiteral("Apap")));
    addVisitDrug(addDrug(QStringLiteral("Rutinoscorbin")), 5);
    printsToPdf();
    auto okno = open();
    tick(*okno, 0);
    // A printed row still accepts a tick, which the dosage sheet makes use of; it is the
    // prescription that refuses it.
    tick(*okno, 1);
    QTest::keyClick(okno.get(), Qt::Key_F10);
    ASSERT_EQ(boxes.shown.size(), 1u) << shownTexts(boxes.shown).toStdString();
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("Rutinoscorbin został już wydrukowany !"));
    // Only the offending tick is removed. The other stays, so the user can press F10 again without
    // choosing anew.
    EXPECT_FALSE(okno->S_02->gridModel()->isChecked(1, TF_leki_wizyta::kDruk));
    EXPECT_TRUE(okno->S_02->gridModel()->isChecked(0, TF_leki_wizyta::kDruk));
    EXPECT_EQ(count(QStringLiteral("WIZYTA_LEKI"), QStringLiteral("DRUK <> 0")), 0);
    EXPECT_FALSE(QFile::exists(printedPdf));
}

// Each case starts with a single pool of the given size, or with none, and opens a new window to
// read it.
TEST_F(LekiWizytaTest, ThePoolStateIsShownInColourAndAnEmptyPoolTurnsThePrescriptionOff)
{
    setNumbered(true);
    struct Case {
        int numbers;
        QColor colour; // invalid: the label's own
    } cases[] = {{12, {}}, {7, QColor(Qt::yellow)}, {5, QColor(Qt::red)}, {0, QColor(Qt::red)}};
    // Every case takes its numbers from a range of its own, starting at 1, 101 and 201.
    int first = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.numbers);
        // The numbers and pools of the previous case would otherwise be counted too.
        sql(QStringLiteral("DELETE FROM RECEPTA"));
        sql(QStringLiteral("DELETE FROM RECEPTA_PULA"));
        if (c.numbers > 0)
            addPool(QStringLiteral("Pula %1").arg(c.numbers), first, c.numbers);
        first += 100;
        auto okno = open();
        EXPECT_EQ(okno->ILE_RECEPT, c.numbers);
        // The colour is read from the label's palette; with plenty of numbers left it must equal
        // the window's own text colour.
        const QColor shown = okno->L_naglowek->palette().color(QPalette::WindowText);
        if (c.colour.isValid())
            EXPECT_EQ(shown, c.colour);
        else
            EXPECT_EQ(shown, okno->palette().color(QPalette::WindowText));
        QAction *wydruk = okno->akcje->find(QStringLiteral("A_wydruk"));
        if (c.numbers == 0) {
            EXPECT_EQ(okno->L_naglowek->text(), QStringLiteral("Brak dostępnych recept !!!"));
            EXPECT_FALSE(wydruk->isEnabled());
            // The key must be as dead as the disabled action: no print and no message.
            QTest::keyClick(okno.get(), Qt::Key_F10);
            EXPECT_TRUE(boxes.shown.empty());
        } else {
            // Both %1 are replaced by the same number, giving "Pula 7 Dostępne: [7]" for the
            // second case.
            EXPECT_EQ(okno->L_naglowek->text(),
                      QStringLiteral("Aktualny zakres recept: Pula %1 Dostępne: [%1]").arg(c.numbers));
            EXPECT_TRUE(wydruk->isEnabled());
        }
    }
}

// No pool exists here and yet printing is allowed, because unnumbered prescriptions draw no
// number.
TEST_F(LekiWizytaTest, UnnumberedPrescriptionsSayItInTheHeader)
{
    auto okno = open();
    EXPECT_EQ(okno->L_naglowek->text(), QStringLiteral("Recepty NIENUMEROWANE"));
    EXPECT_TRUE(okno->akcje->find(QStringLiteral("A_wydruk"))->isEnabled());
}

// Follows a drawn number to each of its three ends: issued, spoiled or returned. Two drugs are
// ticked and a third is left alone, to show that only ticked ones are touched.
TEST_F(LekiWizytaTest, EachEndOfAPrintoutDoesItsOwnToTheDrugsAndTheNumber)
{
    setNumbered(true);
    struct Case {
        const char *name;
        bool printed;
        QMessageBox::StandardButton answer;
        bool attached;       // the drugs carry the number afterwards
        const char *numeric; // WYSTAWIONA || ZABLOKOWANA of the number afterwards
    } cases[] = {
        {"printed and confirmed", true, QMessageBox::Yes, true, "TN"},
        {"printed, not confirmed: spoiled", true, QMessageBox::No, false, "TT"},
        {"cancelled: the number goes back", false, QMessageBox::NoButton, false, "NN"},
    };
    int first = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sql(QStringLiteral("DELETE FROM WIZYTA_LEKI"));
        // The pools of earlier cases stop being the default, so the number is drawn from the pool
        // added next.
        sql(QStringLiteral("UPDATE RECEPTA_PULA SET DOMYSLNY = 'N'"));
        addPool(QString::fromLatin1(c.name).left(30), first, 3);
        // The first number of the new pool is the one the window is expected to draw.
        const QString numer = number(first);
        first += 100;
        const int lek = addDrug(QStringLiteral("Apap"));
        const int a = addVisitDrug(lek);
        const int b = addVisitDrug(lek);
        const int nietkniety = addVisitDrug(lek);
        // With false the print is cancelled, and printing then ends without a PDF.
        printsToPdf(c.printed);
        boxes.shown.clear();
        // A cancelled printout asks nothing, so an answer queued for it would be left over for a
        // later question.
        if (c.printed)
            boxes.answer(c.answer);
        auto okno = open();
        tick(*okno, 0);
        tick(*okno, 1);
        QTest::keyClick(okno.get(), Qt::Key_F10);
        // The key of the prescription is looked up by its number, so the drugs can be compared
        // with the exact row.
        const QString recepta =
            scalar(QStringLiteral("SELECT ID_RECEPTA FROM RECEPTA WHERE NUMER = '%1'").arg(numer)).toString();
        // The second part is 0 at every end: the mark set for printing is always taken off again.
        EXPECT_EQ(printedState(a), (c.attached ? recepta : QStringLiteral("-")) + QStringLiteral("/0"));
        EXPECT_EQ(printedState(b), (c.attached ? recepta : QStringLiteral("-")) + QStringLiteral("/0"));
        EXPECT_EQ(printedState(nietkniety), QStringLiteral("-/0"));
        EXPECT_EQ(numberState(numer), QString::fromLatin1(c.numeric));
        EXPECT_EQ(QFile::exists(printedPdf), c.printed);
        EXPECT_EQ(boxes.shown.size(), c.printed ? 1u : 0u) << shownTexts(boxes.shown).toStdString();
        if (c.printed) {
            EXPECT_EQ(boxes.shown[0].text, QStringLiteral("Wydruk prawidłowy ?"));
            // The page must carry the very number that the database shows as used.
            EXPECT_TRUE(PdfReader(printedPdf).text(0).contains(numer));
        }
        // Of the three numbers, all are available again after a cancel; an issued or a spoiled one
        // leaves two.
        EXPECT_EQ(okno->ILE_RECEPT, c.numeric == QLatin1String("NN") ? 3 : 2);
        // The window is still open, so its grid must show the new state: the colour of printed
        // drugs appears only when they received the number.
        EXPECT_EQ(
            okno->S_02->gridModel()
                    ->data(okno->S_02->gridModel()->index(0, TF_leki_wizyta::kNazwa), Qt::ForegroundRole)
                    .value<QColor>() == QColor(TF_leki_wizyta::kolorWydrukowanego),
            c.attached);
    }
}

// Five drugs are allowed by count, but their text may still be too long for the page. The first
// half prints five short ones, the second is refused for five long ones.
TEST_F(LekiWizytaTest, FiveDrugsFitOnePrescriptionAndOverflowingOnesGiveTheNumberBack)
{
    setNumbered(true);
    addPool(QStringLiteral("Pula"), 1, 5);
    const int krotki = addDrug(QStringLiteral("Apap"));
    // The name has 97 characters and the dosage 95, so each drug needs far more room than the
    // short one.
    const int dlugi =
        addDrug(QString(90, QLatin1Char('N')) + QStringLiteral(" koniec"), QStringLiteral("100%"),
                QStringLiteral("tabletki powlekane o przedłużonym uwalnianiu"), QStringLiteral("500 mg"),
                QStringLiteral("30 szt."), QString(95, QLatin1Char('d')));
    for (int i = 0; i < 5; ++i)
        addVisitDrug(krotki);
    printsToPdf();
    boxes.answer(QMessageBox::Yes);
    {
        auto okno = open();
        for (int r = 0; r < 5; ++r)
            tick(*okno, r);
        QTest::keyClick(okno.get(), Qt::Key_F10);
        EXPECT_EQ(count(QStringLiteral("WIZYTA_LEKI"), QStringLiteral("RECEPTA_ID IS NOT NULL")), 5)
            << shownTexts(boxes.shown).toStdString();
        // All five stand on a single page, with no second sheet.
        EXPECT_EQ(PdfReader(printedPdf).pageCount(), 1);
    }

    sql(QStringLiteral("DELETE FROM WIZYTA_LEKI"));
    for (int i = 0; i < 5; ++i)
        addVisitDrug(dlugi);
    // The PDF of the first half is removed, so a file found later could come only from the refused
    // printout.
    QFile::remove(printedPdf);
    boxes.shown.clear();
    auto okno = open();
    for (int r = 0; r < 5; ++r)
        tick(*okno, r);
    QTest::keyClick(okno.get(), Qt::Key_F10);
    // The refusal is the only message; the question whether the print is correct is not asked.
    ASSERT_EQ(boxes.shown.size(), 1u) << shownTexts(boxes.shown).toStdString();
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("UWAGA: Pozycje leków nie mieszczą się na recepcie.\r"
                                                  "Proszę zmniejszyć ilość leków do wydruku."));
    EXPECT_FALSE(QFile::exists(printedPdf));
    EXPECT_EQ(count(QStringLiteral("WIZYTA_LEKI"), QStringLiteral("RECEPTA_ID IS NOT NULL OR DRUK <> 0")), 0);
    // Number 1 was used up by the first half, so the long drugs drew number 2.
    EXPECT_EQ(numberState(number(2)), QStringLiteral("NN")) << "the number drawn for the page is free again";
    // Five numbers less the one issued; the returned one counts again.
    EXPECT_EQ(okno->ILE_RECEPT, 4);
}

// DRUK in the database can still be set from an interrupted printout. What is printed must follow
// the ticks in the grid, not that column.
TEST_F(LekiWizytaTest, AMarkLeftByAnEarlierPrintoutPutsNoUntickedDrugOnThePrescription)
{
    setNumbered(true);
    addPool(QStringLiteral("Pula"), 1, 3);
    const int lek = addDrug(QStringLiteral("Apap"));
    const int ticked = addVisitDrug(lek);
    const int left = addVisitDrug(lek);
    sql(QStringLiteral("UPDATE WIZYTA_LEKI SET DRUK = 1 WHERE ID_WIZYTA_LEKI = %1").arg(left));
    printsToPdf();
    boxes.answer(QMessageBox::Yes);
    auto okno = open();
    // Only the first drug is ticked; the second has nothing but the mark in the database.
    tick(*okno, 0);
    QTest::keyClick(okno.get(), Qt::Key_F10);
    const QString recepta =
        scalar(QStringLiteral("SELECT ID_RECEPTA FROM RECEPTA WHERE NUMER = '%1'").arg(number(1))).toString();
    EXPECT_EQ(printedState(ticked), recepta + QStringLiteral("/0"));
    // The leftover mark is cleared, and the drug gets no prescription.
    EXPECT_EQ(printedState(left), QStringLiteral("-/0"));
    // Both spellings are counted together, since the form may print the name in capitals. A sum of
    // 1 means the unticked drug, which has the same name, is not on the page.
    EXPECT_EQ(PdfReader(printedPdf).text(0).count(QStringLiteral("APAP")) +
                  PdfReader(printedPdf).text(0).count(QStringLiteral("Apap")),
              1);
}

// F11 prints the dosage of ticked drugs whether or not they were already printed, and changes
// nothing in the database.
TEST_F(LekiWizytaTest, TheDosageSheetDrawsNoNumberAndLeavesTheDrugsUnprinted)
{
    setNumbered(true);
    addPool(QStringLiteral("Pula"), 1, 3);
    const int lek = addDrug(QStringLiteral("Apap"));
    const int a = addVisitDrug(lek);
    const int wydrukowany = addVisitDrug(lek, 9);
    printsToPdf();
    auto okno = open();
    tick(*okno, 0);
    tick(*okno, 1);
    QTest::keyClick(okno.get(), Qt::Key_F11);
    EXPECT_TRUE(boxes.shown.empty()) << shownTexts(boxes.shown).toStdString();
    ASSERT_TRUE(QFile::exists(printedPdf));
    // Both drugs appear, including the one already on prescription 9.
    EXPECT_EQ(PdfReader(printedPdf).text(0).count(QStringLiteral("Dawkowanie: 3 x 1")), 2);
    EXPECT_EQ(printedState(a), QStringLiteral("-/0"));
    // The earlier prescription stays attached to its drug.
    EXPECT_EQ(printedState(wydrukowany), QStringLiteral("9/0"));
    EXPECT_EQ(count(QStringLiteral("RECEPTA"), QStringLiteral("WYSTAWIONA = 'T'")), 0);
}

// Printed as a user prints: the dialog opens, "Print to File" is chosen and Print pressed. The dialog has
// no 99 x 210 mm paper of its own; both forms still come out on exactly that sheet.
TEST_F(LekiWizytaTest, ThePrescriptionAndTheDosageSheetComeOutOnTheirOwnPaperThroughTheDialog)
{
    setNumbered(true);
    addPool(QStringLiteral("Pula"), 1, 3);
    const int lek = addDrug(QStringLiteral("Apap"));
    addVisitDrug(lek);
    // Removing the print handler lets the real print dialog open, which the other tests replace.
    report::setPrintHandler({});
    // The dosage sheet comes first: it leaves the drug unprinted, so the same drug can go on the
    // prescription in the second round.
    for (const Qt::Key key : {Qt::Key_F11, Qt::Key_F10}) {
        SCOPED_TRACE(key == Qt::Key_F10 ? "recepta" : "dawkowanie");
        const QString path = home.filePath(key == Qt::Key_F10 ? QStringLiteral("recepta.pdf")
                                                              : QStringLiteral("dawkowanie.pdf"));
        // The helper has to be ready before the key press, because the dialog opens while that key
        // is being handled.
        PrintDialogToFile dialog(path);
        // This answer is for the question after the prescription; the dosage sheet asks none.
        boxes.answer(QMessageBox::Yes);
        auto okno = open();
        tick(*okno, 0);
        QTest::keyClick(okno.get(), key);
        EXPECT_TRUE(dialog.shown());
        const QVector<QSizeF> sizes = pdfinfoPageSizes(path);
        ASSERT_EQ(sizes.size(), 1);
        // The sizes are in millimetres, and 0.2 allows for rounding to the units of the PDF.
        EXPECT_NEAR(sizes[0].width(), 99, 0.2);
        EXPECT_NEAR(sizes[0].height(), 210, 0.2);
        // The form starts 7 mm from the sheet's left edge, not somewhere on a larger sheet.
        const QVector<Word> words = PdfReader(path).words(0);
        const Word *apap = findWord(words, QStringLiteral("Apap"));
        ASSERT_NE(apap, nullptr);
        // The 7 mm margin plus 2 mm to spare; a form centred on a larger sheet would start well
        // beyond that.
        EXPECT_LT(apap->boxMm.left(), 9);
    }
}

// A patient's name and first name of 30 wide letters each do not fit the patient block's line even in the
// smallest type. The print asks first: on No nothing is printed and the number goes back to the pool;
// on Yes the prescription prints and is confirmed as usual.
TEST_F(LekiWizytaTest, APrescriptionWhoseTextDoesNotFitIsPrintedOnlyAfterTheUserAgrees)
{
    setNumbered(true);
    // The patient's name is changed in the row that belongs to this visit, before the window loads
    // it.
    sql(QStringLiteral("UPDATE WIZYTA_PACJENT SET NAZWISKO = '%1', IMIE = '%1' WHERE WIZYTA_ID = %2")
            .arg(QString(30, QLatin1Char('W')))
            .arg(wizyta));
    const int lek = addDrug(QStringLiteral("Apap"));
    int first = 1;
    // The refusal runs first and the agreement second, each with a new visit row and a pool of its
    // own.
    for (const bool zgoda : {false, true}) {
        SCOPED_TRACE(zgoda ? "Tak" : "Nie");
        sql(QStringLiteral("DELETE FROM WIZYTA_LEKI"));
        sql(QStringLiteral("UPDATE RECEPTA_PULA SET DOMYSLNY = 'N'"));
        addPool(zgoda ? QStringLiteral("Druga") : QStringLiteral("Pierwsza"), first, 3);
        const QString numer = number(first);
        first += 100;
        const int a = addVisitDrug(lek);
        printsToPdf();
        boxes.shown.clear();
        // Answers are used in order: the first goes to the question about the text that does not
        // fit, the second to the one asked after printing.
        boxes.answer(zgoda ? QMessageBox::Yes : QMessageBox::No);
        if (zgoda)
            boxes.answer(QMessageBox::Yes); // "Wydruk prawidłowy ?"
        auto okno = open();
        tick(*okno, 0);
        QTest::keyClick(okno.get(), Qt::Key_F10);
        ASSERT_GE(boxes.shown.size(), 1u);
        EXPECT_TRUE(boxes.shown[0].text.contains(QStringLiteral("nie mieści się")))
            << boxes.shown[0].text.toStdString();
        EXPECT_TRUE(boxes.shown[0].text.endsWith(QStringLiteral("Drukować mimo to ?")));
        EXPECT_EQ(QFile::exists(printedPdf), zgoda);
        // After No there is nothing to confirm, so the first question stays the only one.
        EXPECT_EQ(boxes.shown.size(), zgoda ? 2u : 1u) << shownTexts(boxes.shown).toStdString();
        // No returns the number as free; Yes and the confirmation leave it issued.
        EXPECT_EQ(numberState(numer), zgoda ? QStringLiteral("TN") : QStringLiteral("NN"));
        EXPECT_TRUE(printedState(a).endsWith(QStringLiteral("/0")));
        // The drug is tied to a prescription only when the user agreed to print.
        EXPECT_EQ(printedState(a).startsWith(QLatin1Char('-')), !zgoda);
    }
}

TEST_F(LekiWizytaTest, DictionaryEntriesAreAddedEditedAndRemovedFromTheWindow)
{
    const int stary = addDrug(QStringLiteral("Stary"));
    auto okno = open();
    // The handler is set up before F2, since the key press does not return until the modal dialog
    // is closed.
    auto ran = whenModal<QDialog>([](QDialog &d) {
        typeText(d.findChild<QWidget *>(QStringLiteral("E_nazwa")), QStringLiteral("Nowy lek"));
        QTest::keyClick(&d, Qt::Key_F9);
    });
    QTest::keyClick(okno.get(), Qt::Key_F2);
    EXPECT_TRUE(*ran);
    // The new entry's name becomes the filter, so the list shows that drug alone and "Stary" is
    // hidden for now.
    EXPECT_EQ(okno->Panel3->text(), QStringLiteral("Nowy lek"));
    EXPECT_EQ(dictionaryRows(*okno), 1);
    // The closed dialog had the activation, and hasFocus() is true only in an active window.
    QApplication::setActiveWindow(okno.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(okno.get()));
    EXPECT_TRUE(okno->S_03->hasFocus());

    // The filter has to go before "Stary" can be found and made the current row.
    QTest::keyClick(okno->S_03, Qt::Key_Backspace);
    ASSERT_TRUE(okno->p_sl_leki.locate(QStringLiteral("ID_LEK"), stary));
    boxes.answer(QMessageBox::Yes);
    QTest::keyClick(okno.get(), Qt::Key_F4);
    ASSERT_FALSE(boxes.shown.empty());
    EXPECT_EQ(boxes.shown.back().text, QStringLiteral("Czy na pewno usunąć ?"));
    // The entry is marked, not deleted: its row remains with a new STAN and OSOBA_ID, so visits
    // that refer to it still find it.
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT STAN || OSOBA_ID FROM LEKI WHERE ID_LEK = %1").arg(stary)).toString(),
        QStringLiteral("USUN100"));
    // Two rows remain in the table, but the dictionary shows just the one not marked as removed.
    EXPECT_EQ(dictionaryRows(*okno), 1);
}

// With no row to stand on, F2 must still open the editor and the list must show the entry
// afterwards.
TEST_F(LekiWizytaTest, AnEmptyDictionaryStillTakesItsFirstEntry)
{
    auto okno = open();
    ASSERT_EQ(dictionaryRows(*okno), 0);
    auto ran = whenModal<QDialog>([](QDialog &d) {
        typeText(d.findChild<QWidget *>(QStringLiteral("E_nazwa")), QStringLiteral("Pierwszy"));
        QTest::keyClick(&d, Qt::Key_F9);
    });
    QTest::keyClick(okno.get(), Qt::Key_F2);
    EXPECT_TRUE(*ran);
    EXPECT_EQ(count(QStringLiteral("LEKI"), QStringLiteral("NAZWA = 'Pierwszy'")), 1);
    EXPECT_EQ(dictionaryRows(*okno), 1);
}

TEST_F(LekiWizytaTest, TheNameColumnTakesTheSpareWidthUnlessSiatkaIniSaysOtherwise)
{
    addVisitDrug(addDrug(QStringLiteral("Chlorowodorek ambroksolu")));
    // Another grid's widths in siatka.ini say nothing about these two.
    ASSERT_TRUE(text::writeIniInt(core::sciezka_siatka_ini(), "S_01", "0", 50));
    {
        auto okno = open();
        okno->resize(1400, 700);
        // The resize has to be handled first, or the columns would still have their earlier
        // widths.
        QApplication::processEvents();
        QHeaderView *naglowek = okno->S_02->horizontalHeader();
        EXPECT_TRUE(naglowek->isSectionHidden(TF_leki_wizyta::kWydruk));
        EXPECT_LT(naglowek->sectionSize(0), 40) << "no blank wide column before Druk";
        // Hidden columns are left out of the sum, as they take no room on the screen.
        int razem = 0;
        for (int c = 0; c < naglowek->count(); ++c)
            if (!naglowek->isSectionHidden(c))
                razem += naglowek->sectionSize(c);
        EXPECT_GT(naglowek->sectionSize(TF_leki_wizyta::kNazwa), 260);
        // The visible columns fill the grid, with one pixel allowed for rounding.
        EXPECT_GE(razem, okno->S_02->viewport()->width() - 1) << "no free room left at the right";
        QHeaderView *slownik = okno->S_03->horizontalHeader();
        EXPECT_GT(slownik->sectionSize(0), 260);
        okno->close();
    }
    // Widths the user left in siatka.ini are kept as they are.
    ASSERT_TRUE(text::writeIniInt(core::sciezka_siatka_ini(), "S_03", "0", 150));
    // A new window is opened, so that the width just written is there when it loads.
    auto okno = open();
    okno->resize(1400, 700);
    QApplication::processEvents();
    // The stored 150 stays, although the window is wide enough for the column to grow.
    EXPECT_EQ(okno->S_03->horizontalHeader()->sectionSize(0), 150);
}

// Goes through the real cell editor, unlike the dosage test above that sets the value in the
// model, because the warning concerns the closing of that editor.
TEST_F(LekiWizytaTest, EditingADrugCellThroughItsEditorLeavesNoWarning)
{
    const int wiersz = addVisitDrug(addDrug(QStringLiteral("Apap")));
    auto okno = open();
    // The list is static because Qt takes a plain function as message handler, and a lambda can
    // become one only if it captures nothing. It is cleared as it outlives a single run.
    static QStringList ostrzezenia;
    ostrzezenia.clear();
    const QtMessageHandler poprzedni = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &tekst) { ostrzezenia << tekst; });
    const QModelIndex komorka = okno->S_02->gridModel()->index(0, TF_leki_wizyta::kDawkowanie);
    okno->S_02->setFocus();
    okno->S_02->setCurrentIndex(komorka);
    okno->S_02->edit(komorka);
    // The grid creates the editor as a child of its viewport, so it can be found there once edit()
    // has been called.
    auto *edytor = okno->S_02->viewport()->findChild<QLineEdit *>();
    ASSERT_NE(edytor, nullptr);
    edytor->selectAll();
    QTest::keyClicks(edytor, QStringLiteral("2 x 1"));
    QTest::keyClick(edytor, Qt::Key_Return);
    // Closing the editor may leave events waiting; they are handled while the messages are still
    // being collected.
    QApplication::processEvents();
    QApplication::processEvents();
    qInstallMessageHandler(poprzedni);
    // Only messages that mention closeEditor count, so other Qt output does not fail the test.
    EXPECT_EQ(ostrzezenia.filter(QStringLiteral("closeEditor")), QStringList());
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT DAWKOWANIE FROM WIZYTA_LEKI WHERE ID_WIZYTA_LEKI = %1").arg(wiersz))
            .toString(),
        QStringLiteral("2 x 1"));
}

} // namespace
} // namespace kalvora::test
