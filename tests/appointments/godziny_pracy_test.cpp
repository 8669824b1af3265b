// The configuration page "Terminarz": it shows the logged-in member's week, saves what is changed on
// it (slot length, a weekday's hours, days off, being in the book) and refuses hours that hold no slot.
#include "appointments/godziny_pracy.h"
#include "appointments/terminarz_baza.h"
#include "platform/widgets/smooth_button.h"
#include "support/gui.h"
#include "terminarz_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QTest>
#include <QTimeEdit>

using kalvora::appointments::TF_godziny_pracy;

namespace kalvora::test
{
namespace
{

using GodzinyPracyTest = TerminarzTest;

// Opens on member 1 with the values the fixture stored: 15-minute slots, Saturday from 9:00 and no
// hours on Sunday. The weekday arrays start at Monday, so index 0 is Monday, 5 Saturday and 6
// Sunday.
TEST_F(GodzinyPracyTest, ShowsAndSavesTheWeekOfTheMemberChosen)
{
    TF_godziny_pracy strona;
    strona.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&strona));
    EXPECT_EQ(strona.CB_personel->currentData().toInt(), 1);
    EXPECT_TRUE(strona.CHK_przyjmuje->isChecked());
    EXPECT_EQ(strona.SE_dlugosc->value(), 15);
    EXPECT_TRUE(strona.CHK_dzien[0]->isChecked());
    EXPECT_FALSE(strona.CHK_dzien[6]->isChecked());
    EXPECT_FALSE(strona.E_od[6]->isEnabled());
    EXPECT_EQ(strona.E_od[5]->time(), QTime(9, 0));

    strona.SE_dlugosc->setValue(20);
    strona.CHK_dzien[0]->setChecked(false);
    strona.CHK_dzien[6]->setChecked(true);
    strona.E_od[6]->setTime(QTime(10, 0));
    strona.E_do[6]->setTime(QTime(11, 0));
    // The later date goes in first and is added twice, so a count of two with 24 December on top
    // shows both that a repeat is dropped and that the list is ordered by date, not by entry.
    strona.E_wolny->setDate(QDate(2026, 12, 31));
    QTest::mouseClick(strona.B_dodaj_wolny, Qt::LeftButton);
    QTest::mouseClick(strona.B_dodaj_wolny, Qt::LeftButton); // once is enough
    strona.E_wolny->setDate(QDate(2026, 12, 24));
    QTest::mouseClick(strona.B_dodaj_wolny, Qt::LeftButton);
    ASSERT_EQ(strona.L_wolne->count(), 2);
    EXPECT_EQ(strona.L_wolne->item(0)->text(), QStringLiteral("2026-12-24"));
    QTest::mouseClick(strona.B_zapisz, Qt::LeftButton);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("Zapisano."));

    // Read back through the database connection and not from the widgets, which would show the new
    // values even if nothing had been stored.
    const auto g = appointments::wczytaj_godziny(baza->IB_Baza, 1);
    EXPECT_EQ(g.dlugosc, 20);
    EXPECT_FALSE(g.dni[0].pracuje());
    EXPECT_EQ(g.dni[6].od, QTime(10, 0));
    EXPECT_EQ(g.wolne, (QList<QDate>{QDate(2026, 12, 24), QDate(2026, 12, 31)}));
}

// Ten minutes on Wednesday cannot hold a 30-minute slot. The changed length also serves as the
// witness: 15 still stored afterwards means the refused form left it alone.
TEST_F(GodzinyPracyTest, HoursThatHoldNoSlotAreRefusedAndNothingIsSaved)
{
    TF_godziny_pracy strona;
    strona.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&strona));
    strona.E_od[2]->setTime(QTime(12, 0));
    strona.E_do[2]->setTime(QTime(12, 10));
    strona.SE_dlugosc->setValue(30);
    EXPECT_FALSE(strona.zapisz());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(boxes.shown[0].text.startsWith(QStringLiteral("Środa")));
    EXPECT_EQ(appointments::wczytaj_godziny(baza->IB_Baza, 1).dlugosc, 15);

    // A second member joins the book by the tick alone.
    sql(QStringLiteral("INSERT INTO PERSONEL (ID_PERSONEL, ID_ZAKLAD_OPIEKI, NAZWA, NAZWISKO, IMIE, STAN) "
                       "VALUES (7, 1, 'ZIEL', 'Zielińska', 'Ewa', 'OK')"));
    // The new member was inserted behind the page's back, so the page must reload before findData
    // can find 7; otherwise it returns -1.
    strona.zaladuj_dane();
    strona.CB_personel->setCurrentIndex(strona.CB_personel->findData(7));
    // Qt sends activated only when a user picks an entry, not on setCurrentIndex, so the test
    // emits it to act as that choice.
    emit strona.CB_personel->activated(strona.CB_personel->currentIndex());
    EXPECT_FALSE(strona.CHK_przyjmuje->isChecked());
    strona.CHK_przyjmuje->setChecked(true);
    // No times are typed, so the save relies on what Monday's fields already hold.
    strona.CHK_dzien[0]->setChecked(true);
    EXPECT_TRUE(strona.zapisz());
    EXPECT_EQ(appointments::lekarze(baza->IB_Baza).size(), 2);
}

} // namespace
} // namespace kalvora::test
