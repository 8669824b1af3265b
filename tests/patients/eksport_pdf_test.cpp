// The visit history exported from the patient list with F8, read back with poppler: the title, the
// patient box, every visit with its description, check, diagnoses, drugs and documents, the document
// properties, and file names that always stay inside PDF/.
#include "patients/wizyta.h"
#include "reports/historia_wizyt.h"
#include "support/gui.h"
#include "support/schema_database.h"

#include "platform/db/connection.h"
#include "platform/widgets/data_grid.h"
#include "support/pasted_paragraphs.h"
#include "support/pdf_reader.h"

#include <QDir>
#include <QProcess>
#include <QTest>

using kalvora::patients::TF_wizyta;
using kalvora::reports::plik_pdf_wizyt;
using kalvora::test::PdfReader;

namespace kalvora::test
{
namespace
{

// The fixture seeds one patient with two visits: the first has a diagnosis, a drug, a referral and
// an insurance check, the second has only its description. Tests go either through the window with
// exportFor() or straight to zapisz_historie_wizyt(), and then read the written file back with
// PdfReader.
class EksportPdfTest : public SchemaDatabaseTest
{
protected:
    int kowalski = 0;

    void SetUp() override
    {
        SchemaDatabaseTest::SetUp();
        kowalski = addKowalski();
        // UPDATE OR INSERT works whether or not the schema already holds the row with id 1. The
        // diagnosis and the clinic get the id 9001, which the rows of the first visit refer to
        // below.
        sql({QStringLiteral("UPDATE OR INSERT INTO KALVORA_NAZWA (ID_KALVORA_NAZWA, NAZWA) "
                            "VALUES (1, 'Gabinet Lekarski Testowy') MATCHING (ID_KALVORA_NAZWA)"),
             QStringLiteral("INSERT INTO ROZPOZNANIE (ID_ROZPOZNANIE, KOD, OPIS) "
                            "VALUES (9001, 'J06', 'Ostre zakazenie gornych drog oddechowych')"),
             QStringLiteral(
                 "INSERT INTO SL_PORADNIA (ID_PORADNIA, NAZWA) VALUES (9001, 'PORADNIA KARDIOLOGICZNA')")});
        // The details below are tied to this visit by its id. They need a second call of sql(),
        // because the id exists only once the visit has been added.
        const int first = addVisit(kowalski, "Kaszel od trzech dni, gardlo zaczerwienione.");
        addVisit(kowalski, "Kontrola po leczeniu, bez zmian.");
        sql({QStringLiteral("INSERT INTO WIZYTA_ROZPOZNANIE (WIZYTA_ID, ROZPOZNANIE_ID) VALUES (%1, 9001)")
                 .arg(first),
             QStringLiteral(
                 "INSERT INTO WIZYTA_LEKI (ID_WIZYTA_LEKI, ID_WIZYTA, ID_LEK, LP, NAZWA, POSTAC, DAWKA, "
                 "ILOSC_OP, ILOSC, DAWKOWANIE, REFUNDACJA, STAN) VALUES (GEN_ID(GEN_WIZYTA_LEKI, 1), %1, "
                 "1, 1, 'APAP', 'tabl.', '500 mg', '20 szt.', '2', '3 x 1', '100%', 'OK')")
                 .arg(first),
             QStringLiteral(
                 "INSERT INTO WIZYTA_SKIEROWANIE (ID_WIZYTA_SKIEROWANIE, ID_WIZYTA, SL_SKIEROWANIE_ID, "
                 "SKIEROWANIE_ID, PORADNIA_ID, KOD_ICD10) VALUES (GEN_ID(GEN_WIZYTA_SKIEROWANIE, 1), %1, "
                 "1, 1, 9001, 'I10')")
                 .arg(first),
             QStringLiteral("INSERT INTO WIZYTA_EWUS (WIZYTA_ID, PACJENT_ID, DATA_WAZNOSCI, INFO, DATA_EWUS, "
                            "ID_OPERACJI) VALUES (%1, %2, CURRENT_DATE, 'Ubezpieczony', '2026-12-21 10:15', "
                            "'OP-4711')")
                 .arg(first)
                 .arg(kowalski)});
    }

