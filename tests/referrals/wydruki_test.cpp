// The three referral forms as the documents window prints them, read back from the PDF with poppler:
// every text at its place within half a millimetre, Polish letters intact, the PESEL digits in their
// cells, a missing telephone as hyphens, and long texts of two lines printed whole, broken at words.
#include "referrals/skierowanie_specjalista.h"
#include "referrals_fixture.h"
#include "support/pdf_reader.h"

#include <QTabWidget>
#include <QTest>
#include <algorithm>

using kalvora::referrals::TF_skierowanie_specjalista;

namespace kalvora::test
{
namespace
{

// Texts of the forms are placed 15 mm from the left and 10 mm from the top edge of the sheet, and
// drawn inside their boxes 2 report pixels from the left and 1 from the top.
constexpr qreal left = 15;
// Every form gives its boxes from the printable area's corner, so these two offsets turn them into
// sheet coordinates. The box {5, 42, 153, 5} starts at 20 mm from the left and 52 mm from the top
// of the page.
constexpr qreal top = 10;
// A report pixel is 1/96 inch, so the gap is 2 * 25.4 / 96, about 0.53 mm across; gapY below is
// half of that, 0.26 mm.
constexpr qreal gapX = 2 * 25.4 / 96;
constexpr qreal gapY = 25.4 / 96;

struct Place {
    // UTF-8 text that Place does not own. The temporary behind lata.toUtf8().constData() lives to
    // the end of the full expression, so it outlasts the checkPlaces call it is passed to; a Place
    // kept beyond that call would dangle.
    const char *word; // the first word of the text
    QRectF box;       // as the form gives it, from the printable area's top left
    Qt::Alignment align = Qt::AlignLeft;
};

// The words standing in `box` on the line of `first`.
QRectF lineOf(const QVector<Word> &words, const Word &first, const QRectF &box)
{
    // Starting from the word itself gives a usable rectangle even when no other word shares the
    // line.
    QRectF line = first.boxMm;
    for (const Word &w : words) {
        // Centres are compared, with 1 mm of slack, because the boxes of words on one line need
        // not have equal tops.
        if (qAbs(w.boxMm.center().y() - first.boxMm.center().y()) > 1.0)
            continue;
        // Only the left and right edges of the box count here; a word that crosses either by more
        // than half a millimetre belongs to a neighbouring text on the same line.
        if (w.boxMm.left() < box.left() - 0.5 || w.boxMm.right() > box.right() + 0.5)
            continue;
        line = line.united(w.boxMm);
    }
    return line;
}

// "Wyraz01 Wyraz02 ...": words of 7 letters, one every 8 characters.
QString numberedWords(int count)
{
    // The number is padded to two digits, which keeps each word at 7 characters up to a count of
    // 99. With 19 words the text has 19 * 8 - 1 = 151 characters, with 20 it has 159. The tenth
    // word covers characters 73-79, so a cut after the 75th would split "Wyraz10".
    QStringList words;
    for (int i = 1; i <= count; ++i)
        words.append(QStringLiteral("Wyraz%1").arg(i, 2, 10, QLatin1Char('0')));
    return words.join(QLatin1Char(' '));
}

// Each test adds a referral to the visit in `wizyta`, calls print() for the matching tab, then
// hands the returned words to the check methods. The page size travels separately, in pageSize.
class WydrukiTest : public ReferralsTest
{
protected:
    // The patient's age as the form prints it, kept as text so that it can be looked up like any
    // other word.
    QString lata;

    void SetUp() override
    {
        // googletest calls just the most derived SetUp, so the base fixture is prepared only
        // because of this call.
        ReferralsTest::SetUp();
        // Born on 15 March 1985: 41 full years on the day of the form, 22 December 2026.
        lata = QStringLiteral("41");
        // Scripted before a form is opened, so a question box gets its answer without a person at
        // the screen.
        boxes.answer(QMessageBox::No);
    }

