// The pools of prescription numbers on a real database, driven by keys: the range dialog's checks, a
// pool stored whole or not at all, ranges that meet numbers already stored, the one default pool and
// blocking.
#include "prescriptions/prescriptions_fixture.h"
#include "prescriptions/recepty_zakres.h"
#include "prescriptions/recepty_zakres_edycja.h"
#include "support/gui.h"

#include "platform/widgets/data_grid.h"
#include "platform/widgets/smooth_button.h"

#include <QLineEdit>
#include <QProgressBar>
#include <QTest>

using kalvora::prescriptions::TF_recepty_zakres;
using kalvora::prescriptions::TF_recepty_Zares_edycja;

namespace kalvora::test
{
namespace
{

// Drives the pool window and its range dialog with key presses and clicks, then compares what they
// show with what the tables hold. Message boxes are recorded in boxes.shown, which keeps growing
// within a test until it is cleared.
class ReceptyZakresTest : public PrescriptionsTest
{
protected:
    // Focus checks hold only in an active window, so tests that look at hasFocus() or send keys
    // wait here first. The function returns void because ASSERT_TRUE needs that; a failed wait
    // leaves this helper but not the calling test.
    template <typename T> static void showActive(T &okno)
    {
        okno.show();
        QApplication::setActiveWindow(&okno);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&okno));
    }

    // Base is the palette role a line edit paints behind its text, which is where the dialog's red
    // and white are read from.
    static QColor background(const QWidget *w) { return w->palette().color(QPalette::Base); }

    static void type(QWidget *pole, const QString &tekst)
    {
        pole->setFocus();
        typeText(pole, tekst);
    }

    // Adds a pool through the window's "Dodaj" and its dialog; the window stays open.
    void addThroughWindow(TF_recepty_zakres &okno, const QString &nazwa, const QString &od,
                          const QString &do_)
    {
        // The dialog is modal, so its keystrokes have to be arranged before the click that opens
        // it. F9 is pressed once, so the arguments must pass the dialog's own checks; a range that
        // meets stored numbers is refused later, by the window. The flag checked after the click
        // shows that the dialog really appeared.
        auto ran = whenModal<TF_recepty_Zares_edycja>([&](TF_recepty_Zares_edycja &d) {
            type(d.E_nazwa, nazwa);
            type(d.E_OD, od);
            type(d.E_DO, do_);
            QTest::keyClick(&d, Qt::Key_F9);
        });
        QTest::mouseClick(okno.findChild<widgets::SmoothButton *>(QStringLiteral("B_dodaj")), Qt::LeftButton);
        EXPECT_TRUE(*ran);
    }

    // Read from the dataset's current row, so it tells which pool is selected and not merely that
    // one exists.
    QString currentPoolName(TF_recepty_zakres &okno)
    {
        return okno.p_zakres.field(QStringLiteral("NAZWA")).toString();
    }
};

