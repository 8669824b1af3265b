// The visit card exported to PDF through the report engine and read back with poppler: the header of
// every page, the headings only over lists that have rows, the description across a page break, and
// the insurance line of the newest check.
#include "reports/karta_wizyty.h"
#include "visit_card_fixture.h"

#include "core/baza.h"
#include "platform/report/pdfexport.h"
#include "platform/report/printing.h"
#include "support/pasted_paragraphs.h"
#include "support/pdf_reader.h"

#include <QFile>
#include <QRegularExpression>

namespace kalvora::test
{
namespace
{

using reports::KartaWizyty;

// Adds to the visit fixture the way from a stored visit to page texts: load the card, export it,
// read each page back.
class KartaWizytyTest : public VisitCardTest
{
protected:
    // The card of the visit as a PDF, its text page by page.
    QStringList exportedPages(int wizyta)
    {
        // A new card is loaded on each call, so it shows the database as it stands at that moment;
        // rows have to be added before the call.
        KartaWizyty karta(baza->IB_Baza);
        EXPECT_TRUE(karta.zaladuj(kowalski, wizyta));
        // The visit's id is in the file name, so a test that exports several visits does not
        // overwrite its own files.
        const QString path = file(QStringLiteral("karta_%1.pdf").arg(wizyta));
        QString error;
        EXPECT_TRUE(report::exportPdf(karta.przygotuj(), path, {}, &error)) << error.toStdString();
        PdfReader pdf(path);
        EXPECT_TRUE(pdf.isOpen());
        QStringList pages;
        for (int p = 0; p < pdf.pageCount(); ++p)
            pages << pdf.text(p);
        return pages;
    }
};

TEST_F(KartaWizytyTest, HeaderNamesThePracticeDoctorVisitNumberAndPatient)
{
    // Done before the export, because the card reads the doctor's name from the database when it
    // is loaded.
    sql(QStringLiteral("UPDATE PERSONEL SET NAZWISKO = 'NOWAK', IMIE = 'EWA' WHERE ID_PERSONEL = 1"));
    const int wizyta = addVisit(kowalski, QStringLiteral("OK"), now());
    const QStringList pages = exportedPages(wizyta);
    ASSERT_EQ(pages.size(), 1);
    const QString numer =
        scalar(QStringLiteral("SELECT NR_WIZYTY FROM WIZYTA WHERE ID_WIZYTA = %1").arg(wizyta)).toString();
    // An empty number would reduce the expected text to the bare label, which matches whatever
    // follows it.
    ASSERT_FALSE(numer.isEmpty()) << "the database numbers every visit";
    // Folds line breaks and runs of spaces into single spaces, so a label and its value from
    // separate boxes can be searched as one phrase.
    const QString text = pages.first().simplified();
    for (const QString &expected :
         {practice, QStringLiteral("Lekarz: NOWAK EWA"), QStringLiteral("Numer wizyty: ") + numer,
          QStringLiteral("Pacjent: KOWALSKI JAN PESEL: ") + pesel,
          QStringLiteral("Data wizyty: 2026-12-22 09:30:00"), QStringLiteral("Strona:1/1")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << " in " << text.toStdString();
}

TEST_F(KartaWizytyTest, HeadingsPrintOnlyOverListsWithRows)
{
    // Each flag is used twice: it decides whether the rows are added and whether the heading and
    // the row's text are expected.
    struct Case {
        const char *name;
        bool opis, rozpoznanie, leki, druki;
    };
    // The last two cases are complements: what one has, the other lacks. Each section is therefore
    // seen both present and absent while others are printed.
    const Case cases[] = {
        {"an empty visit", false, false, false, false},
        {"a full visit", true, true, true, true},
        {"description and drugs", true, false, true, false},
        {"diagnoses and documents", false, true, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new visit for every case keeps the rows of the previous one off the card.
        const int wizyta = addVisit(kowalski);
        if (c.opis)
            setDescription(wizyta, rtfOf({QStringLiteral("Osłuchowo szmery pęcherzykowe.")}));
        if (c.rozpoznanie)
            addDiagnosis(wizyta, QStringLiteral("J06"), QStringLiteral("Ostre zakażenie górnych dróg"));
        if (c.leki)
            addDrug(wizyta, QStringLiteral("APAP"), true);
        if (c.druki)
            addDocument(wizyta, QStringLiteral("Morfologia"), QStringLiteral("D50"));
        const QString text = exportedPages(wizyta).join(QLatin1Char('\n'));
        // The heading and the content are checked against the same flag, so a heading over nothing
        // fails, and so does a list without its heading.
        EXPECT_EQ(text.contains(QStringLiteral("Wywiad, bad. przedmiotowe")), c.opis);
        EXPECT_EQ(text.contains(QStringLiteral("szmery pęcherzykowe")), c.opis);
        EXPECT_EQ(text.contains(QStringLiteral("Rozpoznanie")), c.rozpoznanie);
        EXPECT_EQ(text.contains(QStringLiteral("J06")), c.rozpoznanie);
        EXPECT_EQ(text.contains(QStringLiteral("Leki")), c.leki);
        EXPECT_EQ(text.contains(QStringLiteral("APAP")), c.leki);
        EXPECT_EQ(text.contains(QStringLiteral("Druki")), c.druki);
        EXPECT_EQ(text.contains(QStringLiteral("SKIEROWANIE NA BADANIE: Morfologia; D50")), c.druki);
    }
}

TEST_F(KartaWizytyTest, AnEmptyStoredDescriptionPrintsNoHeading)
{
    const int wizyta = addVisit(kowalski);
    // A description is stored here, unlike for the empty visit in the cases above, where
    // setDescription is not called at all.
    setDescription(wizyta, QByteArray(""));
    EXPECT_FALSE(exportedPages(wizyta).join(QLatin1Char('\n')).contains(QStringLiteral("Wywiad")));
}

TEST_F(KartaWizytyTest, DescriptionContinuesOnTheNextPageWithNoLineLostOrDoubled)
{
    const int wizyta = addVisit(kowalski);
    QStringList lines;
    // Three padded digits give every line the same shape, which the pattern below relies on:
    // "Wiersz 007" is read as 7.
    for (int i = 1; i <= 90; ++i)
        lines << QStringLiteral("Wiersz %1 opisu badania przedmiotowego.").arg(i, 3, 10, QLatin1Char('0'));
    setDescription(wizyta, rtfOf(lines));
    // Printed after the description, so it shows that the card goes on correctly once the long
    // text has ended.
    addDiagnosis(wizyta, QStringLiteral("I10"), QStringLiteral("Samoistne nadciśnienie"));

    const QStringList pages = exportedPages(wizyta);
    // With a single page the test would prove nothing about the break, so it stops here.
    ASSERT_GE(pages.size(), 2);
    QList<int> seen;
    static const QRegularExpression wiersz(QStringLiteral("Wiersz (\\d{3})"));
    for (int p = 0; p < pages.size(); ++p) {
        EXPECT_TRUE(pages[p].contains(QStringLiteral("Strona:%1/%2").arg(p + 1).arg(pages.size())));
        EXPECT_TRUE(pages[p].contains(QStringLiteral("KOWALSKI JAN"))) << "the header is on every page";
        // Numbers are gathered in page order. A line lost at the break leaves a hole in the list,
        // and one printed on both pages appears twice.
        for (auto it = wiersz.globalMatch(pages[p]); it.hasNext();)
            seen << it.next().captured(1).toInt();
    }
    QList<int> expected;
    for (int i = 1; i <= 90; ++i)
        expected << i;
    // The whole sequence 1 to 90 is compared, so the order counts as well as the number of lines.
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(pages.last().contains(QStringLiteral("Samoistne nadciśnienie")));
}

TEST_F(KartaWizytyTest, InsuranceLineShowsTheNewestCheckOfTheVisit)
{
    // One visit with two checks ten minutes apart and opposite results, so the line shows clearly
    // which of them was taken.
    const int sprawdzona = addVisit(kowalski);
    addCheck(sprawdzona, kowalski, QStringLiteral("NIE UBEZPIECZONY"), QStringLiteral("2026-12-22 09:00"),
             QStringLiteral("OP-1"));
    addCheck(sprawdzona, kowalski, QStringLiteral("Ubezpieczony"), QStringLiteral("2026-12-22 09:10"),
             QStringLiteral("OP-2"));
    const QString text = exportedPages(sprawdzona).join(QLatin1Char('\n')).simplified();
    EXPECT_TRUE(text.contains(QStringLiteral(
        "Weryfikacja ubezpiecznia: Ubezpieczony Data weryfikacji: 2026-12-22 09:10 Operacja: OP-2")))
        << text.toStdString();
    // The older check must be absent, not just printed below the newer one.
    EXPECT_FALSE(text.contains(QStringLiteral("OP-1")));

    // The same patient without a check on this visit: the line depends on the visit's own checks,
    // not on the patient's earlier ones.
    const int bez = addVisit(kowalski);
    EXPECT_FALSE(exportedPages(bez).join(QLatin1Char('\n')).contains(QStringLiteral("Weryfikacja")));
}

TEST_F(KartaWizytyTest, PrintsOnTheCardPrinterThroughThePrintSeam)
{
    const int wizyta = addVisit(kowalski);
    KartaWizyty karta(baza->IB_Baza);
    ASSERT_TRUE(karta.zaladuj(kowalski, wizyta));
    const QString path = file(QStringLiteral("druk.pdf"));
    report::PrintRequest request;
    // The handler takes the place of the printer, writes the PDF and records the request. The
    // previous one is kept to be put back.
    const auto previous = report::setPrintHandler(report::printToPdfFile(path, &request));
    // An EXPECT_ check, so a failed print still reaches the line that restores the handler; an
    // ASSERT_ would leave it in place for later tests.
    EXPECT_TRUE(karta.drukuj());
    report::setPrintHandler(previous);
    EXPECT_EQ(request.printerName, QStringLiteral("Default"));
    EXPECT_TRUE(request.showDialog);
    PdfReader pdf(path);
    ASSERT_TRUE(pdf.isOpen());
    // The card is A5 lying on its side, 210 x 148 mm.
    EXPECT_NEAR(pdf.pageSizeMm(0).width(), 210, 1);
    EXPECT_NEAR(pdf.pageSizeMm(0).height(), 148, 1);
}

// A practice name of 400 characters does not go into the card's one-line header box even in the
// smallest type: the print asks first, and prints only on Yes. Fields that do fit in smaller type are
// printed whole without a question.
TEST_F(KartaWizytyTest, ATextTooLongEvenInTheSmallestTypePrintsOnlyWhenTheUserAgrees)
{
    // Fifty words of 9 characters with 49 spaces make 499 characters, and the numbers let the
    // message check below recognise the start of the text.
    QStringList slowa;
    for (int i = 1; i <= 50; ++i)
        slowa << QStringLiteral("Gabinet%1").arg(i, 2, 10, QLatin1Char('0'));
    sql(QStringLiteral("UPDATE KALVORA_NAZWA SET NAZWA = '%1'").arg(slowa.join(QLatin1Char(' '))));
    const int wizyta = addVisit(kowalski);
    const QString path = file(QStringLiteral("przepelniona.pdf"));
    const auto previous = report::setPrintHandler(report::printToPdfFile(path));
    // Refusal comes first because both passes use one path: after a print the file would exist and
    // the check that No leaves none could not pass.
    for (const bool zgoda : {false, true}) {
        SCOPED_TRACE(zgoda ? "Tak" : "Nie");
        // New for each pass, so `shown` holds the boxes of this print alone and the count of one
        // is exact.
        core::ScriptedMessages boxes;
        boxes.answer(zgoda ? QMessageBox::Yes : QMessageBox::No);
        KartaWizyty karta(baza->IB_Baza);
        ASSERT_TRUE(karta.zaladuj(kowalski, wizyta));
        // The return value and the file must agree: refused means false and no file, agreed means
        // true and a file.
        EXPECT_EQ(karta.drukuj(), zgoda);
        EXPECT_EQ(QFile::exists(path), zgoda);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].caption, QStringLiteral("Pytanie..."));
        EXPECT_TRUE(boxes.shown[0].text.contains(QStringLiteral("„Gabinet01 Gabinet02")))
            << boxes.shown[0].text.toStdString();
        EXPECT_TRUE(boxes.shown[0].text.endsWith(QStringLiteral("Drukować mimo to ?")));
    }
    report::setPrintHandler(previous);
}

TEST_F(KartaWizytyTest, FieldsLongerThanTheirBoxesArePrintedWholeInSmallerType)
{
    // None of the long texts contains a space, so each is a single word on the page. One broken
    // over two lines or cut short would not be found below.
    const QString nazwisko = QStringLiteral("KONSTANTYNOPOLITAŃCZYKIEWICZ-B");
    const QString imie = QStringLiteral("BARTŁOMIEJA-MAKSYMILIANA-JÓZEF");
    const QString lek = QStringLiteral("HYDROCHLOROTHIAZIDUM+AMLODIPINUM+VALSARTANUM+RAMIPRILUM+BISOPROLOLUM+"
                                       "ROSUVASTATINUM+EZETIMIBUM");
    const int pacjent = addPatient(nazwisko, imie, QStringLiteral("44051401359"), QDate(1944, 5, 14));
    const int wizyta = addVisit(pacjent);
    addDrug(wizyta, lek);
    // No answer is scripted, because no question is expected; a box that did appear would be
    // recorded in `shown`.
    core::ScriptedMessages boxes;
    const QString path = file(QStringLiteral("dopasowana.pdf"));
    ASSERT_TRUE(printVisitCard(pacjent, wizyta, path));
    EXPECT_TRUE(boxes.shown.empty());
    const QVector<Word> words = PdfReader(path).words(0);
    // "Pacjent: <name> PESEL: <number>" on its line of 150 x 5 mm at 14 mm from the top, the drug in its
    // box of 180 mm that grows with it; the sheet's margins are 10 mm.
    const QRectF pacjentBox(10, 10 + 14, 150, 5);
    // Pairs each text with the area it may take up. The drug's is 128 mm high, the sheet's 148 mm
    // less two margins of 10 mm, since its box grows downwards.
    const struct {
        QString word;
        QRectF box;
    } whole[] = {{nazwisko, pacjentBox},
                 {imie, pacjentBox},
                 {QStringLiteral("44051401359"), pacjentBox},
                 {lek, QRectF(10, 10, 180, 128)}};
    for (const auto &w : whole) {
        const Word *found = findWord(words, w.word);
        ASSERT_NE(found, nullptr) << w.word.toStdString() << " is printed whole";
        // Being found proves the text whole; this proves it was made small enough, with half a
        // millimetre of slack on each side.
        EXPECT_TRUE(w.box.adjusted(-0.5, -0.5, 0.5, 0.5).contains(found->boxMm))
            << w.word.toStdString() << " inside its box";
    }
}

// A description pasted from a word processor prints its indents, hanging lines and tab stops where the
// RTF puts them: the card's text starts at the 10 mm margin plus the box's gap of 2 report pixels.
TEST_F(KartaWizytyTest, ADescriptionPrintsItsIndentsAndTabStopsWhereTheRtfPutsThem)
{
    const int wizyta = addVisit(kowalski);
    // The RTF and checkPastedParagraphs below belong together: the check knows the positions that
    // this text sets.
    setDescription(wizyta, pastedParagraphsRtf());
    const QString path = file(QStringLiteral("wciecia.pdf"));
    ASSERT_TRUE(printVisitCard(kowalski, wizyta, path));
    PdfReader pdf(path);
    ASSERT_EQ(pdf.pageCount(), 1);
    constexpr qreal gap = 2 * 25.4 / 96;
    // The text starts at 10 + 0.53 = 10.53 mm. Its width is the 190 mm between the margins less
    // the gap on both sides, about 188.94 mm.
    checkPastedParagraphs(pdf.words(0), 10 + gap, 190 - 2 * gap);
}

} // namespace
} // namespace kalvora::test