    // Drives the real window: it loads the visit, selects the tab, presses F8 and reads back the
    // first page of the resulting PDF. The referral has to be in the database before the call. The
    // checks are EXPECT_ ones because the ASSERT_ macros need a function that returns void.
    QVector<Word> print(int tab)
    {
        TF_skierowanie_specjalista okno;
        EXPECT_TRUE(okno.zaladuj_dane(wizyta));
        // The `tab` argument reaches the window only here, so the tab is set before the key press
        // that prints.
        okno.PageControl1->setCurrentIndex(tab);
        showActive(&okno);
        QTest::keyClick(&okno, Qt::Key_F8);
        // One key press has to give exactly one print; a second job would leave it unclear which
        // one the PDF shows.
        EXPECT_EQ(prints, 1);
        PdfReader pdf(printedPdf);
        EXPECT_TRUE(pdf.isOpen());
        // Without a readable file there is no page to ask for. The caller gets no words and
        // pageSize stays invalid, so its checks fail with messages instead of the run breaking off
        // here.
        if (!pdf.isOpen())
            return {};
        EXPECT_EQ(pdf.pageCount(), 1);
        // Stored for the caller, which compares it after print() has returned the words.
        pageSize = pdf.pageSizeMm(0);
        return pdf.words(0);
    }

    // Finds each expected word at its nearest occurrence to the box, then checks the alignment on
    // the whole line and the height on the word alone.
    void checkPlaces(const QVector<Word> &words, const std::vector<Place> &places)
    {
        for (const Place &p : places) {
            // Puts the word into the failure messages, which otherwise show just coordinates.
            SCOPED_TRACE(p.word);
            const QRectF box = p.box.translated(left, top);
            const Word *found = nullptr;
            // Larger than any distance on a sheet, so the first match is taken whatever its place.
            qreal distance = 1e9;
            for (const Word &w : words) {
                if (w.text != QString::fromUtf8(p.word))
                    continue;
                // A word can occur several times on one form: "Termin" stands at 109 mm and at 202
                // mm on the hospital form. The sum of the two offsets picks the occurrence meant.
                // For centred and right-aligned texts it includes the free space on the left,
                // which does no harm, as it serves only to choose.
                const qreal d = qAbs(w.boxMm.top() - box.top()) + qAbs(w.boxMm.left() - box.left());
                if (d < distance) {
                    distance = d;
                    found = &w;
                }
            }
            // Guards the dereference below. It also leaves checkPlaces, so the places after a
            // missing word are not checked, while the calling test goes on.
            ASSERT_NE(found, nullptr) << "not on the page";
            // A centre or a right edge belongs to the whole text, not to its first word: "600" is
            // centred only together with "100 200".
            const QRectF line = lineOf(words, *found, box);
            // The gap is added at the left edge and taken off at the right one; a centred line is
            // compared with the plain centre of the box.
            if (p.align & Qt::AlignHCenter)
                EXPECT_NEAR(line.center().x(), box.center().x(), 0.5);
            else if (p.align & Qt::AlignRight)
                EXPECT_NEAR(line.right(), box.right() - gapX, 0.5);
            else
                EXPECT_NEAR(line.left(), box.left() + gapX, 0.5);
            // The height comes from the found word, not from the united line, because the line may
            // include words of a neighbouring box set slightly higher or lower.
            EXPECT_NEAR(found->boxMm.top(), box.top() + gapY, 0.5);
        }
    }

