// The prescription and the dosage sheet printed to PDF and read back: the four Interleaved 2 of 5
// codes decoded by zbar from a 300 dpi rendering, texts found by poppler where the form puts them,
// the codes that the settings leave off, the number drawn, and the patient block's font.
#include "prescriptions/prescriptions_fixture.h"
#include "prescriptions/wizyta_prosta_recepta.h"

#include "core/baza.h"
#include "core/hasla.h"
#include "platform/db/connection.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/report/printing.h"
#include "platform/report/report.h"
#include "reports/wydruk_recepty.h"
#include "support/pdf_reader.h"

#include <QFile>

using kalvora::prescriptions::TF_wizyta_prosta_recepta;
using kalvora::prescriptions::z_cyfra_kontrolna;

namespace kalvora::test
{
namespace
{

// Prints a seeded visit's prescription and dosage sheet to a PDF and checks what can be read back
// from it, together with the numbers recorded as issued in the database. A test loads the visit
// with zaladuj_dane, prepares pages with przygotuj_recepte or przygotuj_dawkowanie, and prints
// them when the paper itself matters. Preparing a numbered prescription already draws its number,
// so the tests of numbering stop there. Expected positions are in millimetres from the page
// corner: these two 7 mm offsets are added to a text's place on the form.
constexpr qreal lewy = 7, gora = 7;
// The page footer starts 41 mm above the 15 mm bottom margin of the 210 mm page.
constexpr qreal stopka = 210 - 15 - 41;

// Each test starts from one visit with two drugs marked for printing, a pool of three numbers and
// numbering switched on. Tests that need something else change it by SQL or by the setters before
// loading the visit.
class WydrukReceptyTest : public PrescriptionsTest
{
protected:
    void SetUp() override
    {
        // The base goes first: the statements below update rows and use the visit that it
        // supplies.
        PrescriptionsTest::SetUp();
        sql({QStringLiteral(
                 "UPDATE KALVORA_NAZWA SET NAZWA = 'Gabinet Lekarski Testowy', REGON = '123456785'"),
             QStringLiteral("UPDATE PERSONEL SET NAZWISKO = 'NOWAK', IMIE = 'ANNA', NR_PRAWA_KOD = '1234567' "
                            "WHERE ID_PERSONEL = 1")});
        // APAP is added before IBUPROM, and the fixture's own defaults supply whatever is not
        // given here. IBUPROM gets its form, strength and pack spelled out because tests look for
        // them in the printed line.
        const int apap = addDrug(QStringLiteral("APAP"));
        const int ibuprom = addDrug(QStringLiteral("IBUPROM"), QStringLiteral("30%"), QStringLiteral("kaps."),
                                    QStringLiteral("200 mg"), QStringLiteral("10 szt."), QString());
        addVisitDrug(apap);
        addVisitDrug(ibuprom);
        // Marking comes after both drugs are added, since the update reaches only rows that exist.
        // With no drug marked, zaladuj_dane returns false and there is nothing to print.
        sql(QStringLiteral("UPDATE WIZYTA_LEKI SET DRUK = 1 WHERE ID_WIZYTA = %1").arg(wizyta));
        // The size of the pool matters: the tests that run it dry expect three draws to succeed
        // and the fourth to fail.
        pula = addPool(QStringLiteral("Pula"), 1, 3);
        setNumbered(true);
    }

    // Key of the pool made in SetUp, used to ask the database how many numbers are left in it.
    int pula = 0;

    // Prepares and prints the prescription as the drugs window does; the printout object is kept.
    std::unique_ptr<TF_wizyta_prosta_recepta> printPrescription()
    {
        auto wydruk = std::make_unique<TF_wizyta_prosta_recepta>();
        printWith(*wydruk);
        return wydruk;
    }
    // The same with a printout object that served earlier prescriptions of the window.
    void printWith(TF_wizyta_prosta_recepta &wydruk)
    {
        // A failed EXPECT does not stop the method, so a load that fails may be followed by
        // further failures; the first one reported is the cause.
        EXPECT_TRUE(wydruk.zaladuj_dane(wizyta));
        // Fits the patient block's type to the data just loaded, so it stands after the load and
        // before the pages are prepared from the form.
        wydruk.sprawdz_wymiary();
        report::PreparedReport strony;
        // With numbering on, this call draws a number and records it as issued, so every call to
        // printWith uses up one number of the pool.
        EXPECT_TRUE(wydruk.przygotuj_recepte(strony));
        EXPECT_EQ(strony.pageCount(), 1);
        // Sends what is printed to printedPdf. One call lasts for the later prints of a test: the
        // long-texts test prints its dosage sheet without repeating it.
        printsToPdf();
        EXPECT_TRUE(report::print(strony));
    }