TEST_F(ReceptyZakresTest, AWrongNumberTurnsRedAndTakesTheFocusAndOnlyDigitsCanBeTyped)
{
    TF_recepty_Zares_edycja d;
    showActive(d);
    EXPECT_TRUE(d.E_nazwa->hasFocus());
    // Without the "a" and the "-" the typed start is 1234, and mid(4) supplies the other 18
    // digits, so the field ends up with exactly number(1).
    type(d.E_OD, QStringLiteral("12a34-") + number(1).mid(4));
    EXPECT_EQ(d.E_OD->text(), number(1)) << "letters and signs are swallowed";

    // number(1) ends in 8, so a final 7 breaks the check digit and nothing else. The last number
    // is valid and must not turn red with it.
    d.E_OD->setText(number(1).left(21) + QLatin1Char('7'));
    d.E_DO->setText(number(3));
    QTest::keyClick(&d, Qt::Key_F9);
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(background(d.E_OD), QColor(TF_recepty_Zares_edycja::kolorBledu));
    EXPECT_NE(background(d.E_DO), QColor(TF_recepty_Zares_edycja::kolorBledu));
    EXPECT_TRUE(d.E_OD->hasFocus());

    // Both wrong: the focus ends in the last one.
    d.E_DO->setText(number(3).left(21) + QLatin1Char(number(3).back() == QLatin1Char('0') ? '1' : '0'));
    // number(3) ends in 4 and now has a 0 there, while the first number still carries its wrong 7.
    QTest::keyClick(&d, Qt::Key_F9);
    EXPECT_TRUE(d.E_DO->hasFocus());

    // Mended, the red goes; without a name the pool is refused, with one the dialog closes with every
    // number of the range.
    d.E_OD->setText(number(1));
    d.E_DO->setText(number(3));
    // The earlier F9 presses may have left boxes behind; after clearing, the count of one covers
    // this press alone.
    boxes.shown.clear();
    QTest::keyClick(&d, Qt::Key_F9);
    EXPECT_EQ(background(d.E_OD), QColor(Qt::white));
    EXPECT_TRUE(d.E_OD->toolTip().isEmpty());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("Podaj nazwę puli recept !"));
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(d.E_nazwa->hasFocus());
    type(d.E_nazwa, QStringLiteral("   "));
    QTest::keyClick(&d, Qt::Key_F9);
    EXPECT_TRUE(d.isVisible()) << "a name of spaces is no name";
    // setText() replaces the three spaces typed before, so the name is exactly "Pula 1".
    d.E_nazwa->setText(QStringLiteral("Pula 1"));
    QTest::keyClick(&d, Qt::Key_F9);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    // Three counters, 1 to 3, give three numbers with both ends included.
    EXPECT_EQ(d.lista_recept, (QStringList{number(1), number(2), number(3)}));
}