    int addVisit(int patient, const char *description)
    {
        // The id is drawn from the generator before the insert, so that it can be returned to the
        // caller. RDB$DATABASE is Firebird's system table with a single row, so the generator
        // moves on once.
        const int id = scalar(QStringLiteral("SELECT GEN_ID(GEN_WIZYTA, 1) FROM RDB$DATABASE")).toInt();
        // The description goes into an SQL literal and into RTF as it is, so it must hold no
        // apostrophe, backslash or brace, and only characters of Latin-1.
        sql(QStringLiteral("INSERT INTO WIZYTA (ID_WIZYTA, PACJENT_ID, PERSONEL_ID, STAN, OPIS) "
                           "VALUES (%1, %2, 1, 'OK', '{\\rtf1\\ansi\\deff0 {\\b Opis:} %3\\par}')")
                .arg(id)
                .arg(patient)
                .arg(QLatin1String(description)));
        return id;
    }

    // Exports the history of the patient the typed search finds first.
    std::unique_ptr<TF_wizyta> exportFor(const QString &search)
    {
        auto okno = std::make_unique<TF_wizyta>();
        EXPECT_TRUE(okno->zaladuj_dane(0));
        okno->show();
        QApplication::setActiveWindow(okno.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(okno.get()));
        // Typing into the grid moves its selection to the patient, and F8 then exports the
        // selected one. The export is complete when keyClick returns, so callers can look at the
        // boxes and the file straight away.
        typeText(named<widgets::DataGrid>(*okno, "S_01"), search);
        QTest::keyClick(named<widgets::DataGrid>(*okno, "S_01"), Qt::Key_F8);
        // The window goes to the caller. The tests here drop it at once, which destroys it before
        // they open the file.
        return okno;
    }

    QString pdfFolder() const { return home.filePath(QStringLiteral("PDF")); }

    static QString allText(const PdfReader &pdf)
    {
        QString text;
        for (int p = 0; p < pdf.pageCount(); ++p)
            text += pdf.text(p) + QLatin1Char('\n');
        // Words are joined by spaces and lines by line ends; compare with single spaces.
        return text.simplified();
    }
};

TEST_F(EksportPdfTest, HistoryHoldsThePatientAndEveryVisitWithItsDetails)
{
    // The folder is not there yet, so the export has to create it.
    ASSERT_FALSE(QDir(pdfFolder()).exists());
    exportFor(QStringLiteral("kowalski"));

    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("Export wykonany."));
    EXPECT_EQ(boxes.shown[0].icon, QMessageBox::Information);
    const QString path = pdfFolder() + QStringLiteral("/KOWALSKI_JAN_wizyty.pdf");
    PdfReader pdf(path);
    ASSERT_TRUE(pdf.isOpen()) << path.toStdString();
    const QString text = allText(pdf);
    // The phrases are searched in the text with single spaces, so one phrase can join neighbouring
    // cells or lines of the page, as the code J06 and its name do. fromUtf8 is needed for letters
    // such as those in DŁUGA.
    for (const char *expected : {
             "Gabinet Lekarski Testowy",
             "Data wystawienia: 2026-12-22",
             "Lista wizyt dla pacjenta: KOWALSKI JAN",
             "PESEL: 85031512344",
             "Strona: 1/1",
             "Adres: DŁUGA 1, 35-001 RZESZÓW",
             "Ubezpieczenie: [09]Podkarpacki",
             "Kaszel od trzech dni, gardlo zaczerwienione.",
             "Kontrola po leczeniu, bez zmian.",
             "Weryfikacja ubezpiecznia: Ubezpieczony Data weryfikacji: 2026-12-21 10:15 Operacja: OP-4711",
             "Rozpoznanie: J06 Ostre zakazenie gornych drog oddechowych",
             "LEKI APAP tabl. 500 mg 20 szt. ilość: 2 DS. 3 x 1, 100%",
             "DRUKI SKIEROWANIE DO PORADNI: PORADNIA KARDIOLOGICZNA; I10",
         }) {
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\nin: " << text.toStdString();
    }
    // The second visit has no diagnoses, drugs or documents: their headings print once, for the first.
    EXPECT_EQ(text.count(QStringLiteral("Rozpoznanie:")), 1);
    // One match in the whole text means that the second visit printed no empty heading.
    EXPECT_EQ(text.count(QStringLiteral("LEKI")), 1);
    EXPECT_EQ(text.count(QStringLiteral("Nr wizyty")), 2);
    EXPECT_LT(text.indexOf(QStringLiteral("Kaszel")), text.indexOf(QStringLiteral("Kontrola")))
        << "oldest first";

