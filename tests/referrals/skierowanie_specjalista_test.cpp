// The visit's documents window on a real database, driven by keys: the three lists, adding through
// the editor of the tab, the lock of a printed referral, removing, printing with and without the
// confirmation, and the visit card printed afterwards: its documents with the mark of the printed one.
#include "app/okna.h"
#include "referrals/skierowanie_specjalista.h"
#include "referrals/skierowanie_specjalista_edycja.h"
#include "referrals/skierowanie_szpital_edycja.h"
#include "referrals_fixture.h"
#include "support/pdf_reader.h"
#include "visit_card_fixture.h"

#include "platform/widgets/data_grid.h"
#include "platform/widgets/lookup_combo.h"
#include "support/windows.h"

#include <QFile>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

using kalvora::referrals::TF_skierowanie_specjalista;

namespace kalvora::test
{
namespace
{

const QString blokada = QStringLiteral("Blokada - skierowanie było wydrukowane !");

// Adds the ids of two clinics to the shared fixture, with helpers that insert a specialist
// referral, press a key in the window and find the green marks on a rendered page.
class SkierowanieSpecjalistaTest : public ReferralsTest
{
protected:
    int kardiologia = 0;
    int okulistyka = 0;

    void SetUp() override
    {
        ReferralsTest::SetUp();
        // The clinics are looked up by name among the rows the database already has, so the tests
        // do not depend on their ids.
        kardiologia =
            scalar(QStringLiteral("SELECT ID_PORADNIA FROM SL_PORADNIA WHERE NAZWA = 'KARDIOLOGICZNEJ'"))
                .toInt();
        okulistyka =
            scalar(QStringLiteral("SELECT ID_PORADNIA FROM SL_PORADNIA WHERE NAZWA = 'OKULISTYCZNEJ'"))
                .toInt();
    }

    // Inserts a referral of kind 1 with a fixed diagnosis and returns its id. A `druk` of 1 makes
    // it a printed one without going through a print; the clinic id is not checked here, which
    // lets a test pass one that has no row.
    int specialist(int poradnia, int druk = 0)
    {
        return addReferral(1, {{QStringLiteral("PORADNIA_ID"), QString::number(poradnia)},
                               {QStringLiteral("KOD_ICD10"), QStringLiteral("'I10'")},
                               {QStringLiteral("ROZPOZNANIE"), QStringLiteral("'Nadciśnienie'")},
                               {QStringLiteral("DRUK"), QString::number(druk)}});
    }

    static void press(TF_skierowanie_specjalista &okno, Qt::Key key)
    {
        // Qt shortcuts fire in the active window, so the window is activated before each key; an
        // editor or an earlier window may have been active since.
        QApplication::setActiveWindow(&okno);
        QTest::keyClick(&okno, key);
    }

    // The printed marks on a page rendered at `dpi`, as boxes in millimetres. The mark (RYSUNKI picture 2)
    // is a green tick and nothing else on the card is green, so each run of pixel rows holding green is
    // one mark; runs less than a millimetre apart are one (the lines are 6 mm apart).
    static constexpr qreal dpi = 150;
    // Scans the page row by row and grows a box around the green pixels. A gap in the rows starts
    // a new box, while a gap within a row does not: two green spots side by side come back as one
    // mark.
    static QVector<QRectF> printedMarks(const QImage &page)
    {
        // Pixels per millimetre: 150 / 25.4 is about 5.9, so the page must be rendered at the same
        // `dpi` or the boxes come out in the wrong scale.
        const qreal mm = dpi / 25.4;
        QVector<QRectF> marks;
        // Far enough above the page that the first green pixel, even in row 0, starts a new box;
        // marks.last() is therefore not reached while the list is empty.
        int lastRow = -1000;
        for (int y = 0; y < page.height(); ++y) {
            for (int x = 0; x < page.width(); ++x) {
                const QRgb p = page.pixel(x, y);
                // White, grey and black have equal channels and give 0, so text and paper are
                // passed over. A pixel of 0, 128, 0 gives 128 and counts; a faint edge below 30
                // does not.
                if (qGreen(p) - qMax(qRed(p), qBlue(p)) < 30)
                    continue;
                const QRectF pixel(x / mm, y / mm, 1 / mm, 1 / mm);
                // With 5.9 pixels to the millimetre, a green row 5 below the last one joins its
                // box and one 6 below opens another.
                if (y - lastRow > mm)
                    marks.append(pixel);
                else
                    marks.last() = marks.last().united(pixel);
                lastRow = y;
            }
        }
        return marks;
    }