    // A text printed over two boxes (a column of two parts, 1-75 and the rest): read line by line, the
    // words inside the two boxes are the text's words, each whole and each once, in their order.
    static void checkTwoLines(const QVector<Word> &words, const QString &text, const QRectF &form1,
                              const QRectF &form2)
    {
        // Half a millimetre of slack on each side, since contains() wants the whole word inside.
        // The two boxes of a text are 2 mm apart on these forms (62 + 5 = 67, then 69), so even
        // widened they do not overlap and no word is taken twice.
        const QRectF box1 = form1.translated(left, top).adjusted(-0.5, -0.5, 0.5, 0.5);
        const QRectF box2 = form2.translated(left, top).adjusted(-0.5, -0.5, 0.5, 0.5);
        QVector<Word> inside[2];
        for (const Word &w : words) {
            for (int b = 0; b < 2; ++b) {
                // Labels and neighbouring values drop out here: "Rozpoznanie:" starts at 5 mm,
                // left of the box at 31 mm, and the code "I10" stands at 152 mm, right of the
                // second box, which ends at 130 mm.
                if ((b == 0 ? box1 : box2).contains(w.boxMm))
                    inside[b].append(w);
            }
        }
        // Centres more than 1 mm apart mean different lines, ordered from the top; closer ones
        // count as one line, ordered from the left.
        const auto readingOrder = [](const Word &a, const Word &b) {
            if (qAbs(a.boxMm.center().y() - b.boxMm.center().y()) > 1.0)
                return a.boxMm.top() < b.boxMm.top();
            return a.boxMm.left() < b.boxMm.left();
        };
        QStringList printed;
        // The first box is read out before the second, so the joined list has the order of the
        // original text.
        for (auto &box : inside) {
            std::sort(box.begin(), box.end(), readingOrder);
            for (const Word &w : box)
                printed << w.text;
        }
        // A word cut in two, lost, repeated or moved makes the lists differ. Dropping empty parts
        // keeps double spaces in the text from counting as words.
        EXPECT_EQ(printed, text.split(QLatin1Char(' '), Qt::SkipEmptyParts));
        // The comparison above would also pass with the whole text in the second box. An empty
        // second box is allowed, as for a short text.
        EXPECT_FALSE(inside[0].isEmpty()) << "the first line takes the words that fit it";
    }

    // The number's digits, spaced apart, are read as words of one digit: each in its 5 mm cell.
    static void checkPesel(const QVector<Word> &words, qreal y)
    {
        const QString pesel = QStringLiteral("85031512344");
        QString read;
        for (const Word &w : words) {
            // The row is 5 mm high, hence the 2.5 mm to its centre: for y = 56 that is 10 + 56 +
            // 2.5 = 68.5 mm from the top of the sheet. Single digits elsewhere on the page are
            // passed over.
            if (w.text.size() != 1 || !w.text.front().isDigit() ||
                qAbs(w.boxMm.center().y() - (top + y + 2.5)) > 1.5)
                continue;
            // The cells start 25 mm into the printable area, 40 mm from the sheet's edge. A digit
            // centred at 52 mm gives (52 - 40) / 5 = 2.4, so cell 2, the third one.
            const int cell = int((w.boxMm.center().x() - left - 25) / 5);
            // The count of digits read so far is the next cell's index, so a skipped cell or two
            // digits in one cell fails here.
            EXPECT_EQ(cell, read.size()) << "digit " << read.size() << " in its cell";
            // The centre alone could hide a digit that runs over the border, so both edges are
            // checked against the cell.
            EXPECT_GT(w.boxMm.left(), left + 25 + 5 * cell);
            EXPECT_LT(w.boxMm.right(), left + 30 + 5 * cell);
            read += w.text;
        }
        // Catches digits missing at the end, which the checks in the loop cannot notice.
        EXPECT_EQ(read, pesel);
    }