    EXPECT_EQ(pdf.info(QStringLiteral("Title")), QStringLiteral("PDF export - wizyty"));
    EXPECT_EQ(pdf.info(QStringLiteral("Subject")), QStringLiteral("PDF export - wizyty"));
    EXPECT_EQ(pdf.info(QStringLiteral("Author")), QStringLiteral("Tavrel"));
    EXPECT_EQ(pdf.info(QStringLiteral("Producer")), QStringLiteral("Tavrel"));
    EXPECT_EQ(pdf.info(QStringLiteral("Creator")), QStringLiteral("Kalvora"));
    EXPECT_FALSE(pdf.isEncrypted());
    EXPECT_FALSE(pdf.hasOutline());
}

TEST_F(EksportPdfTest, LongHistoryRunsOverPagesUnderThePageHeader)
{
    const int nowak = addPatient(QStringLiteral("NOWAK"), QStringLiteral("ANNA"),
                                 QStringLiteral("90010112345"), QDate(1990, 1, 1));
    // Enough visits to fill more than one page, which the assertion on the page count below makes
    // sure of before the pages are compared.
    constexpr int visits = 40;
    // The temporary Latin-1 text lives until the end of the full statement, so the pointer holds
    // for the whole call of addVisit().
    for (int i = 1; i <= visits; ++i)
        addVisit(nowak, QStringLiteral("Wizyta kontrolna numer %1.").arg(i).toLatin1().constData());
    exportFor(QStringLiteral("nowak"));
    PdfReader pdf(pdfFolder() + QStringLiteral("/NOWAK_ANNA_wizyty.pdf"));
    ASSERT_TRUE(pdf.isOpen());
    const int pages = pdf.pageCount();
    ASSERT_GE(pages, 2);
    const QString text = allText(pdf);
    // The full stop belongs to the search: without it, number 1 would also be found in numbers 10
    // to 19, and a missing first visit would go unnoticed.
    for (int i = 1; i <= visits; ++i)
        EXPECT_TRUE(text.contains(QStringLiteral("Wizyta kontrolna numer %1.").arg(i))) << i;
    // SetUp gave this text to the other patient, so it shows whether the visits are filtered by
    // patient.
    EXPECT_FALSE(text.contains(QStringLiteral("Kaszel"))) << "another patient's visit";
    for (int p = 0; p < pages; ++p) {
        const QString page = pdf.text(p).simplified();
        // Pages count from 0 in the reader and from 1 in print: for p = 0 in a file of two pages
        // the text is Strona: 1/2.
        EXPECT_TRUE(page.contains(QStringLiteral("Strona: %1/%2").arg(p + 1).arg(pages))) << "page " << p + 1;
        EXPECT_EQ(page.count(QStringLiteral("Lista wizyt dla pacjenta: NOWAK ANNA")), 1) << "page " << p + 1;
        // The comparison works both ways: the address has to be on the first page and has to be
        // missing from the later ones.
        EXPECT_EQ(page.contains(QStringLiteral("Adres:")), p == 0)
            << "the patient box is on the first page only";
    }
}

TEST_F(EksportPdfTest, FileNamesNeverLeaveThePdfFolder)
{
    struct Case {
        QString nazwisko;
        QString imie;
        QString file;
    };
    // A pair of dots becomes one underscore, and so does each slash, backslash, colon or control
    // character. So ../../ETC gives four underscores before ETC, and X/..\x01Y gives X___Y, one
    // each for the slash, the dots and the control character. Hyphens and Polish letters stay.
    const Case cases[] = {
        {QStringLiteral("KOWALSKI"), QStringLiteral("JAN"), QStringLiteral("KOWALSKI_JAN_wizyty.pdf")},
        {QStringLiteral("../../ETC"), QStringLiteral("JAN"), QStringLiteral("____ETC_JAN_wizyty.pdf")},
        {QStringLiteral("A\\B:C"), QStringLiteral("X/..\x01Y"), QStringLiteral("A_B_C_X___Y_wizyty.pdf")},
        {QStringLiteral("NOWAK-ŁĘCKA"), QStringLiteral("ŻANETA"),
         QStringLiteral("NOWAK-ŁĘCKA_ŻANETA_wizyty.pdf")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(plik_pdf_wizyt(QStringLiteral("/tmp/PDF"), c.nazwisko, c.imie),
                  QStringLiteral("/tmp/PDF/") + c.file)
            << c.nazwisko.toStdString();

    // Through the window: a surname with ../ is written inside PDF/ and nowhere else.
    addPatient(QStringLiteral("../../ZLY"), QStringLiteral("JAN"), QStringLiteral("1"), QDate(1980, 1, 1));
    exportFor(QStringLiteral("zly"));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("Export wykonany."));
    // The listing has to hold exactly this one name, so a second file or a subfolder's name in its
    // place would fail it.
    EXPECT_EQ(QDir(pdfFolder()).entryList(QDir::Files),
              QStringList({QStringLiteral("____ZLY_JAN_wizyty.pdf")}));
    EXPECT_TRUE(QDir(home.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files).isEmpty());
}

TEST_F(EksportPdfTest, FileThatCannotBeWrittenIsReportedWithAWarning)
{
    // A folder takes the very name the file is to have, so the writing fails whatever rights the
    // user running the test has.
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("PDF/KOWALSKI_JAN_wizyty.pdf")));
    exportFor(QStringLiteral("kowalski"));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, QStringLiteral("Komunikat"));
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("Nie można zapisać pliku."));
    EXPECT_EQ(boxes.shown[0].icon, QMessageBox::Warning);
    // The box says nothing of why; the log does, naming the file.
    const QByteArray log = bytesOf(QStringLiteral("error.txt"));
    // The log is written in the local 8-bit encoding, so the folder is converted the same way
    // before it is searched for.
    EXPECT_TRUE(log.contains("[frxReport1] ")) << log.constData();
    EXPECT_TRUE(log.contains(pdfFolder().toLocal8Bit() + "/KOWALSKI_JAN_wizyty.pdf")) << log.constData();
}

