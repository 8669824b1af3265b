/*
 * Builds the visit history report as a tree of bands with fixed positions in millimetres and fills
 * it when the report runs: the text functions get a Context and read their fields by data set
 * name. wydruk_historii_wizyt sets up the title, the page header and the visit band, and hangs
 * diagnoses, drugs and documents under that band as details. Small helpers create the text
 * objects, so that font and fitting stay uniform. Lines printed as markup take their values
 * through bez_znacznikow first, since a '<' from the database could otherwise start a tag.
 */
#include "reports/wydruk_wizyt.h"

#include "platform/report/context.h"
#include "platform/report/report.h"
#include "platform/richtext/rtfreader.h"
#include "reports/dopasowanie.h"

#include <QTextDocument>

namespace kalvora::reports
{

// Only '<' is replaced, since no tag can begin without it; '>' and '&' pass unchanged. A dose of
// "<5 mg" comes out as "‹5 mg", and an empty value stays empty.
QString bez_znacznikow(const QString &value)
{
    QString text = value;
    text.replace(QLatin1Char('<'), QChar(0x2039));
    return text;
}

namespace
{

using report::Band;
using report::Context;
using report::DataBand;
using report::TextObject;

QString tekst(const Context &c, const QString &zbior, const QString &pole)
{
    return bez_znacznikow(c.text(zbior, pole));
}

// For texts known when the template is built, bracketed expressions such as [Date] included. It
// does not call dopasuj, so a caller that wants the fit calls it after its last font change, as
// tytul does.
TextObject &memo(Band &band, const QString &name, QRectF rect, const QString &text, bool bold = false,
                 bool italic = false)
{
    auto &t = band.add<TextObject>(name, rect, text);
    t.style().font = report::font(QStringLiteral("Arial"), 9, bold, italic);
    return t;
}

// For texts that depend on the current row. The object keeps f and calls it after the building
// function has returned, so f must not hold references to that function's locals. dopasuj comes
// last, once the font is set.
TextObject &composed(Band &band, const QString &name, QRectF rect, report::TextFunction f, bool bold = false)
{
    auto &t = band.add<TextObject>(name, rect);
    t.setText(std::move(f));
    t.style().font = report::font(QStringLiteral("Arial"), 9, bold);
    dopasuj(t);
    return t;
}

QString nazwaPacjenta(const Context &c)
{
    return c.text(zbiory_wizyt::pacjent, QStringLiteral("NAZWISKO")) + QLatin1Char(' ') +
           c.text(zbiory_wizyt::pacjent, QStringLiteral("IMIE"));
}

QString pesel(const Context &c)
{
    return c.text(zbiory_wizyt::pacjent, QStringLiteral("PESEL"));
}

// The width of 200 mm is the A4 width of 210 less the two 5 mm margins. QColor ignores the top
// byte of a QRgb, so 0xBAD3FE gives an opaque fill of red 186, green 211 and blue 254.
void shading(Band &band, const QString &name, qreal height)
{
    auto &box = band.add<report::ShapeObject>(name, QRectF(0, 0, 200, height));
    box.setFill(QColor(QRgb(kolorRamkiPacjenta)));
}

void tytul(report::Report &r)
{
    Band &t = r.reportTitle();
    t.setHeight(7);
    auto &nazwa = memo(t, QStringLiteral("Memo_nazwa"), {0, 0, 120, 6},
                       QStringLiteral("[frx_kalvora.\"NAZWA\"]"), false, true);
    // memo has set 9 points; the size is raised before dopasuj so that the fit is worked out for
    // the size that prints.
    nazwa.style().font.setPointSize(11);
    dopasuj(nazwa);
    auto &data = memo(t, QStringLiteral("Memo_data"), {120, 0, 80, 6},
                      QStringLiteral("Data wystawienia: [Date]"), true);
    data.style().align = Qt::AlignRight;

    // The band is 2 mm higher than its shading, which leaves a white gap before the first visit.
    Band &ramka = t.addChild(QStringLiteral("Pacjent"), 30);
    shading(ramka, QStringLiteral("Ramka_pacjent"), 28);
    memo(ramka, QStringLiteral("Memo_lista"), {1, 1, 45, 5}, QStringLiteral("Lista wizyt dla pacjenta:"));
    composed(ramka, QStringLiteral("Memo_pacjent"), {46, 1, 100, 5}, nazwaPacjenta, true);
    memo(ramka, QStringLiteral("Memo_pesel_et"), {146, 1, 16, 5}, QStringLiteral("PESEL:"));
    composed(ramka, QStringLiteral("Memo_pesel"), {162, 1, 37, 5}, pesel, true);
    auto &strona = memo(ramka, QStringLiteral("Memo_strona"), {140, 7, 59, 5},
                        QStringLiteral("Strona: [Page]/[TotalPages#]"));
    strona.style().align = Qt::AlignRight;
    memo(ramka, QStringLiteral("Memo_adres_et"), {1, 12, 30, 5}, QStringLiteral("Adres:"));
    composed(
        ramka, QStringLiteral("Memo_adres"), {31, 12, 168, 5},
        [](const Context &c) {
            return c.text(zbiory_wizyt::pacjent, QStringLiteral("ULICA")) + QStringLiteral(", ") +
                   c.text(zbiory_wizyt::pacjent, QStringLiteral("KOD_POCZTOWY")) + QLatin1Char(' ') +
                   c.text(zbiory_wizyt::pacjent, QStringLiteral("MIASTO"));
        },
        true);
    memo(ramka, QStringLiteral("Memo_ubezp_et"), {1, 17, 30, 5}, QStringLiteral("Ubezpieczenie:"));
    composed(
        ramka, QStringLiteral("Memo_ubezp"), {31, 17, 168, 5},
        [](const Context &c) { return c.text(zbiory_wizyt::pacjent, QStringLiteral("OPIS_K_CH")); }, true);
    memo(ramka, QStringLiteral("Memo_upr_et"), {1, 22, 30, 5}, QStringLiteral("Uprawnienia:"));
    composed(
        ramka, QStringLiteral("Memo_upr"), {31, 22, 168, 5},
        [](const Context &c) { return c.text(zbiory_wizyt::pacjent, QStringLiteral("OPIS_P_UPR")); }, true);
}

void naglowekStrony(report::Report &r)
{
    Band &h = r.pageHeader();
    h.setHeight(13);
    // The first page already shows the patient in the title's box; without this the same data
    // would stand there twice.
    h.setPrintOnFirstPage(false);
    shading(h, QStringLiteral("Ramka_naglowek"), 12);
    memo(h, QStringLiteral("Memo_n_lista"), {1, 1, 45, 5}, QStringLiteral("Lista wizyt dla pacjenta:"));
    composed(h, QStringLiteral("Memo_n_pacjent"), {46, 1, 90, 5}, nazwaPacjenta, true);
    memo(h, QStringLiteral("Memo_n_pesel_et"), {1, 6, 16, 5}, QStringLiteral("PESEL:"));
    composed(h, QStringLiteral("Memo_n_pesel"), {17, 6, 60, 5}, pesel, true);
    auto &data =
        memo(h, QStringLiteral("Memo_n_data"), {136, 1, 63, 5}, QStringLiteral("Data wystawienia: [Date]"));
    data.style().align = Qt::AlignRight;
    auto &strona = memo(h, QStringLiteral("Memo_n_strona"), {136, 6, 63, 5},
                        QStringLiteral("Strona: [Page]/[TotalPages#]"));
    strona.style().align = Qt::AlignRight;
}

// The fixed lines take the first 16 mm of the band and the description takes the rest, growing
// downwards. Nothing may be placed below the description at a fixed height, or a long text would
// run over it.
void blokWizyty(DataBand &w)
{
    w.add<report::LineObject>(QStringLiteral("Linia_wizyta"), QRectF(0, 0.5, 200, 0));
    composed(w, QStringLiteral("Memo_nr_wizyty"), {0, 1, 60, 5}, [](const Context &c) {
        return QStringLiteral("Nr wizyty ") + c.text(zbiory_wizyt::wizyty, QStringLiteral("NR_WIZYTY"));
    });
    composed(w, QStringLiteral("Memo_data_wizyty"), {60, 1, 80, 5}, [](const Context &c) {
        return QStringLiteral("Data wizyty: ") + c.text(zbiory_wizyt::wizyty, QStringLiteral("DATA_START"));
    });
    auto &ewus = composed(w, QStringLiteral("Memo_ewus"), {0, 6, 200, 5}, [](const Context &c) {
        return QStringLiteral("Weryfikacja ubezpiecznia: <b>") +
               tekst(c, zbiory_wizyt::ewus, QStringLiteral("INFO")) +
               QStringLiteral("</b> Data weryfikacji: <b>") +
               tekst(c, zbiory_wizyt::ewus, QStringLiteral("DATA_EWUS")) +
               QStringLiteral("</b> Operacja: <b>") +
               tekst(c, zbiory_wizyt::ewus, QStringLiteral("ID_OPERACJI")) + QStringLiteral("</b>");
    });
    // The <b> tags are part of the composed line and would print as plain characters without this.
    // The three values have gone through tekst, so they cannot add tags of their own.
    ewus.style().html = true;
    memo(w, QStringLiteral("Memo_badania"), {0, 11, 30, 5}, QStringLiteral("Badania:"));
    auto &opis = w.add<report::RichTextObject>(QStringLiteral("Rich_badanie"), QRectF(0, 16, 200, 5));
    // BADANIE is read as raw bytes and parsed as RTF into the object's document, once the visit's
    // row is current. It needs no bez_znacznikow, as it is not put into a marked-up line.
    opis.setContent([](const Context &c, QTextDocument &document) {
        richtext::readDocument(c.value(zbiory_wizyt::wizyty, QStringLiteral("BADANIE")).toByteArray(),
                               document);
    });
    opis.setStretch(report::Stretch::Content);
    w.setHeight(22);
    // A long description can be higher than the space left on the page, so the band may continue
    // on the next one. Its starting height is 16 mm of lines, 5 mm of text and 1 mm of gap.
    w.setAllowSplit(true);
}

// Under a drug on a prescription or a printed document, its mark: the row's WYDRUK holds the picture of
// a tick (RYSUNKI row 2) when it is done. The tick is drawn in lines, 5 mm high under the line's text,
// instead of that bitmap stretched across the page.
void znacznik(Band &wiersz, const QString &name, const QString &zbior)
{
    // The tick has a band of its own so that a row without it takes no extra 6 mm; the condition
    // therefore belongs to the band and not to the tick.
    Band &child = wiersz.addChild(name + QStringLiteral("_pasek"), 6);
    child.add<report::TickObject>(name, QRectF(5, 0.5, 5, 5));
    // zbior is captured by value because the condition runs long after this function has returned.
    // Only emptiness is tested: a NULL and a picture of zero length both give no tick.
    child.setPrintIf([zbior](const Context &c) {
        return !c.value(zbior, QStringLiteral("WYDRUK")).toByteArray().isEmpty();
    });
}

void rozpoznania(DataBand &w)
{
    DataBand &d = w.addDetail(zbiory_wizyt::rozpoznanie, QStringLiteral("Rozpoznania"), 5);
    memo(d.addHeader(QStringLiteral("Rozpoznania_naglowek"), 5), QStringLiteral("Memo_rozp_naglowek"),
         {0, 0, 60, 5}, QStringLiteral("Rozpoznanie:"), true);
    composed(d, QStringLiteral("Memo_rozp_kod"), {5, 0, 25, 5},
             [](const Context &c) { return c.text(zbiory_wizyt::rozpoznanie, QStringLiteral("KOD")); });
    // The description has its own column from 30 to 200 mm, so wrapped lines stay clear of the
    // code at the left.
    auto &opis = composed(d, QStringLiteral("Memo_rozp_opis"), {30, 0, 170, 5}, [](const Context &c) {
        return c.text(zbiory_wizyt::rozpoznanie, QStringLiteral("OPIS"));
    });
    opis.setStretch(report::Stretch::Content);
    d.setAllowSplit(true);
}

void leki(DataBand &w)
{
    DataBand &d = w.addDetail(zbiory_wizyt::leki, QStringLiteral("Leki"), 5);
    memo(d.addHeader(QStringLiteral("Leki_naglowek"), 5), QStringLiteral("Memo_leki_naglowek"), {0, 0, 60, 5},
         QStringLiteral("LEKI"), true);
    // Each field is cleaned separately before the line is put together. Doing it on the finished
    // line would also break the <b> tags that linia_leku adds.
    auto &lek = composed(d, QStringLiteral("Memo_lek"), {5, 0, 195, 5}, [](const Context &c) {
        const auto pole = [&c](const char *name) { return c.text(zbiory_wizyt::leki, QLatin1String(name)); };
        return linia_leku(bez_znacznikow(pole("NAZWA")), bez_znacznikow(pole("POSTAC")),
                          bez_znacznikow(pole("DAWKA")), bez_znacznikow(pole("ILOSC_OP")),
                          bez_znacznikow(pole("ILOSC")), bez_znacznikow(pole("DAWKOWANIE")),
                          bez_znacznikow(pole("REFUNDACJA")));
    });
    lek.style().html = true;
    lek.setStretch(report::Stretch::Content);
    d.setAllowSplit(true);
    znacznik(d, QStringLiteral("Picture_lek"), zbiory_wizyt::leki);
}

void druki(DataBand &w)
{
    DataBand &d = w.addDetail(zbiory_wizyt::skierowanie, QStringLiteral("Druki"), 5);
    memo(d.addHeader(QStringLiteral("Druki_naglowek"), 5), QStringLiteral("Memo_druki_naglowek"),
         {0, 0, 60, 5}, QStringLiteral("DRUKI"), true);
    // LISTA comes from the database as one finished text and still passes through tekst, so with
    // html on it is shown as text and brings in no formatting.
    auto &lista = composed(d, QStringLiteral("Memo_druk"), {5, 0, 195, 5}, [](const Context &c) {
        return tekst(c, zbiory_wizyt::skierowanie, QStringLiteral("LISTA"));
    });
    lista.style().html = true;
    lista.setStretch(report::Stretch::Content);
    d.setAllowSplit(true);
    znacznik(d, QStringLiteral("Picture_druk"), zbiory_wizyt::skierowanie);
}

} // namespace

// The arguments must already be cleaned, as nothing is escaped here. With name A, form tabl., dose
// 5 mg, pack 30 szt., amount 2, dosage 1x1 and refund R the result is "<b>A</b> tabl. 5 mg 30 szt.
// ilość: 2 DS. 1x1, R".
QString linia_leku(const QString &nazwa, const QString &postac, const QString &dawka, const QString &ilosc_op,
                   const QString &ilosc, const QString &dawkowanie, const QString &refundacja)
{
    QString line = QStringLiteral("<b>") + nazwa + QStringLiteral("</b> ") + postac + QLatin1Char(' ') +
                   dawka + QLatin1Char(' ') + ilosc_op;
    if (!ilosc.isEmpty())
        line += QStringLiteral(" ilość: ") + ilosc;
    if (!dawkowanie.isEmpty())
        line += QStringLiteral(" DS. ");
    // The comma and the refund are added in either case; without amount and dosage the same drug
    // ends in "30 szt., R".
    line += dawkowanie + QStringLiteral(", ") + refundacja;
    return line;
}

// The visit band must exist before the three details, which attach themselves to it. The helpers
// keep no pointers of their own, so the returned report is the sole owner of what was built.
std::unique_ptr<report::Report> wydruk_historii_wizyt()
{
    auto r = std::make_unique<report::Report>();
    r->setPage(report::PageSetup::a4Portrait({5, 5, 5, 5}));
    tytul(*r);
    naglowekStrony(*r);
    DataBand &wizyty = r->addDataBand(zbiory_wizyt::wizyty, QStringLiteral("Wizyty"));
    blokWizyty(wizyty);
    rozpoznania(wizyty);
    leki(wizyty);
    druki(wizyty);
    return r;
}

} // namespace kalvora::reports