TEST_F(ReceptyZakresTest, ARedNumberSaysWhyAndTheFieldsTakeCtrlAAndTypingOverASelection)
{
    TF_recepty_Zares_edycja d;
    showActive(d);
    d.E_nazwa->setText(QStringLiteral("Pula"));
    const QString dobry = number(1);
    // The replacement must differ from the right digit whatever that is: number(1) ends in 8, so 0
    // is used and the message reads "8, a jest 0".
    const QChar zla = dobry.back() == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
    struct Case {
        const char *name;
        QString od;
        QString why;
    };
    // Places are counted from one: left(5) keeps five digits, so the "x" at index 5 is reported at
    // place 6. One position is replaced, not added, so the length stays 22 and the letter is the
    // fault that gets named.
    const Case cases[] = {
        {"wrong check digit", dobry.left(21) + zla,
         QStringLiteral("ostatnia cyfra (kontrolna) powinna być %1, a jest %2").arg(dobry.back()).arg(zla)},
        {"too short", dobry.left(20), QStringLiteral("numer ma 20 cyfr, a powinien mieć 22")},
        {"pasted letter", dobry.left(5) + QLatin1Char('x') + dobry.mid(6),
         QStringLiteral("znak \"x\" na miejscu 6 nie jest cyfrą")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        boxes.shown.clear();
        // setText() does not go through key presses, so it can put in a letter that typing would
        // swallow, much as a paste does.
        d.E_OD->setText(c.od);
        // The last number is valid, so the message has a reason for OD alone.
        d.E_DO->setText(number(3));
        QTest::keyClick(&d, Qt::Key_F9);
        EXPECT_EQ(background(d.E_OD), QColor(TF_recepty_Zares_edycja::kolorBledu));
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, QStringLiteral("Błędny numer recepty.\nOD: ") + c.why);
        // The box and the tooltip carry the same reason, but the tooltip has it on one line and
        // ends with a full stop.
        EXPECT_EQ(d.E_OD->toolTip(), QStringLiteral("Błędny numer recepty: ") + c.why + QLatin1Char('.'));
    }

    // Ctrl+A selects the whole number and what is typed replaces it, as in every other field.
    d.E_OD->setFocus();
    d.E_OD->setText(number(1));
    QTest::keyClick(d.E_OD, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(d.E_OD->selectedText(), number(1));
    // Two digits over a full selection must leave just "98"; had Ctrl+A been swallowed as a
    // non-digit, the old 22 digits would still be there.
    QTest::keyClicks(d.E_OD, QStringLiteral("98"));
    EXPECT_EQ(d.E_OD->text(), QStringLiteral("98"));
    // Backspace is not a digit either, so this also shows that editing keys get past the filter.
    QTest::keyClick(d.E_OD, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(d.E_OD, Qt::Key_Backspace);
    EXPECT_TRUE(d.E_OD->text().isEmpty());
    QTest::keyClicks(d.E_OD, QStringLiteral("a"));
    EXPECT_TRUE(d.E_OD->text().isEmpty()) << "a letter typed is still swallowed";
}

TEST_F(ReceptyZakresTest, AnEmptyNumberDoesNothingAndALastNumberBelowTheFirstIsToldNotStored)
{
    TF_recepty_Zares_edycja d;
    showActive(d);
    // The last number is left empty, and F9 then neither closes the dialog nor shows a box.
    d.E_OD->setText(number(5));
    QTest::keyClick(&d, Qt::Key_F9);
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(boxes.shown.empty());

    // Counter 2 is three below 5, which TRecepta refuses with an error. A last counter just one
    // below would give an empty list instead.
    d.E_DO->setText(number(2));
    QTest::keyClick(&d, Qt::Key_F9);
    EXPECT_TRUE(d.isVisible());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, QStringLiteral("Komunikat"));
}

TEST_F(ReceptyZakresTest, ARangeOfThreeStoresOnePoolWithThreeNumbersAndSelectsIt)
{
    // An older default pool gives the window something else to select and a mark the new pool must
    // not take over.
    addPool(QStringLiteral("Stara"), 100, 2, true);
    TF_recepty_zakres okno;
    ASSERT_TRUE(okno.zaladuj_dane());
    showActive(okno);
    EXPECT_FALSE(okno.postep->isVisible());
    EXPECT_FALSE(okno.DBAdvGrid1->isColumnVisible(4));
    EXPECT_FALSE(okno.DBAdvGrid1->isColumnVisible(5));

    addThroughWindow(okno, QStringLiteral("Nowa pula"), number(1), number(3));

    // The window chooses the key itself, so the test finds it by name.
    const int nowa =
        scalar(QStringLiteral("SELECT ID_RECEPTY_PULA FROM RECEPTA_PULA WHERE NAZWA = 'Nowa pula'")).toInt();
    ASSERT_GT(nowa, 0);
    EXPECT_EQ(okno.ZAKRES_RECEPT_ID, nowa);
    EXPECT_EQ(count(QStringLiteral("RECEPTA"), QStringLiteral("RECEPTY_PULA_ID = %1").arg(nowa)), 3);
    // The count before shows there are no extra rows; this one shows that the three are the
    // expected numbers, neither issued nor blocked. Both are needed.
    EXPECT_EQ(
        count(QStringLiteral("RECEPTA"),
              QStringLiteral("RECEPTY_PULA_ID = %1 AND NUMER IN ('%2', '%3', '%4') AND WYSTAWIONA = 'N' "
                             "AND ZABLOKOWANA = 'N' AND STAN = 'OK'")
                  .arg(nowa)
                  .arg(number(1), number(2), number(3))),
        3);
    // Joining the columns checks three values with one query: not default, not blocked, and a
    // range starting at number(1).
    EXPECT_EQ(scalar(QStringLiteral("SELECT DOMYSLNY || ZABLOKOWANA || ZAKRES_OD FROM RECEPTA_PULA WHERE "
                                    "ID_RECEPTY_PULA = %1")
                         .arg(nowa))
                  .toString(),
              QStringLiteral("NN") + number(1));
    EXPECT_EQ(currentPoolName(okno), QStringLiteral("Nowa pula"));
    EXPECT_EQ(okno.p_zakres.field(QStringLiteral("ILE")).toInt(), 3);
    EXPECT_FALSE(okno.postep->isVisible());
}

TEST_F(ReceptyZakresTest, ARangeMeetingStoredNumbersIsRefusedNamingThePool)
{
    addPool(QStringLiteral("Stara"), 10, 5); // counters 10..14
    // Against stored counters 10 to 14, the range 14 to 16 shares a single number and 15 to 17
    // shares none. Prefix 9876 repeats the same counters, but the full numbers differ, so they do
    // not collide.
    struct Case {
        const char *name;
        QString od, do_;
        bool refused;
    } cases[] = {
        {"overlapping the end", number(14), number(16), true},
        {"inside", number(11), number(12), true},
        {"just after", number(15), number(17), false},
        {"another prefix", number(10, QStringLiteral("9876")), number(14, QStringLiteral("9876")), false},
    };
    TF_recepty_zakres okno;
    ASSERT_TRUE(okno.zaladuj_dane());
    showActive(okno);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        boxes.shown.clear();
        // Accepted pools stay in the database for the following cases, so the counts are taken
        // afresh in each round.
        const int pule = count(QStringLiteral("RECEPTA_PULA"));
        const int numery = count(QStringLiteral("RECEPTA"));
        addThroughWindow(okno, QString::fromLatin1(c.name).left(30), c.od, c.do_);
        if (c.refused) {
            ASSERT_EQ(boxes.shown.size(), 1u);
            EXPECT_TRUE(boxes.shown[0].text.contains(QStringLiteral("\"Stara\"")))
                << boxes.shown[0].text.toStdString();
            // A refused range must leave neither a pool row nor any of its numbers.
            EXPECT_EQ(count(QStringLiteral("RECEPTA_PULA")), pule);
            EXPECT_EQ(count(QStringLiteral("RECEPTA")), numery);
        } else {
            EXPECT_TRUE(boxes.shown.empty());
            EXPECT_EQ(count(QStringLiteral("RECEPTA_PULA")), pule + 1);
        }
    }
}