// The routine the bulk export of the configuration calls too: one patient's history to a given file,
// the steps told as it goes, and every failure with its reason and, for the database, the data set.
TEST_F(EksportPdfTest, HistoryRoutineWritesTheFileOrSaysWhyNot)
{
    const QString plik = home.filePath(QStringLiteral("historia.pdf"));
    // Each pair holds the steps done and the steps in total, in the order in which they were
    // reported.
    QList<std::pair<int, int>> kroki;
    reports::OpcjeHistorii opcje;
    opcje.postep = [&kroki](int zrobione, int wszystkie) { kroki.append({zrobione, wszystkie}); };
    // An empty result means success; otherwise it carries the reason and tells whether the
    // database was at fault.
    EXPECT_EQ(reports::zapisz_historie_wizyt(core::Baza->IB_Baza, kowalski, plik, opcje), std::nullopt);
    PdfReader pdf(plik);
    ASSERT_TRUE(pdf.isOpen());
    EXPECT_TRUE(allText(pdf).contains(QStringLiteral("Lista wizyt dla pacjenta: KOWALSKI JAN")));
    // For a history of one page the calls are (1, 2) after reading and (2, 2) after the page. The
    // total is therefore right from the first call on.
    ASSERT_EQ(kroki.size(), pdf.pageCount() + 1) << "reading, then each page";
    EXPECT_EQ(kroki.front(), std::make_pair(1, pdf.pageCount() + 1));
    EXPECT_EQ(kroki.back(), std::make_pair(pdf.pageCount() + 1, pdf.pageCount() + 1));

    // The folder brak does not exist. The routine does not create it, unlike the export from the
    // window with PDF/, but reports a failure that is not the database's and names the path.
    const QString bezFolderu = home.filePath(QStringLiteral("brak/historia.pdf"));
    const auto plikowy = reports::zapisz_historie_wizyt(core::Baza->IB_Baza, kowalski, bezFolderu);
    ASSERT_TRUE(plikowy.has_value());
    EXPECT_FALSE(plikowy->bladBazy);
    EXPECT_TRUE(plikowy->powod.contains(bezFolderu)) << plikowy->powod.toStdString();

    // The connection names a database file that does not exist, so the first data set fails to
    // open, and its name comes back in zbior.
    db::Connection brakBazy;
    brakBazy.setDatabaseName(home.filePath(QStringLiteral("BRAK.FDB")));
    brakBazy.setUserName(QStringLiteral("SYSDBA"));
    // The file of the successful export is given again on purpose: the last check opens it to see
    // that a failure in the database did not touch it.
    const auto bazowy = reports::zapisz_historie_wizyt(brakBazy, kowalski, plik);
    ASSERT_TRUE(bazowy.has_value());
    EXPECT_TRUE(bazowy->bladBazy);
    EXPECT_EQ(bazowy->zbior, QStringLiteral("p_wizyty"));
    EXPECT_FALSE(bazowy->powod.isEmpty());
    EXPECT_TRUE(PdfReader(plik).isOpen()) << "a failed export leaves the earlier file as it was";
}

