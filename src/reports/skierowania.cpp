/*
 * Draws three referral forms, to a specialist clinic, a diagnostic laboratory and a hospital, as
 * report templates without data. Each form is a single title band as tall as the printable page,
 * on which captions, dotted lines and values are placed at fixed positions in millimetres. The
 * captions are constant, while the values are functions that read a named data set during
 * preparation, so the caller must add the sets from zbiory_skierowan before preparing. The two A5
 * forms share their middle part and their foot; the hospital form repeats the same building blocks
 * at its own positions.
 */
#include "reports/skierowania.h"

#include "reports/wiek.h"

#include "platform/report/context.h"
#include "platform/report/report.h"
#include "platform/report/textdrawable.h"
#include "reports/dopasowanie.h"

namespace kalvora::reports
{

namespace
{

using report::Band;
using report::Context;
using report::TextObject;

const QString arial = QStringLiteral("Arial");
const QString tahoma = QStringLiteral("Tahoma");
// The single ellipsis character, not three full stops: napis looks for exactly this one to turn
// the leaders on. Ordinary full stops, as in "lat ........", are printed as they are typed.
const QChar kropki(0x2026);

// The defaults are the form's ordinary type, Arial 11 aligned left, so {} is enough for most
// captions.
struct Czcionka {
    qreal pt = 11;
    Qt::Alignment align = Qt::AlignLeft;
    QString rodzina = arial;
    bool bold = false;
    bool italic = false;
};

// Shortens the usual case of a changed size and alignment. It leaves italics off; a text that
// needs them fills a Czcionka itself.
Czcionka wyrownana(qreal pt, Qt::Alignment align, const QString &rodzina = arial, bool bold = false)
{
    return Czcionka{pt, align, rodzina, bold, false};
}

// Sets the font and the alignment and leaves the rest of the style alone, so leaders or spacing
// can be set separately.
void styl(TextObject &t, const Czcionka &c)
{
    t.style().font = report::font(c.rodzina, c.pt, c.bold, c.italic);
    t.style().align = c.align;
}

// A printed text of the form; every '…' in it is a dotted leader filling the rest of its line.
TextObject &napis(Band &b, const QString &nazwa, QRectF r, const QString &tekst, const Czcionka &c = {})
{
    auto &t = b.add<TextObject>(nazwa, r);
    // Composed, not expanded: nothing in the form's own texts is an expression.
    t.setText([tekst](const Context &) { return tekst; });
    styl(t, c);
    // Decided once from the constant text, so a caption needs no separate switch: putting the
    // character in it is enough.
    t.style().dotLeaders = tekst.contains(kropki);
    return t;
}

// A value of the current row, fitted to its box: a text too long for it is printed in smaller type.
TextObject &pole(Band &b, const QString &nazwa, QRectF r, const QString &zbior, const QString &kolumna,
                 const Czcionka &c = {})
{
    auto &t = b.add<TextObject>(nazwa, r);
    // The names are captured by value, because the value is read only at preparation, long after
    // this call has returned.
    t.setText([zbior, kolumna](const Context &ctx) { return ctx.text(zbior, kolumna); });
    styl(t, c);
    dopasuj(t);
    return t;
}

// A column the statement gives in two parts (its characters 1-75 and the rest) printed on two lines of
// the form: the first line takes the words of the whole text that fit its box, the second the rest. A cut
// at the 75th character would fall inside a word, and the first box does not hold 75 characters anyway.
void dwie_linie(Band &b, const QString &zbior, const QString &nazwa1, QRectF r1, const QString &kolumna1,
                const QString &nazwa2, QRectF r2, const QString &kolumna2)
{
    auto &pierwsza = pole(b, nazwa1, r1, zbior, kolumna1);
    // Copied after pole has set the font, so the split is measured in the type the first box is
    // printed in. If that font is changed later, the copy must be taken again.
    const report::TextStyle styl1 = pierwsza.style();
    // The parts are joined without a space, since the cut between them may fall inside a word:
    // "zapal" and "enie" have to become "zapalenie" again. Both boxes call this same function, so
    // they agree on the place of the split and no word is lost or printed twice. Everything is
    // captured by copy, as the parameters are gone by the time of preparation.
    const auto podzial = [=](const Context &c) {
        return report::splitFirstLine(c.text(zbior, kolumna1) + c.text(zbior, kolumna2), styl1, r1.width());
    };
    pierwsza.setText([podzial](const Context &c) { return podzial(c).line; });
    // Replaces the plain column that pole has just set but keeps its fitting, so a long remainder
    // is printed smaller in the second box.
    pole(b, nazwa2, r2, zbior, kolumna2).setText([podzial](const Context &c) { return podzial(c).rest; });
}

// The patient's age in full years on the day the referral is printed.
TextObject &wiek(Band &b, QRectF r)
{
    // The age is counted at the report's own clock and not at the system's, the same one
    // miejsce_i_data prints, so the age and the date on a form agree.
    auto &t = b.add<TextObject>(QStringLiteral("Memo_LATA"), r);
    t.setText([](const Context &ctx) {
        return pelne_lata_tekst(ctx.value(zbiory_skierowan::pacjent, QStringLiteral("DATA_URODZENIA")),
                                ctx.now().date());
    });
    styl(t, {});
    return t;
}

// A dotted line with a caption in it ("… telefon …"): the caption ends where the value printed after
// it begins, at x = `koniec`, and dots fill the line on both sides.
void linia_z_napisem(Band &b, const QString &nazwa, QRectF r, const QString &podpis, qreal koniec)
{
    // For the telephone line, which runs from 81 to 175 with `koniec` at 142, the first box is 61
    // mm wide and the second 33. The leader before the caption fills the first box, which pushes
    // the caption's end to 142, where the number is printed.
    napis(b, nazwa, QRectF(r.left(), r.top(), koniec - r.left(), r.height()), kropki + podpis);
    napis(b, nazwa + QStringLiteral("_koniec"), QRectF(koniec, r.top(), r.right() - koniec, r.height()),
          QString(kropki));
}

// Composed during preparation, so a template kept for a long time still prints the current day.
QString miejsce_i_data(const Context &c)
{
    return c.text(zbiory_skierowan::kalvora, QStringLiteral("MIEJSCE")) + QStringLiteral(", dnia: ") +
           c.now().date().toString(QStringLiteral("yyyy-MM-dd"));
}

// The practice's name may take several lines in its box of 21 mm. The date is aligned right in 65
// mm, so from x = 110 it ends at 175, level with most dotted lines of the form. Only the date's
// size and the two positions differ between the forms.
void naglowek_praktyki(Band &b, QPointF nazwa, QPointF data, qreal ptDaty)
{
    pole(b, QStringLiteral("Memo_nazwa"), QRectF(nazwa, QSizeF(105, 21)), zbiory_skierowan::kalvora,
         QStringLiteral("NAZWA"), wyrownana(8, Qt::AlignLeft, tahoma));
    auto &t = b.add<TextObject>(QStringLiteral("Memo_data"), QRectF(data, QSizeF(65, 5)));
    t.setText(miejsce_i_data);
    styl(t, wyrownana(ptDaty, Qt::AlignRight, tahoma));
    dopasuj(t);
}

// "PESEL", the box of 11 cells of 5 mm and the number spaced so that each digit falls into its cell.
void pesel(Band &b, qreal y, qreal yNumeru)
{
    napis(b, QStringLiteral("Memo_pesel_napis"), QRectF(5, y, 20, 5), QStringLiteral("PESEL"));
    auto &ramka = b.add<report::ShapeObject>(QStringLiteral("Ramka_pesel"), QRectF(25, y, 55, 5));
    ramka.frame().sides = report::Side::All;
    // Ten lines make eleven cells: the box runs from 25 to 80, and the dividers stand at 30, 35
    // and so on up to 75. The outer edges belong to the frame.
    for (int i = 1; i <= 10; ++i)
        b.add<report::LineObject>(QStringLiteral("Linia_pesel_%1").arg(i), QRectF(25 + 5 * i, y, 0, 5));
    // `yNumeru` is separate from `y` so that the digits can be raised a little within their cells.
    // The text starts half a millimetre inside the first cell.
    auto &numer = pole(b, QStringLiteral("Memo_pesel"), QRectF(25.5, yNumeru, 55, 5),
                       zbiory_skierowan::pacjent, QStringLiteral("PESEL"));
    // The spacing is added to the width of a digit, and the two together make one step of a cell.
    // It is tuned to the default Arial 11, whose digits are equally wide; another font or size
    // needs another spacing.
    numer.style().charSpacingMm = 11 * report::kReportUnitMm;
    // The spaced number is about as wide as its box, and wrapping would drop the last digit to a
    // second line.
    numer.style().wordWrap = false;
    // Eleven digits, each in its cell: smaller type would move them out of their cells.
    numer.style().minPointSize = 0;
}

// Starts a form: one title band over the whole printable height and no data bands, so the form is
// printed once and does not depend on a number of rows.
std::unique_ptr<report::Report> formularz(report::PageSetup strona)
{
    auto r = std::make_unique<report::Report>();
    r->setPage(strona);
    // The height is read back from the page, so the page has to be set first.
    r->reportTitle().setHeight(r->page().printableMm().height());
    return r;
}

// What the specialist and laboratory forms share, from the patient line down to the tests done.
void pacjent_i_rozpoznanie(Band &b, const QString &pacjentNapis, const QString &celNapis)
{
    const QString &s = zbiory_skierowan::skierowanie;
    const QString &p = zbiory_skierowan::pacjent;
    // The leader fills the line up to the comma, which ends at 158, exactly where the "lat"
    // caption begins.
    napis(b, QStringLiteral("Memo_pacjent_napis"), QRectF(5, 42, 153, 5),
          pacjentNapis + kropki + QLatin1Char(','));
    // Values are placed one millimetre above their captions, here 41 against 42, so that the text
    // stands on the dotted line instead of being crossed by it. Move the two together.
    pole(b, QStringLiteral("Memo_I_N"), QRectF(30, 41, 126, 5), p, QStringLiteral("I_N"));
    napis(b, QStringLiteral("Memo_lat_napis"), QRectF(158, 42, 17, 5), QStringLiteral("lat ........"));
    // The 8 mm from 164 to 172 lie over the typed full stops of the caption before it.
    wiek(b, QRectF(164, 41, 8, 5));
    napis(b, QStringLiteral("Memo_adres_napis"), QRectF(5, 49, 170, 5), QStringLiteral("Adres: ") + kropki);
    pole(b, QStringLiteral("Memo_ADRES"), QRectF(20, 48, 157, 5), p, QStringLiteral("ADRES"));
    pesel(b, 56, 55.5);
    // The number's box below must start at the same x = 142 that is passed here, or the caption
    // would run into it.
    linia_z_napisem(b, QStringLiteral("Memo_telefon_napis"), QRectF(81, 56, 94, 5),
                    QStringLiteral(" telefon "), 142);
    pole(b, QStringLiteral("Memo_TELEFON"), QRectF(142, 55, 33, 5), p, QStringLiteral("TELEFON"),
         wyrownana(11, Qt::AlignHCenter));
    napis(b, QStringLiteral("Memo_rozpoznanie_napis"), QRectF(5, 63, 170, 5),
          QStringLiteral("Rozpoznanie: ") + kropki);
    linia_z_napisem(b, QStringLiteral("Memo_kod_napis"), QRectF(5, 70, 170, 5),
                    QStringLiteral(" kod(ICD10) "), 152);
    // The second line stops at 130, although the dotted line goes on, to leave room for the ICD10
    // caption that ends at 152. The first line has 146 mm and the second only 125, so the
    // remainder has less space than the beginning.
    dwie_linie(b, s, QStringLiteral("Memo_ROZ_1"), QRectF(31, 62, 146, 5), QStringLiteral("ROZ_1"),
               QStringLiteral("Memo_ROZ_2"), QRectF(5, 69, 125, 5), QStringLiteral("ROZ_2"));
    pole(b, QStringLiteral("Memo_KOD_ICD10"), QRectF(152, 69, 22, 5), s, QStringLiteral("KOD_ICD10"),
         wyrownana(11, Qt::AlignHCenter));
    // The caption differs between the two forms but the value after it always starts at 53. A
    // longer `celNapis` would reach under the value.
    napis(b, QStringLiteral("Memo_cel_napis"), QRectF(5, 77, 170, 5), celNapis + kropki);
    napis(b, QStringLiteral("Memo_cel_linia"), QRectF(5, 84, 170, 5), QString(kropki));
    dwie_linie(b, s, QStringLiteral("Memo_CEL_1"), QRectF(53, 76, 124, 5), QStringLiteral("CEL_1"),
               QStringLiteral("Memo_CEL_2"), QRectF(5, 83, 172, 5), QStringLiteral("CEL_2"));
    napis(b, QStringLiteral("Memo_badania_napis"), QRectF(5, 91, 170, 5),
          QStringLiteral("Badania dotychczas wykonane ") + kropki);
    napis(b, QStringLiteral("Memo_badania_linia"), QRectF(5, 98, 170, 5), QString(kropki));
    // The first box starts at 61, behind the longest caption of this part; the second uses the
    // whole width of the line below.
    dwie_linie(b, s, QStringLiteral("Memo_BAD_1"), QRectF(61, 90, 116, 5), QStringLiteral("BAD_1"),
               QStringLiteral("Memo_BAD_11"), QRectF(5, 97, 172, 5), QStringLiteral("BAD_11"));
}

// The foot of an A5 referral, left for the clinic it goes to: its remarks, the day the patient came
// and the appointment given.
void uwagi_poradni(Band &b, const QString &uwagi)
{
    // These lines have no values, only captions with dots to be filled in by hand. They end at 95
    // or earlier, which leaves the right side of the foot to the signatures.
    napis(b, QStringLiteral("Memo_uwagi"), QRectF(5, 112, 87, 5), uwagi, wyrownana(8, Qt::AlignLeft));
    napis(b, QStringLiteral("Memo_zgloszenie"), QRectF(5, 118, 90, 5),
          QStringLiteral("Data zgłoszenia się pacjenta ze skierowaniem: ") + kropki,
          wyrownana(8, Qt::AlignLeft));
    napis(b, QStringLiteral("Memo_termin"), QRectF(5, 123, 90, 5),
          QStringLiteral("Termin wyznaczonej porady ") + kropki, wyrownana(8, Qt::AlignLeft));
}

} // namespace

// The caller receives the template without data sets. The values come from the referral, patient
// and practice sets, and the sets must have the columns named here.
std::unique_ptr<report::Report> Rap_skierowanie_spec()
{
    // Side and top margins alternate, so the form is centred on the sheet; the positions below
    // count from inside these margins.
    auto r = formularz(
        report::PageSetup::a5Landscape({marginesBoczny, marginesGorny, marginesBoczny, marginesGorny}));
    Band &b = r->reportTitle();
    const QString &s = zbiory_skierowan::skierowanie;
    naglowek_praktyki(b, {5, 0}, {110, 15}, 10);
    napis(b, QStringLiteral("Memo_tytul"), QRectF(9, 21, 161, 5),
          QStringLiteral("SKIEROWANIE DO PORADNI SPECJALISTYCZNEJ"), wyrownana(12, Qt::AlignHCenter));
    pole(b, QStringLiteral("Memo_PORADNIA"), QRectF(9, 26, 161, 5), s, QStringLiteral("PORADNIA"),
         wyrownana(12, Qt::AlignHCenter));
    napis(b, QStringLiteral("Memo_prosze_napis"), QRectF(5, 35, 17, 5), QStringLiteral("Proszę o "));
    // The value begins at 22, where the caption's box of 17 mm from x = 5 ends. There is no dotted
    // line here, so both share the height of 35.
    pole(b, QStringLiteral("Memo_RODZAJ_OPIS"), QRectF(22, 35, 107, 5), s, QStringLiteral("RODZAJ_OPIS"));
    // Fills the form from 41 down to 103 mm; what is added here has to stay above or below that.
    pacjent_i_rozpoznanie(b, QStringLiteral("Panią (Pana) "), QStringLiteral("Cel porady (uzasadnienie) "));
    napis(b, QStringLiteral("Memo_podpis"), QRectF(121, 109, 53, 4),
          QStringLiteral("czytelny podpis i pieczątka lekarza kierującego"), wyrownana(6, Qt::AlignHCenter));
    uwagi_poradni(b, QStringLiteral("Uwagi poradni specjalistycznej:"));
    return r;
}

// The same layout as the specialist form with other captions. The differences are the laboratory's
// name with a caption under it, the test asked for on a dotted line, and a place for the
// laboratory's own signature.
std::unique_ptr<report::Report> Rap_pracownia_diag()
{
    auto r = formularz(
        report::PageSetup::a5Landscape({marginesBoczny, marginesGorny, marginesBoczny, marginesGorny}));
    Band &b = r->reportTitle();
    const QString &s = zbiory_skierowan::skierowanie;
    naglowek_praktyki(b, {9, 0}, {110, 15}, 8);
    napis(b, QStringLiteral("Memo_tytul"), QRectF(9, 21, 161, 5),
          QStringLiteral("SKIEROWANIE DO PRACOWNI DIAGNOSTYCZNEJ"), wyrownana(12, Qt::AlignHCenter));
    pole(b, QStringLiteral("Memo_NAZWA_PORADNI"), QRectF(9, 26, 161, 5), s, QStringLiteral("NAZWA_PORADNI"),
         wyrownana(12, Qt::AlignHCenter));
    napis(b, QStringLiteral("Memo_nazwa_pracowni"), QRectF(86, 31, 30, 3), QStringLiteral("nazwa pracowni"),
          wyrownana(6, Qt::AlignLeft));
    napis(b, QStringLiteral("Memo_prosze_napis"), QRectF(5, 35, 170, 5),
          QStringLiteral("Proszę o badanie ") + kropki);
    // Here the value is a box of 145 mm on one line; a long list of tests is fitted by smaller
    // type and not carried on to a second line.
    pole(b, QStringLiteral("Memo_UWAGI"), QRectF(39, 33, 145, 5), s, QStringLiteral("UWAGI"));
    pacjent_i_rozpoznanie(b, QStringLiteral("u Pana(i)  "), QStringLiteral("Cel badania (uzasadnienie) "));
    // A hint in small type squeezed between the two diagnosis lines, 67 to 70 mm, so it has to
    // move with the positions in pacjent_i_rozpoznanie.
    napis(b, QStringLiteral("Memo_po_polsku"), QRectF(79, 67, 30, 3), QStringLiteral("(w języku polskim)"),
          wyrownana(6, Qt::AlignLeft));
    // Five millimetres higher than on the specialist form, 104 against 109, as the laboratory's
    // signature follows below at 119.
    napis(b, QStringLiteral("Memo_podpis"), QRectF(121, 104, 53, 4),
          QStringLiteral("czytelny podpis i pieczątka lekarza kierującego"), wyrownana(6, Qt::AlignHCenter));
    uwagi_poradni(b, QStringLiteral("Uwagi poradni diagnostycznej:"));
    // The line runs from 109 to 156 and its caption from 113 to 152. Both have their middle at
    // 132.5, so the centred caption stands under the middle of the line.
    napis(b, QStringLiteral("Memo_podpis_pracowni_linia"), QRectF(109, 119, 47, 4), QString(kropki),
          wyrownana(8, Qt::AlignLeft));
    napis(b, QStringLiteral("Memo_podpis_pracowni"), QRectF(113, 122, 39, 7),
          QStringLiteral("czytelny podpis pracownika pracowni diagnostycznej"),
          wyrownana(6, Qt::AlignHCenter));
    return r;
}

// Two parts on one A4 page: the referral above the dashed line and, below it, the hospital's
// answer to the referring doctor.
std::unique_ptr<report::Report> Rap_skierowanie_szpita()
{
    auto r = formularz(
        report::PageSetup::a4Portrait({marginesBoczny, marginesGorny, marginesBoczny, marginesGorny}));
    Band &b = r->reportTitle();
    // The values come from the hospital set and not from the one the A5 forms use, though several
    // columns have the same names in both.
    const QString &s = zbiory_skierowan::szpital;
    const QString &p = zbiory_skierowan::pacjent;
    const Czcionka maly = wyrownana(6, Qt::AlignLeft);
    naglowek_praktyki(b, {5, 2}, {110, 14}, 10);
    napis(b, QStringLiteral("Memo_tytul"), QRectF(9, 22, 161, 5), QStringLiteral("SKIEROWANIE DO SZPITALA"),
          wyrownana(12, Qt::AlignHCenter, arial, true));
    napis(b, QStringLiteral("Memo_pacjent_napis"), QRectF(5, 33, 153, 5),
          QStringLiteral("Kieruję Panią (Pana) ") + kropki + QLatin1Char(','));
    // Values stand two millimetres above their lines here, not one as on the A5 forms, so
    // pacjent_i_rozpoznanie cannot simply be reused for this page.
    pole(b, QStringLiteral("Memo_I_N"), QRectF(54, 31, 102, 5), p, QStringLiteral("I_N"));
    napis(b, QStringLiteral("Memo_lat_napis"), QRectF(158, 33, 17, 5), QStringLiteral("lat ........"));
    wiek(b, QRectF(164, 31, 8, 5));
    napis(b, QStringLiteral("Memo_adres_napis"), QRectF(5, 42, 170, 5), QStringLiteral("Adres: ") + kropki);
    pole(b, QStringLiteral("Memo_ADRES"), QRectF(18, 40, 157, 5), p, QStringLiteral("ADRES"));
    pesel(b, 50, 49.7);
    linia_z_napisem(b, QStringLiteral("Memo_telefon_napis"), QRectF(81, 50, 94, 5),
                    QStringLiteral(" telefon "), 142);
    pole(b, QStringLiteral("Memo_TELEFON"), QRectF(142, 48, 33, 5), p, QStringLiteral("TELEFON"),
         wyrownana(11, Qt::AlignHCenter));

    // Two columns share this box, so pole, which reads one, does not fit. The function is composed
    // by hand and then given the same font and fitting that pole would give.
    auto &do_ = b.add<TextObject>(QStringLiteral("Memo_do"), QRectF(5, 58, 170, 5));
    do_.setText([s](const Context &c) {
        return QStringLiteral("Do:  ") + c.text(s, QStringLiteral("RODZAJ_OPIS")) + QStringLiteral("     ") +
               c.text(s, QStringLiteral("NAZWA_PORADNI"));
    });
    styl(do_, Czcionka{});
    dopasuj(do_);
    // Starts at 13, to the right of "Do:", so that the dots run under the value only.
    napis(b, QStringLiteral("Memo_jednostka_linia"), QRectF(13, 60, 162, 5), QString(kropki));
    napis(b, QStringLiteral("Memo_jednostka_podpis"), QRectF(100, 64, 30, 3),
          QStringLiteral("(nazwa jednostki)"), maly);
    pole(b, QStringLiteral("Memo_ADRES_jednostki"), QRectF(10, 68, 166, 5), s, QStringLiteral("ADRES"),
         wyrownana(11, Qt::AlignHCenter));
    napis(b, QStringLiteral("Memo_w_linia"), QRectF(6, 70, 170, 5), QStringLiteral("w ") + kropki);
    napis(b, QStringLiteral("Memo_adres_podpis"), QRectF(81, 74, 20, 3), QStringLiteral("(adres)"), maly);
    // The ward is printed in bold, with its box at 78 and the dotted line at 81.
    pole(b, QStringLiteral("Memo_N_SL"), QRectF(20, 78, 155, 5), s, QStringLiteral("N_SL"),
         wyrownana(11, Qt::AlignHCenter, arial, true));
    napis(b, QStringLiteral("Memo_oddzial_linia"), QRectF(6, 81, 170, 5),
          QStringLiteral("oddział ") + kropki);
    napis(b, QStringLiteral("Memo_oddzial_podpis"), QRectF(81, 85, 30, 3), QStringLiteral("(nazwa oddziału)"),
          maly);
    napis(b, QStringLiteral("Memo_rozpoznanie_napis"), QRectF(6, 90, 170, 5),
          QStringLiteral("Rozpoznanie: ") + kropki);
    // With `koniec` at 155 the caption's box is 147 mm wide and 23 remain for the code, which is
    // printed in a box of 22 starting at the same place.
    linia_z_napisem(b, QStringLiteral("Memo_kod_napis"), QRectF(8, 100, 170, 5),
                    QStringLiteral(" kod(ICD10) "), 155);
    // Works as on the A5 forms but reads the columns from the hospital set; the second line ends
    // at 131, before the ICD10 caption.
    dwie_linie(b, s, QStringLiteral("Memo_ROZ_1"), QRectF(32, 88, 146, 5), QStringLiteral("ROZ_1"),
               QStringLiteral("Memo_ROZ_2"), QRectF(6, 98, 125, 5), QStringLiteral("ROZ_2"));
    pole(b, QStringLiteral("Memo_KOD_ICD10"), QRectF(155, 98, 22, 5), s, QStringLiteral("KOD_ICD10"),
         wyrownana(11, Qt::AlignHCenter));
    napis(b, QStringLiteral("Memo_termin_przyjecia"), QRectF(6, 109, 170, 5),
          QStringLiteral("Termin uzgodnionego przyjęcia ") + kropki);
    napis(b, QStringLiteral("Memo_podpis"), QRectF(123, 115, 53, 4),
          QStringLiteral("czytelny podpis i pieczątka lekarza kierującego"), maly);

    // Marks where the sheet is divided. Nothing of the referral may go below 130, and the
    // hospital's part starts at 144, which leaves space on both sides of the line.
    auto &ciecie = b.add<report::LineObject>(QStringLiteral("Linia_ciecia"), QRectF(0, 130, 180, 0));
    ciecie.pen().style = report::LineStyle::Dash;
    napis(b, QStringLiteral("Memo_pieczec"), QRectF(0, 144, 58, 10),
          QStringLiteral("pieczęć szpitala, adres, telefon\nnumer umowy"), wyrownana(8, Qt::AlignLeft));
    // Only an outline is drawn, 60 by 22 mm, left empty for a stamp.
    auto &ramka = b.add<report::ShapeObject>(QStringLiteral("Ramka_pieczec"), QRectF(0, 152, 60, 22));
    ramka.frame().sides = report::Side::All;
    napis(b, QStringLiteral("Memo_miejscowosc_linia"), QRectF(118, 150, 55, 5), QString(kropki));
    napis(b, QStringLiteral("Memo_miejscowosc"), QRectF(123, 155, 45, 4),
          QStringLiteral("(miejscowość, data)"), wyrownana(8, Qt::AlignHCenter));
    // Filled field by field because wyrownana has no argument for italics; size, font and
    // alignment keep their defaults.
    Czcionka uwagi;
    uwagi.bold = true;
    uwagi.italic = true;
    napis(b, QStringLiteral("Memo_uwagi"), QRectF(2, 185, 60, 5), QStringLiteral("Uwagi szpitala:"), uwagi);
    napis(b, QStringLiteral("Memo_zgloszenie"), QRectF(2, 194, 175, 5),
          QStringLiteral("Data zgłoszenia się ze skierowaniem: ") + kropki);
    napis(b, QStringLiteral("Memo_termin"), QRectF(2, 202, 175, 5),
          QStringLiteral("Termin przyjęcia do szpitala: ") + kropki);
    napis(b, QStringLiteral("Memo_informacja"), QRectF(45, 210, 104, 6),
          QStringLiteral("Informacja dla lekarza kierującego"), wyrownana(14, Qt::AlignHCenter, arial, true));
    napis(b, QStringLiteral("Memo_pacjent2_napis"), QRectF(2, 223, 175, 5),
          QStringLiteral("Pacjent ") + kropki);
    // The patient's name and, below, the date of birth are printed again, so that the lower part
    // still tells whom it concerns once it is separated. The name comes from the same column as
    // above, so the two cannot differ.
    pole(b, QStringLiteral("Memo_I_N2"), QRectF(51, 221, 120, 5), p, QStringLiteral("I_N"));
    napis(b, QStringLiteral("Memo_urodzony_napis"), QRectF(2, 230, 175, 5),
          QStringLiteral("Data urodzenia ") + kropki);
    pole(b, QStringLiteral("Memo_DATA_URODZENIA"), QRectF(37, 229, 73, 5), p,
         QStringLiteral("DATA_URODZENIA"), wyrownana(11, Qt::AlignHCenter));
    napis(b, QStringLiteral("Memo_odmowa"), QRectF(2, 238, 175, 5),
          QStringLiteral("Przyczyna ewentualnej odmowy / zalecenia ") + kropki);
    // Two more dotted lines continue the reason for a refusal, for handwriting; no data set
    // supplies a value for them.
    napis(b, QStringLiteral("Memo_odmowa_linia1"), QRectF(2, 246, 175, 5), QString(kropki));
    napis(b, QStringLiteral("Memo_odmowa_linia2"), QRectF(2, 253, 175, 5), QString(kropki));
    napis(b, QStringLiteral("Memo_podpis2_linia"), QRectF(119, 263, 55, 5), QString(kropki));
    napis(b, QStringLiteral("Memo_podpis2"), QRectF(123, 268, 53, 4),
          QStringLiteral("czytelny podpis i pieczątka lekarza kierującego"), maly);
    return r;
}

} // namespace kalvora::reports