    // In millimetres, set by print(); invalid until a PDF has been read.
    QSizeF pageSize;
};

TEST_F(WydrukiTest, SpecialistReferralForm)
{
    const QString dlugie = numberedWords(19);
    // Its 75th character falls inside "mięśni", which a cut there would print on neither line.
    const QString cel =
        QStringLiteral("Bóle i obrzęki obu łydek od kilku tygodni, drętwienie stóp, nocne kurcze "
                       "mięśni i ból przy chodzeniu pod górę");
    // The values go in as SQL literals, so texts carry their own quotes and numbers stand bare.
    addReferral(1, {{QStringLiteral("PORADNIA_ID"), QStringLiteral("34")},
                    {QStringLiteral("RODZAJ_PORADY"), QStringLiteral("1")},
                    {QStringLiteral("KOD_ICD10"), QStringLiteral("'I10'")},
                    {QStringLiteral("ROZPOZNANIE"), QLatin1Char('\'') + dlugie + QLatin1Char('\'')},
                    {QStringLiteral("CEL"), QLatin1Char('\'') + cel + QLatin1Char('\'')},
                    {QStringLiteral("BADANIA_DODATKOWE"), QStringLiteral("'EKG spoczynkowe'")}});
    const QVector<Word> words = print(TF_skierowanie_specjalista::specjalista);
    // A5 lying on its side, 210 x 148 mm.
    EXPECT_NEAR(pageSize.width(), 210, 0.5);
    EXPECT_NEAR(pageSize.height(), 148, 0.5);
    EXPECT_EQ(lastPrint.printerName, QStringLiteral("Default"));
    // A label and the value filled in after it are separate texts, often 1 mm apart in height:
    // "Panią" is at 42 mm and the name at 41 mm. That is why each has its own entry.
    checkPlaces(words, {
                           {"Gabinet", {5, 0, 105, 21}},
                           {"Rzeszów,", {110, 15, 65, 5}, Qt::AlignRight},
                           {"SKIEROWANIE", {9, 21, 161, 5}, Qt::AlignHCenter},
                           {"KARDIOLOGICZNEJ", {9, 26, 161, 5}, Qt::AlignHCenter},
                           {"Proszę", {5, 35, 17, 5}},
                           {"objęcie", {22, 35, 107, 5}},
                           {"Panią", {5, 42, 153, 5}},
                           {"MAŁGORZATA", {30, 41, 126, 5}},
                           {"lat", {158, 42, 17, 5}},
                           {lata.toUtf8().constData(), {164, 41, 8, 5}},
                           {"Adres:", {5, 49, 170, 5}},
                           {"DŁUGA", {20, 48, 157, 5}},
                           {"PESEL", {5, 56, 20, 5}},
                           {"--------------", {142, 55, 33, 5}, Qt::AlignHCenter},
                           {"Rozpoznanie:", {5, 63, 170, 5}},
                           {"Wyraz01", {31, 62, 146, 5}},
                           {"I10", {152, 69, 22, 5}, Qt::AlignHCenter},
                           {"Cel", {5, 77, 170, 5}},
                           {"Bóle", {53, 76, 124, 5}},
                           {"Badania", {5, 91, 170, 5}},
                           {"EKG", {61, 90, 116, 5}},
                           {"czytelny", {121, 109, 53, 4}, Qt::AlignHCenter},
                           {"Uwagi", {5, 112, 87, 5}},
                           {"Data", {5, 118, 90, 5}},
                           {"Termin", {5, 123, 90, 5}},
                       });
    checkPesel(words, 56);
    // Looked up by spelling alone, without a place: a letter missing from the font or its text
    // mapping would change the word read back.
    for (const char *polish :
         {"ŻÓŁKIEWSKA", "leczeniem", "łydek", "mięśni", "pieczątka", "kierującego", "zgłoszenia"})
        EXPECT_NE(findWord(words, QString::fromUtf8(polish)), nullptr) << polish;
    EXPECT_NE(findWord(words, QStringLiteral("2026-12-22")), nullptr) << "the date of the program's clock";
    // The statement gives characters 1-75 and the rest; the form prints the whole text broken at words.
    checkTwoLines(words, dlugie, {31, 62, 146, 5}, {5, 69, 125, 5});
    checkTwoLines(words, cel, {53, 76, 124, 5}, {5, 83, 172, 5});
    // Short enough for the first box, so this covers the case where nothing is left for the
    // second.
    checkTwoLines(words, QStringLiteral("EKG spoczynkowe"), {61, 90, 116, 5}, {5, 97, 172, 5});
}

TEST_F(WydrukiTest, LaboratoryReferralForm)
{
    // Comes before the new visit is added, and that visit then replaces the one in `wizyta`, which
    // print() opens.
    sql(QStringLiteral("UPDATE PACJENT SET TELEFON = '600 100 200'"));
    // A later visit: its patient snapshot has the telephone.
    wizyta = addVisit(pacjent, QStringLiteral("NOWY"));
    addReferral(3, {{QStringLiteral("NAZWA_PORADNI"), QStringLiteral("'PRACOWNIA RTG'")},
                    {QStringLiteral("UWAGI"), QStringLiteral("'USG jamy brzusznej'")},
                    {QStringLiteral("KOD_ICD10"), QStringLiteral("'A09'")},
                    {QStringLiteral("ROZPOZNANIE"), QStringLiteral("'Biegunka'")},
                    {QStringLiteral("CEL"), QStringLiteral("'Diagnostyka bólu brzucha'")},
                    {QStringLiteral("BADANIA_DODATKOWE"),
                     QLatin1Char('\'') + numberedWords(20) + QLatin1Char('\'')}});
    const QVector<Word> words = print(TF_skierowanie_specjalista::pracownia);
    EXPECT_NEAR(pageSize.width(), 210, 0.5);
    EXPECT_NEAR(pageSize.height(), 148, 0.5);
    // Words are compared with the punctuation attached to them, as in "(w" and "Rzeszów,", because
    // the page's text is split at spaces.
    checkPlaces(words, {
                           {"Gabinet", {9, 0, 105, 21}},
                           {"Rzeszów,", {110, 15, 65, 5}, Qt::AlignRight},
                           {"SKIEROWANIE", {9, 21, 161, 5}, Qt::AlignHCenter},
                           {"PRACOWNIA", {9, 26, 161, 5}, Qt::AlignHCenter},
                           {"nazwa", {86, 31, 30, 3}},
                           {"Proszę", {5, 35, 170, 5}},
                           {"USG", {39, 33, 145, 5}},
                           {"u", {5, 42, 153, 5}},
                           {"MAŁGORZATA", {30, 41, 126, 5}},
                           {"600", {142, 55, 33, 5}, Qt::AlignHCenter},
                           {"Biegunka", {31, 62, 146, 5}},
                           {"(w", {79, 67, 30, 3}},
                           {"A09", {152, 69, 22, 5}, Qt::AlignHCenter},
                           {"Cel", {5, 77, 170, 5}},
                           {"Diagnostyka", {53, 76, 124, 5}},
                           {"czytelny", {121, 104, 53, 4}, Qt::AlignHCenter},
                           {"Uwagi", {5, 112, 87, 5}},
                           {"Data", {5, 118, 90, 5}},
                           {"Termin", {5, 123, 90, 5}},
                       });
    checkPesel(words, 56);
    for (const char *polish :
         {"SKIEROWANIE", "DIAGNOSTYCZNEJ", "języku", "polskim)", "bólu", "diagnostycznej:"})
        EXPECT_NE(findWord(words, QString::fromUtf8(polish)), nullptr) << polish;
    // Twenty words are 159 characters, too many for the 116 mm box, so the break between the two
    // boxes is exercised here too.
    checkTwoLines(words, numberedWords(20), {61, 90, 116, 5}, {5, 97, 172, 5});
}

TEST_F(WydrukiTest, HospitalReferralForm)
{
    addReferral(2, {{QStringLiteral("NAZWA_PORADNI"), QStringLiteral("'SZPITAL WOJEWÓDZKI'")},
                    {QStringLiteral("ADRES"), QStringLiteral("'UL. SZOPENA 2, RZESZÓW'")},
                    {QStringLiteral("PORADNIA_ID"), QStringLiteral("3")},
                    {QStringLiteral("KOD_ICD10"), QStringLiteral("'J06'")},
                    {QStringLiteral("ROZPOZNANIE"), QStringLiteral("'Zapalenie płuc'")}});
    const QVector<Word> words = print(TF_skierowanie_specjalista::szpital);
    // The hospital form is the one on upright A4, 210 x 297 mm.
    EXPECT_NEAR(pageSize.width(), 210, 0.5);
    EXPECT_NEAR(pageSize.height(), 297, 0.5);
    // "MAŁGORZATA", "Termin", "Data" and "czytelny" are each listed twice, far apart on the sheet;
    // the nearest-match search in checkPlaces ties each entry to its own copy.
    checkPlaces(words, {
                           {"Gabinet", {5, 2, 105, 21}},
                           {"Rzeszów,", {110, 14, 65, 5}, Qt::AlignRight},
                           {"SKIEROWANIE", {9, 22, 161, 5}, Qt::AlignHCenter},
                           {"Kieruję", {5, 33, 153, 5}},
                           {"MAŁGORZATA", {54, 31, 102, 5}},
                           {"lat", {158, 33, 17, 5}},
                           {lata.toUtf8().constData(), {164, 31, 8, 5}},
                           {"Adres:", {5, 42, 170, 5}},
                           {"DŁUGA", {18, 40, 157, 5}},
                           {"PESEL", {5, 50, 20, 5}},
                           {"--------------", {142, 48, 33, 5}, Qt::AlignHCenter},
                           {"Do:", {5, 58, 170, 5}},
                           {"(nazwa", {100, 64, 30, 3}},
                           {"UL.", {10, 68, 166, 5}, Qt::AlignHCenter},
                           {"w", {6, 70, 170, 5}},
                           {"(adres)", {81, 74, 20, 3}},
                           {"ANESTEZJOLOGII", {20, 78, 155, 5}, Qt::AlignHCenter},
                           {"oddział", {6, 81, 170, 5}},
                           {"Rozpoznanie:", {6, 90, 170, 5}},
                           {"Zapalenie", {32, 88, 146, 5}},
                           {"J06", {155, 98, 22, 5}, Qt::AlignHCenter},
                           {"Termin", {6, 109, 170, 5}},
                           {"czytelny", {123, 115, 53, 4}},
                           {"pieczęć", {0, 144, 58, 10}},
                           {"(miejscowość,", {123, 155, 45, 4}, Qt::AlignHCenter},
                           {"Uwagi", {2, 185, 60, 5}},
                           {"Data", {2, 194, 175, 5}},
                           {"Termin", {2, 202, 175, 5}},
                           {"Informacja", {45, 210, 104, 6}, Qt::AlignHCenter},
                           {"Pacjent", {2, 223, 175, 5}},
                           {"MAŁGORZATA", {51, 221, 120, 5}},
                           {"Data", {2, 230, 175, 5}},
                           {"1985-03-15", {37, 229, 73, 5}, Qt::AlignHCenter},
                           {"Przyczyna", {2, 238, 175, 5}},
                           {"czytelny", {123, 268, 53, 4}},
                       });
    // The digits stand higher than on the other two forms, at 50 mm instead of 56.
    checkPesel(words, 50);
    const Word *rodzaj = findWord(words, QStringLiteral("szpitala"));
    const Word *jednostka = findWord(words, QStringLiteral("SZPITAL"));
    // Both pointers are dereferenced below, so a missing word has to end the test here.
    ASSERT_NE(rodzaj, nullptr);
    ASSERT_NE(jednostka, nullptr);
    // The expected gap is 5 * 3.88 * 0.278, about 5.39 mm, or 1.08 mm a space. With a tolerance of
    // 1 mm, one space more or less already fails.
    EXPECT_NEAR(jednostka->boxMm.left() - rodzaj->boxMm.right(), 5 * 3.88 * 0.278, 1.0)
        << "five spaces between the kind and the unit, no padding";
    for (const char *polish :
         {"WOJEWÓDZKI", "RZESZÓW", "płuc", "pieczęć", "oddziału)", "zgłoszenia", "przyjęcia"})
        EXPECT_NE(findWord(words, QString::fromUtf8(polish)), nullptr) << polish;
}

} // namespace
} // namespace kalvora::test
