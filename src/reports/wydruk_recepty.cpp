/*
 * Builds two report layouts on the same narrow page: the prescription, and a dosage sheet listing
 * the same drugs. The small helpers create and style one object each, and the section functions
 * place them by fixed millimetre coordinates in the title, column header, data and footer bands.
 * Values are not read while building: the functions given to the objects fetch them later from the
 * Context, by the data set names in zbiory_recepty. No data set or clock is attached here, so that
 * is left to the code that receives the report.
 */
#include "reports/wydruk_recepty.h"

#include "reports/wiek.h"

#include "platform/report/context.h"
#include "platform/report/report.h"
#include "reports/dopasowanie.h"

#include <algorithm>

namespace kalvora::reports
{

namespace
{

using report::Band;
using report::Context;
using report::TextObject;

const QString arial = QStringLiteral("Arial");
const QColor szary(128, 128, 128);
constexpr qreal wysokoscLeku = 13.2;

// The form: 99 x 210 mm, 7 mm margins on three sides and 15 mm at the foot, 85 mm to print on.
report::PageSetup kartka()
{
    // The margins go left, top, right, bottom: 99 - 7 - 7 leaves the 85 mm that the full-width
    // lines span, and 210 - 7 - 15 leaves the 188 mm shared out among the bands.
    return {{99, 210}, QMarginsF(7, 7, 7, 15)};
}

// The form's boxes are small: text keeps one report pixel from a box's left edge, not the usual two.
void styl(TextObject &t, qreal pt)
{
    t.style().font = report::font(arial, pt);
    t.style().gapXMm = report::kReportUnitMm;
}

// For fixed captions. Unlike pole it does not call dopasuj, so a caption keeps the size given and
// its box has to be large enough for it.
TextObject &napis(Band &band, const QString &name, QRectF rect, const QString &text, qreal pt)
{
    auto &t = band.add<TextObject>(name, rect, text);
    styl(t, pt);
    return t;
}

// A value printed on the form: the drugs, their dosage, the patient, the practice and the doctor fit their
// boxes, in smaller type where they must.
TextObject &pole(Band &band, const QString &name, QRectF rect, report::TextFunction f, qreal pt)
{
    auto &t = band.add<TextObject>(name, rect);
    t.setText(std::move(f));
    styl(t, pt);
    // Comes last, once the text source and the nominal font size are in place.
    dopasuj(t);
    return t;
}

// The rectangle gives the line's start and extent: zero height makes it horizontal, as {0, 38, 85,
// 0}, and zero width makes it vertical, as {67, 38, 0, 30}.
void linia(Band &band, const QString &name, QRectF rect, const QColor &kolor = Qt::black,
           report::LineStyle styl = report::LineStyle::Solid)
{
    auto &l = band.add<report::LineObject>(name, rect);
    l.pen().colour = kolor;
    l.pen().style = styl;
}

// The grey dotted frame that separates cells, drawn only on the sides passed in; sides can be
// combined with |.
report::Frame kropkowana(report::Sides sides)
{
    report::Frame f;
    f.sides = sides;
    f.style = report::LineStyle::Dot;
    f.colour = szary;
    return f;
}

// Sets only the look of the barcode, with cyfry deciding whether the digits are shown with the
// bars. What it encodes is not set here, hence the returned reference.
report::BarcodeObject &kod(Band &band, const QString &name, QRectF rect, qreal ratio, bool cyfry)
{
    auto &b = band.add<report::BarcodeObject>(name, rect);
    b.style().ratio = ratio;
    b.style().showText = cyfry;
    b.style().font = report::font(arial, 7);
    return b;
}

QString tekst(const Context &c, const QString &zbior, const QString &pole)
{
    return c.text(zbior, pole);
}

QString p(const Context &c, const char *pole)
{
    return tekst(c, zbiory_recepty::pacjent, QString::fromLatin1(pole));
}

// Reads the current row of the drugs set, so it belongs in objects of the band bound to that set;
// p does the same for the patient.
QString lek(const Context &c, const char *pole)
{
    return tekst(c, zbiory_recepty::leki, QString::fromLatin1(pole));
}

void naglowek_recepty(report::Report &r)
{
    Band &t = r.reportTitle();
    t.setHeight(69);
    napis(t, QStringLiteral("ReceptaNapis"), {1, 0, 16, 5}, QStringLiteral("Recepta"), 10);
    pole(
        t, QStringLiteral("NumerReceptyEdit"), {18, 0, 58, 6},
        [](const Context &c) { return tekst(c, zbiory_recepty::nr_recepty, QStringLiteral("NUMER")); }, 11);
    auto &nazwa = pole(
        t, QStringLiteral("NaglowekLabel"), {1, 7, 83, 22},
        [](const Context &c) { return tekst(c, zbiory_recepty::kalvora, QStringLiteral("NAZWA")); }, 8);
    nazwa.style().align = Qt::AlignHCenter;
    // The practice's name is laid out as HTML, unlike the other fields on the form, so tags stored
    // in NAZWA shape the heading.
    nazwa.style().html = true;
    auto &regon = kod(t, QStringLiteral("BarCode1"), {56.5, 29.5, 28, 8}, 2, true);
    regon.setText([](const Context &c) {
        return tekst(c, zbiory_recepty::kalvora, QStringLiteral("REGON_WERYFIKACJA"));
    });
    auto &swiadczeniodawca = napis(t, QStringLiteral("SwiadczeniodawcaNapis"), {0, 33.5, 35, 4},
                                   QStringLiteral("Świadczeniodawca nowa recepta"), 10);
    swiadczeniodawca.style().wordWrap = false;
    linia(t, QStringLiteral("Line4"), {0, 38, 85, 0});
    napis(t, QStringLiteral("PacjentNapis"), {0, 38, 17, 5}, QStringLiteral("Pacjent"), 10);
    napis(t, QStringLiteral("OddzialNFZNapis"), {68, 39, 16, 3}, QStringLiteral("Oddział NFZ"), 7);
    auto &personalia = pole(
        t, QStringLiteral("PacjentPersonalia"), {0, 42, 67, 19},
        [](const Context &c) {
            // Three lines: names and age, street, postal code with town. The birth date is taken
            // with value and not text, so pelne_lata_tekst gets the date itself and not its
            // formatted form. The age is counted on the report clock's date, the one also printed
            // as the date of issue. Without a birth date, " l." stands with no number after it.
            return p(c, "NAZWISKO") + QLatin1Char(' ') + p(c, "IMIE") + QStringLiteral(" l.") +
                   pelne_lata_tekst(c.value(zbiory_recepty::pacjent, QStringLiteral("DATA_URODZENIA")),
                                    c.now().date()) +
                   QLatin1Char('\n') + p(c, "ULICA").trimmed() + QLatin1Char('\n') +
                   (p(c, "KOD_POCZTOWY") + QLatin1Char(' ') + p(c, "MIASTO")).trimmed();
        },
        9);
    // With wrapping off, lines break only at the '\n' characters above, so a long street cannot
    // push the town down a line.
    personalia.style().wordWrap = false;
    auto &nfz = pole(
        t, QStringLiteral("PacjentNFZ_KodKod"), {68, 45, 12, 5}, [](const Context &c) { return p(c, "NFZ"); },
        10);
    nfz.style().align = Qt::AlignHCenter;
    // Runs from 38 to 68, between Line4 and Line5, and parts the patient's data from the NFZ
    // branch and entitlement boxes on the right.
    linia(t, QStringLiteral("Line6"), {67, 38, 0, 30});
    linia(t, QStringLiteral("Line7"), {67, 53, 18, 0});
    napis(t, QStringLiteral("UprawnieniaNapis"), {68, 53, 16, 7}, QStringLiteral("Uprawnienia\ndodatkowe"),
          7);
    auto &uprawnienia = pole(
        t, QStringLiteral("UprawnieniaEdit"), {68, 61, 12, 6},
        [](const Context &c) { return p(c, "UPRAWNIENIE"); }, 10);
    uprawnienia.style().align = Qt::AlignHCenter;
    uprawnienia.style().wordWrap = false;
    napis(t, QStringLiteral("Memo9"), {0, 63, 13, 4}, QStringLiteral("PESEL"), 9);
    pole(
        t, QStringLiteral("PacjentPCJ_PESEL"), {14, 63, 24, 4},
        [](const Context &c) { return p(c, "PESEL"); }, 9);
    kod(t, QStringLiteral("PESELBC"), {39, 61, 24.3, 6}, 2, false);
    linia(t, QStringLiteral("Line5"), {0, 68, 85, 0});
}

void leki_recepty(report::Report &r)
{
    Band &h = r.columnHeader();
    h.setHeight(12);
    auto &rp = napis(h, QStringLiteral("RpNapis"), {0, 0, 67, 5}, QStringLiteral("Rp."), 8);
    rp.style().frame = kropkowana(report::Side::Right | report::Side::Bottom);
    auto &odplatnosc =
        napis(h, QStringLiteral("OdplatnoscLabel"), {67, 0, 18, 5}, QStringLiteral("Odpłatność"), 8);
    odplatnosc.style().frame = kropkowana(report::Side::Bottom);

    // Five drugs are what one prescription takes: 188 mm of page less the title (69), the column header
    // (12) and the footer (41) leaves 66 mm, 13.2 for each drug; its objects keep their places.
    report::DataBand &d = r.addDataBand(zbiory_recepty::leki, QStringLiteral("DaneGlowne"), wysokoscLeku);
    // The box starts 0.2 below the band's top and is 13 high, so it ends exactly at wysokoscLeku,
    // where Line8 is drawn. Its width of 67 matches the "Rp." cell above, which keeps the dotted
    // vertical line continuous.
    auto &nazwa = pole(
        d, QStringLiteral("frxReceptaLekiDSRL_Nazwa"), {0, 0.2, 67, 13},
        [](const Context &c) {
            return linia_leku_recepty(lek(c, "NAZWA"), lek(c, "POSTAC"), lek(c, "DAWKA"), lek(c, "ILOSC_OP"),
                                      lek(c, "ILOSC"), lek(c, "DAWKOWANIE"));
        },
        8);
    nazwa.style().valign = report::VAlign::Center;
    nazwa.style().frame = kropkowana(report::Side::Right);
    nazwa.setStretch(report::Stretch::ContentThenBand);
    auto &refundacja = pole(
        d, QStringLiteral("Memo2"), {68, 0, 16, 5}, [](const Context &c) { return lek(c, "REFUNDACJA"); }, 8);
    refundacja.style().align = Qt::AlignHCenter;
    linia(d, QStringLiteral("Line8"), {0, wysokoscLeku, 85, 0}, szary, report::LineStyle::Dot);
}

void stopka_recepty(report::Report &r)
{
    Band &f = r.pageFooter();
    f.setHeight(41);
    // Centred on the 85 mm width: (85 - 54.8) / 2 = 15.1 mm on each side. It encodes the same
    // NUMER that NumerReceptyEdit prints in the title, so the two agree.
    auto &numer = kod(f, QStringLiteral("KodPaskowy"), {(85 - 54.8) / 2, 0.5, 54.8, 10}, 3, true);
    numer.setText(
        [](const Context &c) { return tekst(c, zbiory_recepty::nr_recepty, QStringLiteral("NUMER")); });
    linia(f, QStringLiteral("Line1"), {0, 10, 85, 0});
    napis(f, QStringLiteral("DataNapis"), {0, 10, 30, 5}, QStringLiteral("Data wystawienia:"), 8);
    pole(
        f, QStringLiteral("DataWydrukuEdit"), {2, 17, 31, 4},
        [](const Context &c) { return c.now().date().toString(QStringLiteral("yyyy-MM-dd")); }, 8);
    linia(f, QStringLiteral("Line2"), {0, 25, 37, 0});
    napis(f, QStringLiteral("DataRealizacjiNapis"), {0, 26, 36, 4},
          QStringLiteral("Data realizacji \"od dnia\":"), 8);
    // A constant "X": no field is read for this date.
    napis(f, QStringLiteral("DataRealizacjiDoEdit"), {2, 31, 31, 4}, QStringLiteral("X"), 8);
    linia(f, QStringLiteral("Line3"), {37, 10, 0, 31});
    napis(f, QStringLiteral("DaneIdiPodpisLekarzaNapis"), {37, 10, 47, 5},
          QStringLiteral("Dane id. i podpis lekarza"), 8);
    auto &lekarz = pole(
        f, QStringLiteral("DaneLekarzaEdit"), {37, 17, 47, 16},
        [](const Context &c) {
            // Capturing c by reference is fine because l is used only within this call. It
            // shortens reads from the doctor's set, as p and lek do for theirs.
            const auto l = [&c](const char *pole) {
                return tekst(c, zbiory_recepty::lekarz, QString::fromLatin1(pole));
            };
            return l("NAZWISKO").trimmed() + QLatin1Char(' ') + l("IMIE").trimmed() + QLatin1Char('\n') +
                   l("NR_PRAWA_KOD");
        },
        7);
    lekarz.style().align = Qt::AlignHCenter;
    lekarz.style().valign = report::VAlign::Bottom;
    auto &lekarzKod = kod(f, QStringLiteral("LekarzBC"), {55, 34, 16.9, 6}, 2, false);
    lekarzKod.setText(
        [](const Context &c) { return tekst(c, zbiory_recepty::lekarz, QStringLiteral("NR_PRAWA_EAN")); });
    napis(f, QStringLiteral("WydrukWlasnyNapis"), {37, 37, 47, 4}, QStringLiteral("wydruk własny"), 6);
}

} // namespace

// Picks the type size from the longest of three lines; the + 6 matches the space, the " l." and a
// two-digit age that PacjentPersonalia adds to the names. The two reductions add up: 30 characters
// give 9, 31 give 8, and 41 give 9 - 1 - 2 = 6, so 7 never comes out.
int czcionka_pacjenta(const QString &nazwisko, const QString &imie, const QString &ulica,
                      const QString &miasto)
{
    const qsizetype najdluzszy = std::max({(nazwisko + imie).size() + 6, ulica.size(), miasto.size() + 8});
    int rozmiar = 9;
    if (najdluzszy > 30)
        rozmiar -= 1;
    if (najdluzszy > 40)
        rozmiar -= 2;
    return rozmiar;
}

// Joins the parts with single spaces, and these stay even when a part is empty. The quantity and
// dosage labels bring a space of their own and appear only with a value: "30 szt.", "2" and "1x1"
// end the line as "30 szt.  ilość: 2  DS. 1x1", with two spaces before each label.
QString linia_leku_recepty(const QString &nazwa, const QString &postac, const QString &dawka,
                           const QString &ilosc_op, const QString &ilosc, const QString &dawkowanie)
{
    const QChar sp = QLatin1Char(' ');
    return nazwa + sp + postac + sp + dawka + sp + ilosc_op + sp +
           (ilosc.isEmpty() ? QString() : QStringLiteral(" ilość: ") + ilosc) + sp +
           (dawkowanie.isEmpty() ? QString() : QStringLiteral(" DS. ")) + dawkowanie;
}

std::unique_ptr<report::Report> wydruk_recepty()
{
    auto r = std::make_unique<report::Report>();
    r->setPage(kartka());
    naglowek_recepty(*r);
    leki_recepty(*r);
    stopka_recepty(*r);
    return r;
}

// Has no column header or footer, and both of its bands may split across pages, so unlike the
// prescription it can take long dosage texts and any number of drugs.
std::unique_ptr<report::Report> wydruk_dawkowania()
{
    auto r = std::make_unique<report::Report>();
    r->setPage(kartka());
    Band &t = r->reportTitle();
    t.setHeight(24);
    t.setAllowSplit(true);
    auto &tytul = napis(t, QStringLiteral("Memo3"), {1, 0, 82, 5}, QStringLiteral("Dawkowanie"), 11);
    tytul.style().font.setBold(true);
    // Keeps the heading off the paper; its 5 mm stay reserved, as the patient's box starts below
    // it.
    tytul.setPrintable(false);
    // "Data wizyty" is the report clock's date, so the clock decides which day the sheet shows.
    auto &pacjent = pole(
        t, QStringLiteral("Memo1"), {1, 5, 82, 18},
        [](const Context &c) {
            return p(c, "NAZWISKO") + QLatin1Char(' ') + p(c, "IMIE") + QLatin1Char('\n') +
                   p(c, "PESEL").trimmed() + QLatin1Char('\n') + QStringLiteral("Data wizyty: ") +
                   c.now().date().toString(QStringLiteral("yyyy-MM-dd"));
        },
        10);
    pacjent.style().frame = kropkowana(report::Side::Bottom);
    pacjent.setStretch(report::Stretch::Content);

    report::DataBand &d = r->addDataBand(zbiory_recepty::leki, QStringLiteral("MasterData1"), 15);
    d.setAllowSplit(true);
    // The line break after the dose is added even when there is no dosage; the second line is then
    // left empty, without its label. The box can grow beyond 15 mm with its text and then follows
    // the band, which keeps the dotted border at the foot of the row.
    auto &lekTekst = pole(
        d, QStringLiteral("Memo2"), {0, 0, 85, 15},
        [](const Context &c) {
            const QString dawkowanie = lek(c, "DAWKOWANIE");
            return lek(c, "NAZWA") + QLatin1Char(' ') + lek(c, "POSTAC") + QLatin1Char(' ') +
                   lek(c, "DAWKA") + QLatin1Char(' ') + QLatin1Char('\n') +
                   (dawkowanie.isEmpty() ? QString() : QStringLiteral("Dawkowanie: ")) + dawkowanie;
        },
        11);
    lekTekst.style().valign = report::VAlign::Center;
    lekTekst.style().frame = kropkowana(report::Side::Bottom);
    lekTekst.setStretch(report::Stretch::ContentThenBand);
    return r;
}

} // namespace kalvora::reports