TEST_F(ReceptyZakresTest, APoolIsStoredWithAllItsNumbersOrNotAtAll)
{
    // A number the database refuses part-way through the range.
    sql(QStringLiteral("CREATE EXCEPTION TEST_NUMER 'numer odrzucony'"));
    // The trigger rejects the third of five numbers, so the range passes the dialog and fails only
    // while being stored.
    sql(QStringLiteral("CREATE TRIGGER TEST_ODRZUC FOR RECEPTA BEFORE INSERT AS BEGIN "
                       "IF (NEW.NUMER = '%1') THEN EXCEPTION TEST_NUMER; END")
            .arg(number(3)));
    TF_recepty_zakres okno;
    ASSERT_TRUE(okno.zaladuj_dane());
    showActive(okno);
    addThroughWindow(okno, QStringLiteral("Zepsuta"), number(1), number(5));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, QStringLiteral("BŁĄD"));
    // No pool was added beforehand, so zero means the pool row and the numbers before the rejected
    // one are gone as well.
    EXPECT_EQ(count(QStringLiteral("RECEPTA_PULA")), 0);
    EXPECT_EQ(count(QStringLiteral("RECEPTA")), 0);
    EXPECT_TRUE(bytesOf(QStringLiteral("error.txt")).contains("[p_zakres]"));
}