    // The id of the referral the window would act on, read from the current row of the open tab's
    // list.
    int current(TF_skierowanie_specjalista &okno)
    {
        return okno.lista_zakladki().field(QStringLiteral("ID_WIZYTA_SKIEROWANIE")).toInt();
    }
};

// F6, F7 and F8 correct, remove and print the current row. With no row they must do nothing in
// each of the three tabs: no box, no print.
TEST_F(SkierowanieSpecjalistaTest, AVisitWithoutReferralsShowsThreeEmptyTabsAndActionsDoNothing)
{
    auto okno = otworz<TF_skierowanie_specjalista>(wizyta);
    EXPECT_EQ(okno->windowTitle(), QStringLiteral("Skierowania, Druki, Zaświadczenia"));
    EXPECT_TRUE(okno->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(okno->PageControl1->currentWidget(), okno->TabSheet_specjalista);
    EXPECT_EQ(okno->PageControl1->tabText(1), QStringLiteral("Skierowanie do szpitala"));
    EXPECT_EQ(okno->S_08->columnCaption(1), QStringLiteral("Prośba o"));
    for (int tab = 0; tab < 3; ++tab) {
        SCOPED_TRACE(tab);
        okno->PageControl1->setCurrentIndex(tab);
        EXPECT_TRUE(okno->lista_zakladki().isOpen());
        EXPECT_TRUE(okno->lista_zakladki().isEmpty());
        for (Qt::Key key : {Qt::Key_F6, Qt::Key_F7, Qt::Key_F8})
            press(*okno, key);
    }
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(prints, 0);
}

TEST_F(SkierowanieSpecjalistaTest, ListsShowOnlyReferralsWhoseClinicOrWardExists)
{
    specialist(kardiologia);
    specialist(99999);
    addReferral(2, {{QStringLiteral("PORADNIA_ID"), QStringLiteral("99999")}});
    // PORADNIA_ID holds a ward here and a clinic in a referral of kind 1, so the same column is
    // matched against different lists.
    const int szpital =
        addReferral(2, {{QStringLiteral("PORADNIA_ID"), QStringLiteral("3")},
                        {QStringLiteral("NAZWA_PORADNI"), QStringLiteral("'SZPITAL MIEJSKI'")}});
    const int pracownia = addReferral(3, {{QStringLiteral("UWAGI"), QStringLiteral("'USG tarczycy'")}});
    auto okno = otworz<TF_skierowanie_specjalista>(wizyta);
    EXPECT_EQ(okno->p_skierowanie_wizyta.rowCount(), 1);
    EXPECT_EQ(okno->p_skierowanie_wizyta.field(QStringLiteral("PORADNIA")).toString(),
              QStringLiteral("KARDIOLOGICZNEJ"));
    // specialist() gives no kind of advice, so this is the text for a row left at the column's
    // default.
    EXPECT_EQ(okno->p_skierowanie_wizyta.field(QStringLiteral("RODZAJ_OPIS")).toString(),
              QStringLiteral("poradę specjalistyczną"));
    EXPECT_EQ(okno->p_skierowanie_szpital.rowCount(), 1);
    EXPECT_EQ(okno->p_skierowanie_szpital.field(QStringLiteral("ID_WIZYTA_SKIEROWANIE")).toInt(), szpital);
    EXPECT_EQ(okno->p_skierowanie_szpital.field(QStringLiteral("N_SL")).toString(),
              QStringLiteral("ANESTEZJOLOGII I INTENSYWNEJ TERAPII"));
    EXPECT_EQ(okno->p_s_pracownia.rowCount(), 1) << "a laboratory referral needs no kind row";
    EXPECT_EQ(okno->p_s_pracownia.field(QStringLiteral("ID_WIZYTA_SKIEROWANIE")).toInt(), pracownia);
}

TEST_F(SkierowanieSpecjalistaTest, AddedReferralIsListedAndCurrent)
{
    // A row is there beforehand, so the test can tell the added referral from one that is current
    // merely by being alone.
    specialist(okulistyka);
    auto okno = otworz<TF_skierowanie_specjalista>(wizyta);
    // The callback is registered before the key is pressed, because the editor is modal and the
    // press does not return until it is closed. The flag tells afterwards whether the editor
    // opened at all.
    auto ran = whenModal<referrals::TF_Skierowanie_specjalista_edycja>(
        [this](referrals::TF_Skierowanie_specjalista_edycja &d) {
            choose(d.CB_poradnia, kardiologia);
            QTest::keyClick(&d, Qt::Key_F9);
        });
    press(*okno, Qt::Key_F2);
    ASSERT_TRUE(*ran);
    EXPECT_EQ(okno->p_skierowanie_wizyta.rowCount(), 2);
    EXPECT_EQ(okno->p_skierowanie_wizyta.field(QStringLiteral("PORADNIA")).toString(),
              QStringLiteral("KARDIOLOGICZNEJ"));

    // A cancelled editor changes nothing; the hospital tab opens its own editor.
    okno->PageControl1->setCurrentWidget(okno->TabSheet_szpital);
    auto cancelled = whenModal<referrals::TF_Skierowanie_szpital_edycja>(
        [](referrals::TF_Skierowanie_szpital_edycja &d) { QTest::keyClick(&d, Qt::Key_F10); });
    press(*okno, Qt::Key_F2);
    ASSERT_TRUE(*cancelled);
    EXPECT_TRUE(okno->p_skierowanie_szpital.isEmpty());
    // One row from the start and one added with F9; the cancelled hospital editor left no third.
    EXPECT_EQ(referralCount(), 2);
}

TEST_F(SkierowanieSpecjalistaTest, CorrectedSpecialistReferralStaysCurrent)
{
    const int pierwsze = specialist(okulistyka);
    specialist(kardiologia);
    auto okno = otworz<TF_skierowanie_specjalista>(wizyta);
    // F6 works on the current row, so the row to be corrected is made current and its id checked
    // before the key is pressed.
    ASSERT_TRUE(okno->p_skierowanie_wizyta.first());
    ASSERT_EQ(current(*okno), pierwsze);
    auto ran = whenModal<referrals::TF_Skierowanie_specjalista_edycja>(
        [](referrals::TF_Skierowanie_specjalista_edycja &d) {
            d.RB_leczenie->click();
            QTest::keyClick(&d, Qt::Key_F9);
        });
    press(*okno, Qt::Key_F6);
    ASSERT_TRUE(*ran);
    EXPECT_EQ(current(*okno), pierwsze);
    // The new text shows that the change was saved and that the list was read again, not just that
    // the row stayed current.
    EXPECT_EQ(okno->p_skierowanie_wizyta.field(QStringLiteral("RODZAJ_OPIS")).toString(),
              QStringLiteral("objęcie leczeniem specjalistycznym"));
}

TEST_F(SkierowanieSpecjalistaTest, AReferralRemovedAtAnotherDeskLeavesTheList)
{
    const int id = specialist(kardiologia);
    auto okno = otworz<TF_skierowanie_specjalista>(wizyta);
    // Deleted behind the window's back: the open list still holds the row, so F6 has to find out
    // from the database that it is gone.
    sql(QStringLiteral("DELETE FROM WIZYTA_SKIEROWANIE WHERE ID_WIZYTA_SKIEROWANIE = %1").arg(id));
    // The callback is empty because the editor must not open; the flag staying false is the check.
    auto editor = whenModal<referrals::TF_Skierowanie_specjalista_edycja>(
        [](referrals::TF_Skierowanie_specjalista_edycja &) {});
    press(*okno, Qt::Key_F6);
    EXPECT_FALSE(*editor);
    EXPECT_TRUE(okno->p_skierowanie_wizyta.isEmpty());
}

TEST_F(SkierowanieSpecjalistaTest, PrintedReferralRefusesCorrectionAndRemoval)
{
    const int id = specialist(kardiologia, 1);
    auto okno = otworz<TF_skierowanie_specjalista>(wizyta);
    auto editor = whenModal<referrals::TF_Skierowanie_specjalista_edycja>(
        [](referrals::TF_Skierowanie_specjalista_edycja &) {});
    press(*okno, Qt::Key_F6);
    press(*okno, Qt::Key_F7);
    EXPECT_FALSE(*editor);
    // One box for F6 and one for F7; a removal question in place of the lock would fail on its
    // text below.
    ASSERT_EQ(boxes.shown.size(), 2u);
    for (const core::MessageRequest &box : boxes.shown) {
        EXPECT_EQ(box.caption, QStringLiteral("Komunikat"));
        EXPECT_EQ(box.text, blokada);
        EXPECT_EQ(box.icon, QMessageBox::Information);
    }
    // Reading the column back shows that the row still exists and kept its mark.
    EXPECT_EQ(column(id, QStringLiteral("DRUK")).toInt(), 1);
}

TEST_F(SkierowanieSpecjalistaTest, RemovalAsksFirst)
{
    const int id = specialist(kardiologia);
    auto okno = otworz<TF_skierowanie_specjalista>(wizyta);
    // The answer is set before the key, since the question is asked and answered during the press.
    boxes.answer(QMessageBox::No);
    press(*okno, Qt::Key_F7);
    EXPECT_EQ(referralCount(), 1);
    boxes.answer(QMessageBox::Yes);
    press(*okno, Qt::Key_F7);
    // Both questions are kept in order, so index 1 is the one answered with Yes.
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[1].text, QStringLiteral("Czy na pewno usunąć ?"));
    EXPECT_EQ(referralCount(QStringLiteral("ID_WIZYTA_SKIEROWANIE = %1").arg(id)), 0);
    EXPECT_TRUE(okno->p_skierowanie_wizyta.isEmpty());
}

// Runs the same print three times with different outcomes and checks the mark in the table, in the
// list and through the lock it puts on correction.
TEST_F(SkierowanieSpecjalistaTest, OnlyAConfirmedPrintMarksTheReferral)
{
    struct Case {
        const char *name;
        bool printGoesAhead;
        QMessageBox::StandardButton answer;
        int druk;
        size_t questions;
    };
    // The cancelled case expects no question, so its Yes must stay unused; if the question were
    // asked after all, the referral would be marked and the case would fail.
    const Case cases[] = {
        {"cancelled in the print dialog", false, QMessageBox::Yes, 0, 0},
        {"printed, not confirmed", true, QMessageBox::No, 0, 1},
        {"printed and confirmed", true, QMessageBox::Yes, 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sql(QStringLiteral("DELETE FROM WIZYTA_SKIEROWANIE"));
        const int id = specialist(kardiologia);
        boxes.shown.clear();
        // Drops the answer left over from the cancelled case, which would otherwise be waiting
        // when the next one asks.
        boxes.answers.clear();
        boxes.answer(c.answer);
        printsGoAhead = c.printGoesAhead;
        auto okno = otworz<TF_skierowanie_specjalista>(wizyta);
        press(*okno, Qt::Key_F8);
        // Holds for the cancelled case too, because the fixture's handler stores the request
        // before it refuses.
        EXPECT_EQ(lastPrint.printerName, QStringLiteral("Default"));
        ASSERT_EQ(boxes.shown.size(), c.questions);
        if (c.questions) {
            EXPECT_EQ(boxes.shown[0].text, QStringLiteral("Wydruk prawidłowy ?"));
        }
        EXPECT_EQ(column(id, QStringLiteral("DRUK")).toInt(), c.druk);
        EXPECT_EQ(okno->p_skierowanie_wizyta.field(QStringLiteral("DRUK")).toInt(), c.druk)
            << "the list reopened";

        // Open for correction unless printed.
        boxes.shown.clear();
        auto editor = whenModal<referrals::TF_Skierowanie_specjalista_edycja>(
            [](referrals::TF_Skierowanie_specjalista_edycja &d) { QTest::keyClick(&d, Qt::Key_F10); });
        press(*okno, Qt::Key_F6);
        // With DRUK 0 the editor opens and no box appears; with DRUK 1 the editor stays shut and
        // the lock message is the one box.
        EXPECT_EQ(*editor, c.druk == 0);
        EXPECT_EQ(boxes.shown.size(), c.druk == 0 ? 0u : 1u);
    }
}

TEST_F(SkierowanieSpecjalistaTest, OnlyTheCurrentReferralIsPrinted)
{
    specialist(okulistyka);
    specialist(kardiologia);
    auto okno = otworz<TF_skierowanie_specjalista>(wizyta);
    ASSERT_TRUE(okno->p_skierowanie_wizyta.first());
    // The question after the print needs an answer; No leaves the referral unmarked, which does
    // not matter to the printed page.
    boxes.answer(QMessageBox::No);
    press(*okno, Qt::Key_F8);
    ASSERT_EQ(prints, 1);
    PdfReader pdf(printedPdf);
    ASSERT_TRUE(pdf.isOpen());
    EXPECT_EQ(pdf.pageCount(), 1);
    const QString text = pdf.text(0);
    EXPECT_TRUE(text.contains(QStringLiteral("OKULISTYCZNEJ"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("KARDIOLOGICZNEJ")));
}

TEST_F(SkierowanieSpecjalistaTest, TheVisitCardListsTheDocumentsWithTheMarkOnlyBesideThePrintedOne)
{
    // The card joins the clinic's name and the diagnosis code; I10 is the code specialist()
    // writes.
    const QString poradnia = QStringLiteral("SKIEROWANIE DO PORADNI: KARDIOLOGICZNEJ; I10");
    const QString badanie = QStringLiteral("SKIEROWANIE NA BADANIE: USG tarczycy; E04");
    specialist(kardiologia);
    addReferral(3, {{QStringLiteral("UWAGI"), QStringLiteral("'USG tarczycy'")},
                    {QStringLiteral("KOD_ICD10"), QStringLiteral("'E04'")}});
    auto okno = otworz<TF_skierowanie_specjalista>(wizyta);
    boxes.answer(QMessageBox::Yes);
    press(*okno, Qt::Key_F8);
    ASSERT_EQ(prints, 1);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("Wydruk prawidłowy ?"));
    // The window is closed first, so the card is printed from what was stored in the database.
    okno.reset();

    const QString karta = file(QStringLiteral("karta.pdf"));
    ASSERT_TRUE(printVisitCard(pacjent, wizyta, karta));
    PdfReader pdf(karta);
    ASSERT_EQ(pdf.pageCount(), 1);
    const QString text = pdf.text(0);
    for (const QString &expected : {QStringLiteral("Druki"), poradnia, badanie})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << " in " << text.toStdString();

    const QVector<Word> words = pdf.words(0);
    // The semicolon is part of the word because the card sets it right after the name, with a
    // space behind it.
    const Word *wydrukowane = findWord(words, QStringLiteral("KARDIOLOGICZNEJ;"));
    const Word *niewydrukowane = findWord(words, QStringLiteral("tarczycy;"));
    ASSERT_NE(wydrukowane, nullptr);
    ASSERT_NE(niewydrukowane, nullptr);
    // More than 4 mm between the lines makes the 2 mm tolerance below unambiguous: a mark that
    // near to one line cannot be as near to the other.
    ASSERT_GT(qAbs(wydrukowane->boxMm.center().y() - niewydrukowane->boxMm.center().y()), 4.0)
        << "the documents are on lines of their own";
    const QVector<QRectF> znaki = printedMarks(pdf.render(0, dpi));
    // Exactly one mark, so the document that was not printed has none.
    ASSERT_EQ(znaki.size(), 1);
    // The mark stands in its 5 mm box at the right end of the printed document's line.
    EXPECT_NEAR(znaki[0].center().y(), wydrukowane->boxMm.center().y(), 2.0);
    // The box spans 192 to 197 mm across the page; half a millimetre, about three pixels, is
    // allowed on either side for the rendering.
    EXPECT_GE(znaki[0].left(), 10 + 182 - 0.5);
    EXPECT_LE(znaki[0].right(), 10 + 187 + 0.5);
}

TEST_F(SkierowanieSpecjalistaTest, TheVisitWindowOpensTheDocumentsThroughItsHook)
{
    KeptWindows kept;
    app::zainstaluj_okna();
    ASSERT_TRUE(core::okna().dokumentyWizyty);
    specialist(kardiologia);
    // Starts at -1 so that a callback that did not run differs from an empty list, which would
    // give 0.
    int listed = -1;
    auto ran = whenModal<TF_skierowanie_specjalista>([&listed](TF_skierowanie_specjalista &d) {
        listed = d.p_skierowanie_wizyta.rowCount();
        QTest::keyClick(&d, Qt::Key_F9);
    });
    // Returns after the callback has closed the window with F9, so the row count and the saved
    // grid file can be checked right away.
    EXPECT_TRUE(core::okna().dokumentyWizyty(nullptr, wizyta));
    EXPECT_TRUE(*ran);
    EXPECT_EQ(listed, 1);
    EXPECT_TRUE(QFile::exists(file(QStringLiteral("siatka.ini")))) << "closing saves the grids' columns";
    EXPECT_TRUE(bytesOf(QStringLiteral("siatka.ini")).contains("[S_10]"));
}

} // namespace
} // namespace kalvora::test