// A drug on a prescription and a printed document carry their tick under them, drawn in lines: the file
// holds no picture at all, and the rendered page shows a small dark mark under each line's start.
TEST_F(EksportPdfTest, TicksUnderPrescribedDrugsAndPrintedDocumentsAreDrawnNotPictures)
{
    // Both updates run over the whole table, which holds just the one drug and the one referral
    // from SetUp. They turn them into a prescribed drug and a printed document.
    sql({QStringLiteral("UPDATE WIZYTA_LEKI SET RECEPTA_ID = 7"),
         QStringLiteral("UPDATE WIZYTA_SKIEROWANIE SET DRUK = 1")});
    const QString plik = home.filePath(QStringLiteral("znaczki.pdf"));
    ASSERT_EQ(reports::zapisz_historie_wizyt(core::Baza->IB_Baza, kowalski, plik), std::nullopt);

    // This needs the pdfimages tool on the path. If it cannot be started, waitForFinished() gives
    // false and the test stops here.
    QProcess pdfimages;
    pdfimages.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), plik});
    ASSERT_TRUE(pdfimages.waitForFinished(30000));
    const QStringList listed =
        QString::fromUtf8(pdfimages.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_EQ(listed.size(), 2) << "the heading of the list and its rule, no image: "
                                << listed.join(QLatin1Char('\n')).toStdString();

    PdfReader pdf(plik);
    ASSERT_EQ(pdf.pageCount(), 1);
    const QVector<Word> words = pdf.words(0);
    constexpr qreal dpi = 300;
    const QImage page = pdf.render(0, dpi);
    for (const char *line : {"APAP", "SKIEROWANIE"}) {
        SCOPED_TRACE(line);
        // The pointer leads into words, so that list has to stay unchanged as long as w is in use.
        const Word *w = findWord(words, QString::fromLatin1(line));
        ASSERT_NE(w, nullptr);
        // The mark's 5 mm box under the line's band, 5 mm in from the list's left edge (10 mm on the
        // page); nothing dark beside it, where the stretched picture was.
        const auto dark = [&](qreal left, qreal right) {
            int count = 0;
            for (qreal y = w->boxMm.bottom() + 0.5; y < w->boxMm.bottom() + 6.5; y += 0.1)
                for (qreal x = left; x < right; x += 0.1)
                    count += qGray(page.pixel(int(x * dpi / 25.4), int(y * dpi / 25.4))) < 128 ? 1 : 0;
            return count;
        };
        // The box has about 50 by 60 = 3000 points of 0.01 square mm each, so more than 100 dark
        // ones mean over one square millimetre of ink: a drawn mark and not a stray edge.
        EXPECT_GT(dark(10, 15), 100);
        EXPECT_EQ(dark(20, 60), 0);
    }
}

// The history lays a description out as the card does: indents and tab stops where the RTF puts them,
// from the description's box at the 5 mm margin plus its gap of 2 report pixels.
TEST_F(EksportPdfTest, ADescriptionPastedFromAWordProcessorKeepsItsIndents)
{
    const int nowak = addPatient(QStringLiteral("NOWAK"), QStringLiteral("ADAM"),
                                 QStringLiteral("44051401359"), QDate(1944, 5, 14));
    const int id = scalar(QStringLiteral("SELECT GEN_ID(GEN_WIZYTA, 1) FROM RDB$DATABASE")).toInt();
    // The visit is inserted here and not with addVisit(), since the pasted text is a whole RTF
    // document and must not be wrapped in another. RTF writes special characters with an
    // apostrophe, so each one is doubled for the SQL literal. The text is the last argument, so a
    // percent sign in it is not taken for a placeholder.
    sql(QStringLiteral(
            "INSERT INTO WIZYTA (ID_WIZYTA, PACJENT_ID, PERSONEL_ID, STAN, OPIS) VALUES (%1, %2, 1, "
            "'OK', '%3')")
            .arg(id)
            .arg(nowak)
            .arg(
                QString::fromLatin1(pastedParagraphsRtf()).replace(QLatin1Char('\''), QStringLiteral("''"))));
    const QString plik = home.filePath(QStringLiteral("wciecia.pdf"));
    ASSERT_EQ(reports::zapisz_historie_wizyt(core::Baza->IB_Baza, nowak, plik), std::nullopt);
    PdfReader pdf(plik);
    ASSERT_EQ(pdf.pageCount(), 1);
    // A report pixel is 1/96 inch, so the gap of 2 is about 0.53 mm. The text then starts at about
    // 5.53 mm and has about 198.94 mm of the 200 mm, as the gap is taken off on both sides.
    constexpr qreal gap = 2 * 25.4 / 96;
    checkPastedParagraphs(pdf.words(0), 5 + gap, 200 - 2 * gap);
}

} // namespace
} // namespace kalvora::test