TEST_F(ReceptyZakresTest, TheDefaultMarkIsOnOnePoolOnlyAndNeverOnABlockedOne)
{
    const int a = addPool(QStringLiteral("A"), 1, 2, true);
    const int b = addPool(QStringLiteral("B"), 10, 2, false);
    const int c = addPool(QStringLiteral("C"), 20, 2, false, true);
    TF_recepty_zakres okno;
    ASSERT_TRUE(okno.zaladuj_dane());
    showActive(okno);
    // LIST joins the marked names into one string, so a second marked pool would show up as "A,B"
    // and fail the comparison.
    const auto domyslne = [this] {
        return scalar(QStringLiteral(
                          "SELECT LIST(NAZWA) FROM (SELECT NAZWA FROM RECEPTA_PULA WHERE DOMYSLNY = 'T' "
                          "ORDER BY NAZWA)"))
            .toString();
    };

    // F2 acts on the current row, so the pool is located first.
    ASSERT_TRUE(okno.p_zakres.locate(QStringLiteral("ID_RECEPTY_PULA"), b));
    QTest::keyClick(&okno, Qt::Key_F2);
    // B alone in the list means A lost its mark in the same step.
    EXPECT_EQ(domyslne(), QStringLiteral("B"));
    EXPECT_EQ(currentPoolName(okno), QStringLiteral("B"));
    // The row is asked for after F2, so the check does not depend on where B stands in the grid.
    EXPECT_EQ(
        okno.DBAdvGrid1->gridModel()
            ->data(okno.DBAdvGrid1->gridModel()->index(okno.p_zakres.currentRow(), 1), Qt::BackgroundRole)
            .value<QColor>(),
        QColor(TF_recepty_zakres::kolorDomyslnej));

    ASSERT_TRUE(okno.p_zakres.locate(QStringLiteral("ID_RECEPTY_PULA"), c));
    QTest::keyClick(&okno, Qt::Key_F2);
    // F2 on the blocked C must neither mark it nor take the mark from B.
    EXPECT_EQ(domyslne(), QStringLiteral("B"));
    (void)a;
}

TEST_F(ReceptyZakresTest, BlockingAsksFirstAndF1BlocksWithoutOpeningTheDialog)
{
    const int a = addPool(QStringLiteral("A"), 1, 3, true);
    TF_recepty_zakres okno;
    ASSERT_TRUE(okno.zaladuj_dane());
    showActive(okno);
    // The default mark comes first and the blocked one second, so "TN" is a default pool that is
    // not blocked.
    const auto stan = [&] {
        return scalar(QStringLiteral(
                          "SELECT DOMYSLNY || ZABLOKOWANA FROM RECEPTA_PULA WHERE ID_RECEPTY_PULA = %1")
                          .arg(a))
            .toString();
    };

    // The answer has to be ready before the key press, because the question comes up while F1 is
    // being handled.
    boxes.answer(QMessageBox::No);
    QTest::keyClick(&okno, Qt::Key_F1);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("Czy na pewno chcesz zablokować cały zakres recept ?"));
    EXPECT_EQ(stan(), QStringLiteral("TN"));

    boxes.answer(QMessageBox::Yes);
    QTest::keyClick(&okno, Qt::Key_F1);
    EXPECT_EQ(stan(), QStringLiteral("TT")) << "a blocked default pool keeps its mark";
    // ILE falls to 0 although the three rows in RECEPTA keep their 'N': blocking marks the pool,
    // not its numbers.
    EXPECT_EQ(okno.p_zakres.field(QStringLiteral("ILE")).toInt(), 0);
    EXPECT_EQ(count(QStringLiteral("RECEPTA"), QStringLiteral("ZABLOKOWANA = 'T'")), 0);
    // The window itself is still the active modal one, so F1 left no range dialog open above it.
    EXPECT_EQ(QApplication::activeModalWidget(), &okno);

    // Already blocked: nothing is asked.
    QTest::keyClick(&okno, Qt::Key_F1);
    // The list was not cleared in this test: two boxes are the No and the Yes question, and the
    // third F1 added none.
    EXPECT_EQ(boxes.shown.size(), 2u);
}

} // namespace
} // namespace kalvora::test