    // The codes zbar reads inside a rectangle of the page (mm), with a little white around it.
    static QStringList codesIn(const QImage &page, QRectF mm)
    {
        // Pixels per millimetre, about 11.8. It holds only for a page rendered at 300 dpi, so
        // callers must pass pdf.render(0, 300).
        const qreal dpmm = 300 / 25.4;
        // The bars need a quiet zone to be recognised, so the cutout is widened by 2 mm at the
        // sides and 1 mm above and below. The REGON code's {63.5, 36.5, 28, 8} becomes {61.5,
        // 35.5, 32, 10}, about 378 pixels wide.
        mm.adjust(-2, -1, 2, 1);
        const QRect px(int(mm.x() * dpmm), int(mm.y() * dpmm), int(mm.width() * dpmm),
                       int(mm.height() * dpmm));
        return decodeBarcodes(page.copy(px));
    }
};

// Cutting out each code's own rectangle ties the digits to a place: a code that decodes well but
// stands elsewhere on the page still fails.
TEST_F(WydrukReceptyTest, TheFourCodesDecodeToExactlyTheirDigits)
{
    auto wydruk = printPrescription();
    EXPECT_EQ(wydruk->NUMER, number(1));
    PdfReader pdf(printedPdf);
    ASSERT_TRUE(pdf.isOpen());
    ASSERT_EQ(pdf.pageCount(), 1);
    EXPECT_NEAR(pdf.pageSizeMm(0).width(), 99, 0.5);
    EXPECT_NEAR(pdf.pageSizeMm(0).height(), 210, 0.5);
    const QImage page = pdf.render(0, 300);

    // The code is built as 2, the nine REGON digits 123456785, then 000, which makes 13 digits,
    // and the check digit 5 as the fourteenth.
    EXPECT_EQ(codesIn(page, {lewy + 56.5, gora + 29.5, 28, 8}),
              QStringList{QStringLiteral("21234567850005")});
    // Interleaved 2 of 5 encodes digits in pairs, so the length must be even: the 11 digits of the
    // PESEL become 12 with the check digit.
    EXPECT_EQ(codesIn(page, {lewy + 39, gora + 61, 24.3, 6}),
              QStringList{z_cyfra_kontrolna(QStringLiteral("85031512344"))});
    // The licence 1234567 is coded with 30 in front of it, nine digits that the check digit brings
    // to ten. stopka is measured from the top of the page, so gora is not added to it.
    EXPECT_EQ(codesIn(page, {lewy + 55, stopka + 34, 16.9, 6}),
              QStringList{z_cyfra_kontrolna(QStringLiteral("301234567"))});
    // The code is centred in the 85 mm between the side margins: (85 - 54.8) / 2 = 15.1, so it
    // starts 22.1 mm from the page edge. The number is compared as the pool holds it, with no
    // check digit added here.
    EXPECT_EQ(codesIn(page, {lewy + (85 - 54.8) / 2, stopka + 0.5, 54.8, 10}), QStringList{number(1)});
    // Decoding the whole page shows that there is no fifth code outside the four rectangles.
    EXPECT_EQ(decodeBarcodes(page).size(), 4);

    // Digits are printed under the REGON and the number only.
    const QString tekst = pdf.text(0);
    EXPECT_TRUE(tekst.contains(QStringLiteral("21234567850005")));
    // The texts sought carry the check digit, which tells them from the plain PESEL and licence
    // number that the form prints as ordinary text.
    EXPECT_FALSE(tekst.contains(z_cyfra_kontrolna(QStringLiteral("301234567"))));
    EXPECT_FALSE(tekst.contains(z_cyfra_kontrolna(QStringLiteral("85031512344"))));
}

// The doctor's name, the licence as text and the licence as a code must come from the same login.
// The second doctor differs from the seeded one in all of them, so a mix of the two would show.
TEST_F(WydrukReceptyTest, TheDoctorLoggedInIsTheOnePrinted)
{
    sql(QStringLiteral("INSERT INTO PERSONEL (ID_PERSONEL, ID_ZAKLAD_OPIEKI, NAZWA, NAZWISKO, IMIE, HASLO, "
                       "NR_PRAWA_KOD, STAN) VALUES (2, 1, 'ewa', 'ZIELIŃSKA', 'EWA', '%1', '7654321', 'OK')")
            .arg(core::hashStaffPassword(QStringLiteral("druga"))));
    // An ASSERT, because after a failed login the checks below would say nothing about which
    // doctor gets printed.
    ASSERT_TRUE(baza->autoryzacja(QStringLiteral("ewa"), QStringLiteral("druga")));
    printPrescription();
    PdfReader pdf(printedPdf);
    ASSERT_TRUE(pdf.isOpen());
    const QString tekst = pdf.text(0);
    EXPECT_TRUE(tekst.contains(QStringLiteral("ZIELIŃSKA EWA"))) << tekst.toStdString();
    EXPECT_TRUE(tekst.contains(QStringLiteral("7654321")));
    EXPECT_FALSE(tekst.contains(QStringLiteral("NOWAK"))) << tekst.toStdString();
    EXPECT_EQ(codesIn(pdf.render(0, 300), {lewy + 55, stopka + 34, 16.9, 6}),
              QStringList{z_cyfra_kontrolna(QStringLiteral("307654321"))});
}

TEST_F(WydrukReceptyTest, TextsStandWhereTheFormPutsThem)
{
    printPrescription();
    PdfReader pdf(printedPdf);
    ASSERT_TRUE(pdf.isOpen());
    // Only the first word of a text is looked up, since its left and top edges are also those of
    // the text. The half-millimetre tolerance leaves room for the small gap inside the box.
    const QVector<Word> slowa = pdf.words(0);
    // Each text starts at its object, inside it by the memo's small gaps.
    struct Case {
        const char *word;
        qreal x, y;
    } cases[] = {
        {"Recepta", lewy + 1, gora + 0},       {"Pacjent", lewy + 0, gora + 38},
        {"Oddział", lewy + 68, gora + 39},     {"PESEL", lewy + 0, gora + 63},
        {"85031512344", lewy + 14, gora + 63}, {"Rp.", lewy + 0, gora + 69},
        {"Odpłatność", lewy + 67, gora + 69},  {"Data", lewy + 0, stopka + 10},
        {"Dane", lewy + 37, stopka + 10},      {"wydruk", lewy + 37, stopka + 37},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.word);
        const Word *w = findWord(slowa, QString::fromUtf8(c.word));
        ASSERT_NE(w, nullptr) << pdf.text(0).toStdString();
        EXPECT_NEAR(w->boxMm.left(), c.x, 0.5);
        EXPECT_NEAR(w->boxMm.top(), c.y, 0.5);
    }
    // The first drug's line is centred in its 14.5 mm band under the 12 mm column header.
    const Word *apap = findWord(slowa, QStringLiteral("APAP"));
    ASSERT_NE(apap, nullptr);
    // The band runs from 7 + 69 + 12 = 88 mm to 102.5 mm, and the word has to lie wholly within
    // it.
    EXPECT_GT(apap->boxMm.top(), gora + 69 + 12);
    EXPECT_LT(apap->boxMm.bottom(), gora + 69 + 12 + 14.5);
    EXPECT_TRUE(pdf.text(0).contains(QStringLiteral("IBUPROM kaps. 200 mg 10 szt.")));
    EXPECT_TRUE(pdf.text(0).contains(QStringLiteral("DS. 3 x 1")));
}

TEST_F(WydrukReceptyTest, TheAgeIsInFullYearsOnTheDayOfThePrescription)
{
    // The prescription is dated 22 December 2026; unnumbered, so every print is like the first.
    setNumbered(false);
    // In 2026 the first patient would be 2026 - 1985 = 41, less one because the birthday has not
    // come yet. For the one born on 29 February the birthday is long past by December, so 2026 -
    // 1984 = 42 stands.
    const std::pair<const char *, const char *> cases[] = {
        {"1985-12-23", " l.40"}, // the birthday is tomorrow
        {"1985-12-22", " l.41"}, // today
        {"1984-02-29", " l.42"}, // born on a leap day
    };
    for (const auto &[urodzony, wiek] : cases) {
        SCOPED_TRACE(urodzony);
        sql(QStringLiteral("UPDATE WIZYTA_PACJENT SET DATA_URODZENIA = '%1' WHERE WIZYTA_ID = %2")
                .arg(QLatin1String(urodzony))
                .arg(wizyta));
        printPrescription();
        PdfReader pdf(printedPdf);
        ASSERT_TRUE(pdf.isOpen());
        EXPECT_TRUE(pdf.text(0).contains(QLatin1String(wiek))) << pdf.text(0).toStdString();
    }
}

// Each case switches off one of the two optional codes and leaves the other on. The REGON and
// licence codes do not depend on these settings, so three codes are expected both times.
TEST_F(WydrukReceptyTest, ThePeselCodeAndTheNumberCodeFollowTheSettings)
{
    struct Case {
        const char *name;
        bool pesel, numbered;
    } cases[] = {
        {"no PESEL code", false, true},
        {"unnumbered", true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setPeselCode(c.pesel);
        setNumbered(c.numbered);
        auto wydruk = printPrescription();
        PdfReader pdf(printedPdf);
        ASSERT_TRUE(pdf.isOpen());
        const QStringList kody = decodeBarcodes(pdf.render(0, 300));
        EXPECT_TRUE(kody.contains(QStringLiteral("21234567850005")));
        EXPECT_EQ(kody.contains(z_cyfra_kontrolna(QStringLiteral("85031512344"))), c.pesel);
        // Either of the first two numbers is accepted: the question here is whether a number is
        // coded at all, not which one.
        EXPECT_EQ(kody.contains(number(1)) || kody.contains(number(2)), c.numbered);
        EXPECT_EQ(kody.size(), 2 + (c.pesel ? 1 : 0) + (c.numbered ? 1 : 0));
        if (!c.numbered) {
            EXPECT_EQ(wydruk->ID_RECEPTA, 0);
            // The single issued number is the one drawn by the numbered case before this one, so
            // the order of the cases matters.
            EXPECT_EQ(count(QStringLiteral("RECEPTA"), QStringLiteral("WYSTAWIONA = 'T'")), 1)
                << "an unnumbered prescription draws no number";
        }
    }
}

// Guards against values kept from an earlier prescription: the first print fills the object with a
// number, settings and practice data, and the second must show none of what has changed since.
TEST_F(WydrukReceptyTest, AKeptPrintoutPrintsWhatWasSavedSinceItsLastPrescription)
{
    TF_wizyta_prosta_recepta wydruk;
    printWith(wydruk);
    EXPECT_EQ(wydruk.NUMER, number(1));

    // Saved elsewhere between two prescriptions of the same window: the settings, the practice's REGON,
    // the doctor's licence and the drugs marked.
    setPeselCode(false);
    setNumbered(false);
    sql({QStringLiteral("UPDATE KALVORA_NAZWA SET REGON = '987654321'"),
         QStringLiteral("UPDATE PERSONEL SET NR_PRAWA_KOD = '7654321' WHERE ID_PERSONEL = 1"),
         QStringLiteral("UPDATE WIZYTA_LEKI SET DRUK = 0 WHERE ID_WIZYTA = %1 AND NAZWA = 'IBUPROM'")
             .arg(wizyta)});
    printWith(wydruk);
    // The first print left the key of an issued number here; an unnumbered one has to reset it to
    // 0.
    EXPECT_EQ(wydruk.ID_RECEPTA, 0);
    PdfReader pdf(printedPdf);
    ASSERT_TRUE(pdf.isOpen());
    const QStringList kody = decodeBarcodes(pdf.render(0, 300));
    // With the PESEL and number codes off, the REGON and licence codes remain, both built from the
    // newly saved values.
    EXPECT_EQ(kody.size(), 2) << kody.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(kody.contains(z_cyfra_kontrolna(QStringLiteral("2987654321000"))));
    EXPECT_TRUE(kody.contains(z_cyfra_kontrolna(QStringLiteral("307654321"))));
    const QString tekst = pdf.text(0);
    EXPECT_TRUE(tekst.contains(QStringLiteral("APAP")));
    EXPECT_FALSE(tekst.contains(QStringLiteral("IBUPROM")));
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(WydrukReceptyTest, PreparingDrawsANumberThatNoOtherDeskCanDrawAgain)
{
    TF_wizyta_prosta_recepta wydruk;
    // Nothing is printed in this test, which shows that the number is taken while the pages are
    // being prepared.
    ASSERT_TRUE(wydruk.zaladuj_dane(wizyta));
    report::PreparedReport strony;
    ASSERT_TRUE(wydruk.przygotuj_recepte(strony));
    const int pierwszy = wydruk.ID_RECEPTA;
    EXPECT_EQ(scalar(QStringLiteral("SELECT NUMER FROM RECEPTA WHERE ID_RECEPTA = %1 AND WYSTAWIONA = 'T'")
                         .arg(pierwszy))
                  .toString(),
              number(1));
    // One of the three numbers is gone from the pool, which leaves two.
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT ILE FROM V_RECEPTY_PULA WHERE ID_RECEPTY_PULA = %1").arg(pula)).toInt(),
        2);
    // Preparing again without reloading the visit does not reuse the first number but draws the
    // next one.
    ASSERT_TRUE(wydruk.przygotuj_recepte(strony));
    EXPECT_EQ(wydruk.NUMER, number(2));

    // The pool runs dry: the failure is told and nothing is claimed.
    ASSERT_TRUE(wydruk.przygotuj_recepte(strony));
    EXPECT_FALSE(wydruk.przygotuj_recepte(strony));
    // The key goes back to 0 after the failure, so the object does not still point at the third
    // number, which was issued to the previous prescription.
    EXPECT_EQ(wydruk.ID_RECEPTA, 0);
    // Checked with ASSERT because back() on an empty list would be undefined behaviour.
    ASSERT_FALSE(boxes.shown.empty());
    EXPECT_EQ(boxes.shown.back().caption, QStringLiteral("BŁĄD"));
}

TEST_F(WydrukReceptyTest, ALongStreetShrinksThePatientBlockOfThisPrescriptionOnly)
{
    sql(QStringLiteral("UPDATE WIZYTA_PACJENT SET ULICA = '%1' WHERE WIZYTA_ID = %2")
            .arg(QString(41, QLatin1Char('U')))
            .arg(wizyta));
    TF_wizyta_prosta_recepta wydruk;
    ASSERT_TRUE(wydruk.zaladuj_dane(wizyta));
    // Looks the object up at every call, so it gives the font size as it is at that moment.
    const auto rozmiar = [&] {
        return wydruk.frxReport1->find<report::TextObject>(QStringLiteral("PacjentPersonalia"))
            ->style()
            .font.pointSizeF();
    };
    // Loading alone leaves the form's 9 points as they are; only sprawdz_wymiary changes the size.
    // The 41 letters of the street are one more than the 8 point limit that the table test below
    // works through for the longest line.
    EXPECT_EQ(rozmiar(), 9);
    wydruk.sprawdz_wymiary();
    EXPECT_EQ(rozmiar(), 6);
    // A new printout object starts again from 9 points, so the change stays within the object that
    // made it.
    EXPECT_EQ(TF_wizyta_prosta_recepta()
                  .frxReport1->find<report::TextObject>(QStringLiteral("PacjentPersonalia"))
                  ->style()
                  .font.pointSizeF(),
              9);
}

// What the form's boxes do not hold in their own type is printed whole in smaller type, inside the box:
// a drug's name of one long word, a street longer than the patient block's line, a dosage of one long
// word on the dosage sheet. Nothing is asked: it all fits once smaller.
TEST_F(WydrukReceptyTest, LongDrugsStreetsAndDosagesArePrintedWholeInsideTheirBoxes)
{
    const QString lek = QStringLiteral("HYDROCHLOROTHIAZIDUM+AMLODIPINUM+VALSARTANUM+RAMIPRILUM");
    const QString ulica = QStringLiteral("UL. GENERAŁA WŁADYSŁAWA ANDERSA-SIKORSKIEGO 123/45");
    // The plus signs leave no spaces in the text, so it cannot be wrapped between words and has to
    // get smaller to fit the width.
    const QString dawkowanie = QStringLiteral("POPIJAJĄC+WODĄ+RANO+POŁUDNIE+WIECZÓR+PRZED+SNEM+PO+POSIŁKU");
    sql({QStringLiteral("UPDATE WIZYTA_LEKI SET NAZWA = '%1', DAWKOWANIE = '%2' WHERE LP = 1")
             .arg(lek, dawkowanie),
         QStringLiteral("UPDATE WIZYTA_PACJENT SET ULICA = '%1' WHERE WIZYTA_ID = %2")
             .arg(ulica)
             .arg(wizyta)});
    // Hides the fixture's member of the same name, so the check at the end of the test is made on
    // this one.
    core::ScriptedMessages boxes;
    const auto inside = [](const QVector<Word> &words, const QString &text, const QRectF &box) {
        for (const QString &part : text.split(QLatin1Char(' '))) {
            const Word *w = findWord(words, part);
            // In a lambda the ASSERT leaves only the lambda; the rest of the test goes on after a
            // word that was not found.
            ASSERT_NE(w, nullptr) << part.toStdString() << " is printed whole";
            EXPECT_TRUE(box.adjusted(-0.5, -0.5, 0.5, 0.5).contains(w->boxMm))
                << part.toStdString() << " inside its box";
        }
    };
    printPrescription();
    {
        // The words are read before the dosage sheet is printed, because both prints go to the
        // same printedPdf.
        const QVector<Word> words = PdfReader(printedPdf).words(0);
        // The drug's box is 67 mm wide, growing down; the patient block 67 x 19 mm at 42 mm.
        inside(words, lek, QRectF(lewy, gora + 69 + 12, 67, stopka - 69 - 12));
        inside(words, ulica, QRectF(lewy, gora + 42, 67, 19));
    }
    TF_wizyta_prosta_recepta wydruk;
    ASSERT_TRUE(wydruk.zaladuj_dane(wizyta));
    report::PreparedReport strony;
    ASSERT_TRUE(wydruk.przygotuj_dawkowanie(strony));
    ASSERT_TRUE(report::print(strony));
    // The sheet's box is as wide as the space between the side margins and ends at the bottom
    // margin: 7 + 188 = 195 mm.
    inside(PdfReader(printedPdf).words(0), dawkowanie, QRectF(lewy, gora, 85, 210 - 15 - gora));
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(WydrukReceptyTest, NoMarkedDrugLoadsNothing)
{
    sql(QStringLiteral("UPDATE WIZYTA_LEKI SET DRUK = 0"));
    TF_wizyta_prosta_recepta wydruk;
    EXPECT_FALSE(wydruk.zaladuj_dane(wizyta));
}

// Numbering is on in the fixture, yet a dosage sheet must take no number: the key stays 0 and no
// row is marked as issued.
TEST_F(WydrukReceptyTest, TheDosageSheetPrintsThePatientAndEachDrugWithItsDosage)
{
    TF_wizyta_prosta_recepta wydruk;
    ASSERT_TRUE(wydruk.zaladuj_dane(wizyta));
    report::PreparedReport strony;
    ASSERT_TRUE(wydruk.przygotuj_dawkowanie(strony));
    EXPECT_EQ(wydruk.ID_RECEPTA, 0);
    EXPECT_EQ(count(QStringLiteral("RECEPTA"), QStringLiteral("WYSTAWIONA = 'T'")), 0);
    printsToPdf();
    ASSERT_TRUE(report::print(strony));
    PdfReader pdf(printedPdf);
    ASSERT_TRUE(pdf.isOpen());
    const QString tekst = pdf.text(0);
    EXPECT_TRUE(tekst.contains(QStringLiteral("KOWALSKI JAN")));
    EXPECT_TRUE(tekst.contains(QStringLiteral("Data wizyty: 2026-12-22")));
    EXPECT_TRUE(tekst.contains(QStringLiteral("Dawkowanie: 3 x 1")));
    EXPECT_TRUE(tekst.contains(QStringLiteral("IBUPROM kaps. 200 mg")));
    // The line break is part of the search: a heading would stand alone on its line, while the
    // drug's own line goes on with a colon.
    EXPECT_FALSE(tekst.contains(QStringLiteral("Dawkowanie\n"))) << "the heading is not printed";
    EXPECT_TRUE(decodeBarcodes(pdf.render(0, 150)).isEmpty());
}

TEST(WydrukRecepty, ThePatientBlockShrinksForLongData)
{
    struct Case {
        int nazwisko, imie, ulica, miasto, rozmiar;
    } cases[] = {
        {14, 10, 10, 10, 9}, // 24 + 6 = 30
        {15, 10, 10, 10, 8}, // 31
        {10, 5, 41, 5, 6},   // a street of 41
        {10, 5, 10, 32, 8},  // 32 + 8 = 40
        {10, 5, 10, 33, 6},  // 41
    };
    for (const Case &c : cases)
        EXPECT_EQ(reports::czcionka_pacjenta(
                      QString(c.nazwisko, QLatin1Char('N')), QString(c.imie, QLatin1Char('I')),
                      QString(c.ulica, QLatin1Char('U')), QString(c.miasto, QLatin1Char('M'))),
                  c.rozmiar)
            << c.nazwisko << "+" << c.imie << ", " << c.ulica << ", " << c.miasto;
}

TEST_F(WydrukReceptyTest, EachPrescriptionOfASeriesIsReadyOnlyWithItsNumberRecordedAsIssued)
{
    // One printout object for the series, as the drugs window keeps it; the pool holds three numbers.
    TF_wizyta_prosta_recepta wydruk;
    for (int i = 1; i <= 4; ++i) {
        SCOPED_TRACE(i);
        // The visit is loaded afresh for every prescription, the fourth included, so what fails
        // there is the draw and not the load.
        ASSERT_TRUE(wydruk.zaladuj_dane(wizyta));
        report::PreparedReport strony;
        const bool gotowa = wydruk.przygotuj_recepte(strony);
        // Read through the test's own connection: what another desk would see.
        const int wydane = count(QStringLiteral("RECEPTA"), QStringLiteral("WYSTAWIONA = 'T'"));
        if (i <= 3) {
            ASSERT_TRUE(gotowa);
            EXPECT_EQ(wydruk.NUMER, number(i));
            // Ties the object to the table: the very row it names must be issued, not just the
            // right number of rows.
            EXPECT_EQ(count(QStringLiteral("RECEPTA"),
                            QStringLiteral("WYSTAWIONA = 'T' AND ID_RECEPTA = %1").arg(wydruk.ID_RECEPTA)),
                      1);
            EXPECT_EQ(wydane, i);
            EXPECT_TRUE(boxes.shown.empty());
        } else {
            // The pool is used up: nothing to print, the failure shown, nothing more issued.
            EXPECT_FALSE(gotowa);
            EXPECT_EQ(wydruk.ID_RECEPTA, 0);
            // An emptied NUMER keeps the third number from appearing on a second prescription.
            EXPECT_TRUE(wydruk.NUMER.isEmpty());
            EXPECT_EQ(wydane, 3);
            EXPECT_EQ(boxes.shown.size(), 1u);
            EXPECT_TRUE(bytesOf(QStringLiteral("error.txt")).contains("[p_nr_recepty]"));
        }
    }
}

// The second pass gets number 1 only because the first gave it back. A draw that counted on from
// its last number, or worked from an older view of the table, would give number 2.
TEST_F(WydrukReceptyTest, ANumberGivenBackJustBeforeTheNextPrescriptionIsTheOneItDraws)
{
    TF_wizyta_prosta_recepta wydruk;
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(wydruk.zaladuj_dane(wizyta));
        report::PreparedReport strony;
        ASSERT_TRUE(wydruk.przygotuj_recepte(strony));
        EXPECT_EQ(wydruk.NUMER, number(1));
        // Given back at once, as a cancelled print does: the lowest free number again.
        sql(QStringLiteral("UPDATE RECEPTA SET WYSTAWIONA = 'N' WHERE ID_RECEPTA = %1")
                .arg(wydruk.ID_RECEPTA));
    }
}

TEST_F(WydrukReceptyTest, ADrawingConnectionTheDatabaseDroppedIsAttachedAfreshForTheNextPrescription)
{
    TF_wizyta_prosta_recepta wydruk;
    // Returns the outcome, since the same steps must succeed, then fail, then succeed. EXPECT is
    // used because an ASSERT cannot stand in a lambda that returns a value.
    const auto drukuj = [&] {
        EXPECT_TRUE(wydruk.zaladuj_dane(wizyta));
        report::PreparedReport strony;
        return wydruk.przygotuj_recepte(strony);
    };
    ASSERT_TRUE(drukuj());
    EXPECT_EQ(wydruk.NUMER, number(1));

    // Every user attachment but the program's own goes, the drawing one with it.
    int program = 0;
    {
        // CURRENT_CONNECTION names the connection that runs the query, so it is asked on the
        // program's own to learn which attachment to spare.
        db::Transaction t(core::Baza->IB_Baza);
        db::Statement st(t, QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE"));
        st.open();
        ASSERT_TRUE(st.fetch());
        program = st.field(0).toInt();
        st.close();
        t.commit();
    }
    // In Firebird, deleting a row of MON$ATTACHMENTS ends that attachment. The condition spares
    // the system ones, the test's own connection, which runs the statement, and the program's.
    sql(QStringLiteral("DELETE FROM MON$ATTACHMENTS WHERE MON$SYSTEM_FLAG = 0 AND "
                       "MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND MON$ATTACHMENT_ID <> %1")
            .arg(program));

    // The loss is noticed only when the next number is wanted. That prescription fails with one
    // message and issues nothing, so the count stays at 1.
    EXPECT_FALSE(drukuj());
    EXPECT_EQ(wydruk.ID_RECEPTA, 0);
    EXPECT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(count(QStringLiteral("RECEPTA"), QStringLiteral("WYSTAWIONA = 'T'")), 1);

    // The same object recovers without being made anew, and it draws number 2: the failed attempt
    // used up no number.
    ASSERT_TRUE(drukuj());
    EXPECT_EQ(wydruk.NUMER, number(2));
    EXPECT_EQ(count(QStringLiteral("RECEPTA"), QStringLiteral("WYSTAWIONA = 'T'")), 2);
}

TEST_F(WydrukReceptyTest, WithoutADrawingConnectionTheNumberIsDrawnOnTheProgramsOne)
{
    TF_wizyta_prosta_recepta wydruk;
    db::Connection nieosiagalna;
    nieosiagalna.setDatabaseName(file(QStringLiteral("brak/nie_ma.fdb")));
    // The file lies in a folder that does not exist, so attaching fails from the start. Unlike a
    // connection lost in use, this costs no prescription: the number is drawn on the program's
    // connection.
    wydruk.losowanie = std::make_unique<prescriptions::LosowanieNumeru>(nieosiagalna);
    for (int i = 1; i <= 2; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(wydruk.zaladuj_dane(wizyta));
        report::PreparedReport strony;
        ASSERT_TRUE(wydruk.przygotuj_recepte(strony));
        EXPECT_EQ(wydruk.NUMER, number(i));
        EXPECT_EQ(count(QStringLiteral("RECEPTA"), QStringLiteral("WYSTAWIONA = 'T'")), i);
    }
    // The user is not troubled with it; the log keeps why.
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_TRUE(bytesOf(QStringLiteral("error.txt")).contains("[p_nr_recepty]"));
}

// The two spaces after the pack stay even when nothing follows them, so the first expected text
// ends in them. An amount adds its label, the value and two more spaces, and the dosage comes last
// after DS.
TEST(WydrukRecepty, ADrugLineLeavesOutAnEmptyAmountAndDosage)
{
    EXPECT_EQ(reports::linia_leku_recepty(QStringLiteral("APAP"), QStringLiteral("tabl."),
                                          QStringLiteral("500 mg"), QStringLiteral("20 szt."), QString(),
                                          QString()),
              QStringLiteral("APAP tabl. 500 mg 20 szt.  "));
    EXPECT_EQ(reports::linia_leku_recepty(QStringLiteral("APAP"), QStringLiteral("tabl."),
                                          QStringLiteral("500 mg"), QStringLiteral("20 szt."),
                                          QStringLiteral("2"), QStringLiteral("3 x 1")),
              QStringLiteral("APAP tabl. 500 mg 20 szt.  ilość: 2  DS. 3 x 1"));
}

// Thirteen digits come back as fourteen. An empty text and one with a space in it give an empty
// result rather than a code that is partly right.
TEST(WydrukRecepty, CodeTextsCarryTheirCheckDigit)
{
    EXPECT_EQ(z_cyfra_kontrolna(QStringLiteral("2123456785000")), QStringLiteral("21234567850005"));
    EXPECT_EQ(z_cyfra_kontrolna(QString()), QString());
    EXPECT_EQ(z_cyfra_kontrolna(QStringLiteral("30 12")), QString());
}

} // namespace
} // namespace kalvora::test
