// The dictionary dialog on a real database: each task's heading and generator, a name with an
// apostrophe stored intact, an empty or too long name refused, Cancel writing nothing.
#include "referrals/poradnia_edycja.h"
#include "referrals_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

using kalvora::referrals::TF_poradnia;

namespace kalvora::test
{
namespace
{

class PoradniaEdycjaTest : public ReferralsTest
{
protected:
    // A step of 0 makes GEN_ID return the generator's present value without advancing it, so
    // reading it here never uses up a key.
    int generator(const char *name)
    {
        return scalar(QStringLiteral("SELECT GEN_ID(%1, 0) FROM RDB$DATABASE").arg(QLatin1String(name)))
            .toInt();
    }
};

TEST_F(PoradniaEdycjaTest, EachTaskHasItsHeadingAndDrawsItsKey)
{
    struct Case {
        qint16 co;
        const char *heading;
        const char *generator;
        const char *table;
        const char *key;
    };
    // Task 3 draws from GEN_WIZYTA_SKIEROWANIE, the generator addReferral also takes its row keys
    // from, so diagnostics keys and referral keys share one sequence and have gaps in each table.
    const Case cases[] = {
        {1, "Definicja poradni", "GEN_SL_PORADNIA", "SL_PORADNIA", "ID_PORADNIA"},
        {2, "Definicja oddziału", "GEN_SL_ODDZIAL", "SL_ODDZIAL", "ID_ODDZIAL"},
        {3, "Definicja diagnostyki", "GEN_WIZYTA_SKIEROWANIE", "SL_DIAGNOSTYKA", "ID_DIAGNOSTYKA"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.heading);
        TF_poradnia okno;
        // Before loading, the heading has a capital P. It differs even from task 1's "Definicja
        // poradni", so the check after loading proves that the text was set in each case.
        EXPECT_EQ(okno.L_naglowek->text(), QStringLiteral("Definicja Poradni"));
        // Has to be read before zaladuj_dane, which draws the key: a generator standing at 12 must
        // give NOWY_ID 13.
        const int before = generator(c.generator);
        ASSERT_TRUE(okno.zaladuj_dane(c.co, 0));
        EXPECT_EQ(okno.L_naglowek->text(), QString::fromUtf8(c.heading));
        EXPECT_EQ(okno.NOWY_ID, before + 1);
        EXPECT_EQ(okno.ZADANIE, c.co);

        showActive(&okno);
        EXPECT_TRUE(okno.Edit1->hasFocus());
        // An apostrophe pasted unescaped into an SQL literal would end it early, and the Polish
        // capitals would show a wrong character set on the way to the table.
        typeText(okno.Edit1, QStringLiteral("O'Brien ŁÓDŹ"));
        QTest::keyClick(&okno, Qt::Key_F9);
        EXPECT_EQ(okno.result(), QDialog::Accepted);
        // Name and state are joined so that one query checks both; a NULL in either makes the
        // whole result NULL and fails the comparison.
        EXPECT_EQ(scalar(QStringLiteral("SELECT NAZWA || '/' || STAN FROM %1 WHERE %2 = %3")
                             .arg(QLatin1String(c.table), QLatin1String(c.key))
                             .arg(okno.NOWY_ID)),
                  QStringLiteral("O'Brien ŁÓDŹ/OK"));
    }
}

TEST_F(PoradniaEdycjaTest, AnotherTaskLoadsNothing)
{
    TF_poradnia okno;
    // Tasks 1 to 3 are the ones loaded above, so 4 is the first number past them. NOWY_ID staying
    // 0 shows that no key was kept.
    EXPECT_FALSE(okno.zaladuj_dane(4, 0));
    EXPECT_EQ(okno.NOWY_ID, 0);
}

TEST_F(PoradniaEdycjaTest, CancelWritesNothingButUsesTheKey)
{
    const int clinics = scalar(QStringLiteral("SELECT COUNT(*) FROM SL_PORADNIA")).toInt();
    TF_poradnia okno;
    ASSERT_TRUE(okno.zaladuj_dane(1, 0));
    showActive(&okno);
    typeText(okno.Edit1, QStringLiteral("NOWA"));
    QTest::keyClick(&okno, Qt::Key_F10);
    EXPECT_EQ(okno.result(), QDialog::Rejected);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM SL_PORADNIA")).toInt(), clinics);
    // The key is drawn while loading and a generator does not go back on Cancel, so it still
    // stands at NOWY_ID although no row has that key.
    EXPECT_EQ(generator("GEN_SL_PORADNIA"), okno.NOWY_ID);
}

TEST_F(PoradniaEdycjaTest, EmptyOrLongNamesNeverReachTheProcedure)
{
    const int wards = scalar(QStringLiteral("SELECT COUNT(*) FROM SL_ODDZIAL")).toInt();
    TF_poradnia okno;
    ASSERT_TRUE(okno.zaladuj_dane(2, 0));
    showActive(&okno);
    // Three blanks are typed rather than nothing, so the check must treat a name of spaces as
    // empty.
    typeText(okno.Edit1, QStringLiteral("   "));
    QTest::keyClick(&okno, Qt::Key_F9);
    EXPECT_TRUE(okno.isVisible()) << "an empty name keeps the dialog open";
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("Wpisz nazwę !"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM SL_ODDZIAL")).toInt(), wards);

    // The refused blanks are still in the field and would count towards the length of the next
    // name.
    okno.Edit1->clear();
    // Of 60 typed characters the field keeps 50 and drops 10, and the remark appears while typing,
    // before F9.
    typeText(okno.Edit1, QString(60, QLatin1Char('X')));
    EXPECT_EQ(okno.Edit1->text().size(), TF_poradnia::najdluzszaNazwa);
    EXPECT_EQ(okno.L_uwaga->text(), QStringLiteral("Nazwa może mieć najwyżej 50 znaków."));
    QTest::keyClick(&okno, Qt::Key_F9);
    EXPECT_EQ(okno.result(), QDialog::Accepted);
    EXPECT_EQ(scalar(QStringLiteral("SELECT CHAR_LENGTH(NAZWA) FROM SL_ODDZIAL WHERE ID_ODDZIAL = %1")
                         .arg(okno.NOWY_ID))
                  .toInt(),
              50);
}

TEST_F(PoradniaEdycjaTest, AFailedProcedureClosesWithAbort)
{
    TF_poradnia okno;
    // Loading comes first because the row inserted next needs the key this dialog has drawn.
    ASSERT_TRUE(okno.zaladuj_dane(1, 0));
    // The key is taken meanwhile: the insert breaks the primary key.
    sql(QStringLiteral("INSERT INTO SL_PORADNIA (ID_PORADNIA, NAZWA) VALUES (%1, 'ZAJETA')")
            .arg(okno.NOWY_ID));
    showActive(&okno);
    typeText(okno.Edit1, QStringLiteral("DRUGA"));
    QTest::keyClick(&okno, Qt::Key_F9);
    EXPECT_EQ(okno.result(), TF_poradnia::Abort);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, QStringLiteral("BŁĄD"));
    EXPECT_TRUE(bytesOf(QStringLiteral("error.txt")).contains("[dopisz_sl_nazwa]"));
}

} // namespace
} // namespace kalvora::test
