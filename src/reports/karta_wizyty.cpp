/*
 * Loads one visit from the database and lays it out as a card to show, export or print. The
 * template is built once from bands that find their data sets by name, and the constructor ties
 * those names to row sources over the queries. zaladuj must run first: it reopens the queries for
 * a visit, after which przygotuj lays out the pages and drukuj sends them to a printer. The
 * queries share one read-only transaction, except the insurance check, which has its own and can
 * therefore be printed even when the rest failed to load.
 */
#include "reports/karta_wizyty.h"

#include "core/funkcje.h"
#include "core/zapytania.h"
#include "platform/db/db_error.h"
#include "platform/report/printing.h"
#include "platform/report/report.h"
#include "platform/report/rowsource.h"
#include "platform/richtext/rtfreader.h"
#include "reports/dopasowanie.h"
#include "reports/wydruk_wizyt.h"

#include <QTextDocument>

namespace kalvora::reports
{

namespace
{

using report::Band;
using report::Context;
using report::DataBand;
using report::TextObject;

// Both keys have to match, so a visit number paired with another patient gives no row and the
// header's fields stay empty.
const QString selectWizyta = QStringLiteral(
    "SELECT a.ID_WIZYTA, a.OPIS_PERSONEL, a.DATA_START, a.OPIS_MIEJSCE_BADANIA, a.OPIS_PACJENT, a.PESEL, "
    "a.BADANIE,a.PACJENT_ID,a.NR_WIZYTY,a.PERSONEL_ID,A.STAN\n"
    "FROM V_WYDRUK_WIZYTA_NAG a\n"
    "where a.PACJENT_ID = :PACJENT\n"
    "and a.ID_WIZYTA = :WIZYTA");

// The state is checked on the link and on the dictionary entry: a diagnosis withdrawn in either
// place is not printed. LP keeps the order within the visit.
const QString selectRozpoznanie =
    QStringLiteral("select WR.ID_WIZYTA_ROZPOZNANIE,WR.ROZPOZNANIE_ID,WR.WIZYTA_ID,R.KOD,R.OPIS\n"
                   "FROM WIZYTA_ROZPOZNANIE WR\n"
                   "INNER JOIN ROZPOZNANIE R ON WR.ROZPOZNANIE_ID = R.ID_ROZPOZNANIE\n"
                   "WHERE WR.STAN = 'OK' AND R.STAN = 'OK'  and WR.WIZYTA_ID = :WIZYTA\n"
                   "order by wr.LP");

// WYDRUK: the "prescribed" mark (picture 2) beside a drug that has its prescription.
const QString selectLeki = QStringLiteral(
    "SELECT a.ID_WIZYTA_LEKI, a.ID_WIZYTA, a.ID_LEK, a.NAZWA, a.POSTAC, a.DAWKA, a.ILOSC_OP, a.DAWKOWANIE,\n"
    "a.REFUNDACJA, a.DATA_MODYFIKACJI, a.OSOBA_ID, a.STAN, a.ILOSC, r.OBRAZEK AS WYDRUK\n"
    "FROM WIZYTA_LEKI a\n"
    "LEFT JOIN RYSUNKI r ON r.ID_RYSUNEK = 2 AND a.RECEPTA_ID IS NOT NULL\n"
    "WHERE a.ID_WIZYTA = :WIZYTA\n"
    "ORDER BY a.LP");

// A null description gives no row at all. One that is stored but empty still passes here and is
// stopped by jest_opis.
const QString selectOpis = QStringLiteral("SELECT a.OPIS\n"
                                          "FROM WIZYTA a\n"
                                          "where a.ID_WIZYTA = :WIZYTA\n"
                                          "and a.opis is not null");

// The highest identifier is the newest check, and "first 1" keeps only that one, so the card shows
// at most one insurance line.
const QString selectEwus =
    QStringLiteral("SELECT  first 1 a.DATA_WERYFIKACJI, a.DATA_WAZNOSCI, a.INFO, a.DATA_EWUS, a.ID_OPERACJI\n"
                   "FROM WIZYTA_EWUS a\n"
                   "where a.WIZYTA_ID = :wizyta and a.PACJENT_ID = :pacjent\n"
                   "order by a.ID_WIZYTA_EWUS desc");

// WYDRUK: the "printed" mark beside a document that has been printed.
const QString selectSkierowanie = QStringLiteral("SELECT p.LISTA, r.OBRAZEK AS WYDRUK\n"
                                                 "FROM SP_LISTA_SK_DRUK(:WIZYTA) p\n"
                                                 "LEFT JOIN RYSUNKI r ON r.ID_RYSUNEK = 2 AND p.DRUK = 1");

const QString selectKalvora = QStringLiteral("SELECT a.NAZWA\nFROM KALVORA_NAZWA a");

constexpr qreal szerokosc = 190; // the printable width of A5 landscape within 10 mm margins

// A field of the current row, empty when the set has no row (a card of a visit that is gone).
QString pole(const Context &c, const QString &zbior, const QString &nazwa)
{
    // The tests run from the set to the row to the field, since a value may be asked for only once
    // the three exist. A column missing from the query therefore prints as empty text instead of
    // failing.
    const report::RowSource *rows = c.dataSet(zbior);
    if (!rows || rows->atEnd() || !rows->hasField(nazwa))
        return {};
    return report::formatValue(rows->value(nazwa));
}

// Database values are joined with the card's own <b> tags in boxes that read html, so they pass
// through bez_znacznikow first. Use this and not pole when adding a value to a memo.
QString html(const Context &c, const QString &zbior, const QString &nazwa)
{
    return bez_znacznikow(pole(c, zbior, nazwa));
}

// Adds a text box whose content is computed during preparation, from the row current at that
// moment. Its text is read as html, so a literal '<' or '&' in the function's result would count
// as markup.
TextObject &memo(Band &band, const QString &name, QRectF rect, report::TextFunction f, qreal size = 9,
                 bool bold = false)
{
    auto &t = band.add<TextObject>(name, rect);
    t.setText(std::move(f));
    t.style().font = report::font(QStringLiteral("Arial"), size, bold);
    t.style().html = true;
    dopasuj(t);
    return t;
}

// The header is repeated on every page, so a card that runs over still shows whose visit it is.
// Its values come from the visit's header row and the practice's name, not from the lists below.
void naglowekStrony(report::Report &r)
{
    Band &h = r.pageHeader();
    h.setHeight(21);
    memo(
        h, QStringLiteral("Memo_nazwa"), {0, 0, 120, 4},
        [](const Context &c) { return html(c, zbiory_karty::kalvora, QStringLiteral("NAZWA")); }, 6);
    memo(
        h, QStringLiteral("Memo_lekarz"), {0, 4, 110, 5},
        [](const Context &c) {
            return QStringLiteral("Lekarz: <b>") +
                   html(c, zbiory_karty::wizyta, QStringLiteral("OPIS_PERSONEL")) + QStringLiteral("</b>");
        },
        9);
    // The box starts at 110, where the doctor's box ends, and its 80 mm reach the right edge at
    // 190. Widening one of the two means narrowing the other.
    auto &data = memo(
        h, QStringLiteral("Memo_data"), {110, 4, 80, 5},
        [](const Context &c) {
            return QStringLiteral("Data wizyty: ") +
                   html(c, zbiory_karty::wizyta, QStringLiteral("DATA_START"));
        },
        9, true);
    data.style().align = Qt::AlignRight;
    auto &numer = memo(
        h, QStringLiteral("Memo_numer"), {110, 9, 80, 5},
        [](const Context &c) {
            return QStringLiteral("Numer wizyty: ") +
                   html(c, zbiory_karty::wizyta, QStringLiteral("NR_WIZYTY"));
        },
        9, true);
    numer.style().align = Qt::AlignRight;
    memo(
        h, QStringLiteral("Memo_pacjent"), {0, 14, 150, 5},
        [](const Context &c) {
            return QStringLiteral("Pacjent: <b>") +
                   html(c, zbiory_karty::wizyta, QStringLiteral("OPIS_PACJENT")) +
                   QStringLiteral("</b> PESEL: <b>") +
                   html(c, zbiory_karty::wizyta, QStringLiteral("PESEL")) + QStringLiteral("</b>");
        },
        9);
    // Added directly and not through memo, because this text is an expression: the report fills in
    // the page number and the total, which is known only once the layout is done.
    auto &strona = h.add<TextObject>(QStringLiteral("Memo_strona"), QRectF(150, 14, 40, 5),
                                     QStringLiteral("Strona:[Page]/[TotalPages#]"));
    strona.style().font = report::font(QStringLiteral("Arial"), 9);
    strona.style().align = Qt::AlignRight;
    // The line lies at 19.5 mm, just below the texts that end at 19 and inside the 21 mm of the
    // header.
    h.add<report::LineObject>(QStringLiteral("Linia_pacjent"), QRectF(0, 19.5, szerokosc, 0));
}

// The line belongs to a data band over the check, so a visit without a check prints nothing here
// and the next section moves up.
void weryfikacja(report::Report &r)
{
    DataBand &b = r.addDataBand(zbiory_karty::ewus, QStringLiteral("Ewus"), 5);
    auto &linia = memo(
        b, QStringLiteral("Memo_ewus"), {0, 0, szerokosc, 4.5},
        [](const Context &c) {
            return QStringLiteral("Weryfikacja ubezpiecznia: <b>") +
                   html(c, zbiory_karty::ewus, QStringLiteral("INFO")) +
                   QStringLiteral("</b> Data weryfikacji: <b>") +
                   html(c, zbiory_karty::ewus, QStringLiteral("DATA_EWUS")) +
                   QStringLiteral("</b> Operacja: <b>") +
                   html(c, zbiory_karty::ewus, QStringLiteral("ID_OPERACJI")) + QStringLiteral("</b>");
        },
        7);
    linia.style().frame.sides = report::Side::Bottom;
}

// The centred boxed heading printed once before the first line of its list.
Band &naglowek(DataBand &lista, const QString &name, const QString &tekst)
{
    Band &h = lista.addHeader(name, 7);
    auto &t = h.add<TextObject>(QStringLiteral("Memo_") + name, QRectF(0, 1, szerokosc, 5.5), tekst);
    t.style().font = report::font(QStringLiteral("Arial"), 9, true);
    t.style().align = Qt::AlignHCenter;
    t.style().frame.sides = report::Side::All;
    return h;
}

// Tells whether there is a description to print: a row must exist and its content must have at
// least one byte. OPIS is read without a field test because zaladuj gives the set that column even
// when it has no rows.
bool jest_opis(const Context &c)
{
    const report::RowSource *rows = c.dataSet(zbiory_karty::opis);
    return rows && !rows->atEnd() && !rows->value(QStringLiteral("OPIS")).toByteArray().isEmpty();
}

void opis(report::Report &r)
{
    DataBand &b = r.addDataBand(zbiory_karty::opis, QStringLiteral("Opis"), 6);
    // Heading and band need the same condition. With it on the band alone, an empty description
    // would still print its heading over nothing.
    naglowek(b, QStringLiteral("Naglowek_opis"), naglowki_karty::opis).setPrintIf(jest_opis);
    b.setPrintIf(jest_opis);
    auto &tekst = b.add<report::RichTextObject>(QStringLiteral("Rich_badanie"), QRectF(0, 0.5, szerokosc, 5));
    // The description is stored as RTF and handed over as raw bytes: RTF states its own character
    // encoding, so turning it into a string first could spoil the letters.
    tekst.setContent([](const Context &c, QTextDocument &document) {
        richtext::readDocument(c.value(zbiory_karty::opis, QStringLiteral("OPIS")).toByteArray(), document);
    });
    // The 5 mm are only a starting height. The box grows with its content, and the band may split
    // so that a long description continues on the next page.
    tekst.setStretch(report::Stretch::Content);
    b.setAllowSplit(true);
}

// The code takes the first 30 mm and the description the other 160. Only the description grows, so
// a long one wraps beside its code and not under it.
void rozpoznania(report::Report &r)
{
    DataBand &b = r.addDataBand(zbiory_karty::rozpoznanie, QStringLiteral("Rozpoznania"), 5);
    naglowek(b, QStringLiteral("Naglowek_rozpoznanie"), naglowki_karty::rozpoznanie);
    memo(
        b, QStringLiteral("Memo_kod"), {0, 0, 30, 5},
        [](const Context &c) {
            return QStringLiteral("     <b>") + html(c, zbiory_karty::rozpoznanie, QStringLiteral("KOD")) +
                   QStringLiteral("</b>");
        },
        9);
    auto &opis = memo(
        b, QStringLiteral("Memo_rozpoznanie"), {30, 0, szerokosc - 30, 5},
        [](const Context &c) { return html(c, zbiory_karty::rozpoznanie, QStringLiteral("OPIS")); }, 9);
    opis.setStretch(report::Stretch::Content);
    b.setAllowSplit(true);
}

// Places the mark from 182 to 187 mm, clear of the texts of both lists, which end at 180. WYDRUK
// comes from a LEFT JOIN, so it is null in rows without a mark and the row itself is still
// printed.
void znak_wydruku(Band &b, const QString &name, const QString &zbior)
{
    auto &obrazek = b.add<report::PictureObject>(name, QRectF(szerokosc - 8, 0, 5, 5));
    obrazek.setField(zbior, QStringLiteral("WYDRUK"));
}

void leki(report::Report &r)
{
    DataBand &b = r.addDataBand(zbiory_karty::leki, QStringLiteral("Leki"), 5);
    naglowek(b, QStringLiteral("Naglowek_leki"), naglowki_karty::leki);
    auto &lek = memo(
        b, QStringLiteral("Memo_lek"), {0, 0, szerokosc - 10, 5},
        [](const Context &c) {
            const auto p = [&c](const char *name) {
                return html(c, zbiory_karty::leki, QLatin1String(name));
            };
            // The values are all strings, so the compiler will not notice two of them swapped;
            // keep them in the order linia_leku expects.
            return linia_leku(p("NAZWA"), p("POSTAC"), p("DAWKA"), p("ILOSC_OP"), p("ILOSC"), p("DAWKOWANIE"),
                              p("REFUNDACJA"));
        },
        9);
    lek.setStretch(report::Stretch::Content);
    znak_wydruku(b, QStringLiteral("Picture_lek"), zbiory_karty::leki);
    b.setAllowSplit(true);
}

// The dotted frame belongs to the text box and grows with it. The box starts half a millimetre
// down, which keeps the frames of neighbouring rows apart.
void druki(report::Report &r)
{
    DataBand &b = r.addDataBand(zbiory_karty::skierowanie, QStringLiteral("Druki"), 6);
    naglowek(b, QStringLiteral("Naglowek_druki"), naglowki_karty::druki);
    auto &lista = memo(
        b, QStringLiteral("Memo_druk"), {0, 0.5, szerokosc - 10, 5},
        [](const Context &c) { return html(c, zbiory_karty::skierowanie, QStringLiteral("LISTA")); }, 9);
    lista.style().frame.sides = report::Side::All;
    lista.style().frame.style = report::LineStyle::Dot;
    lista.setStretch(report::Stretch::Content);
    znak_wydruku(b, QStringLiteral("Picture_druk"), zbiory_karty::skierowanie);
    b.setAllowSplit(true);
}

} // namespace

// The sections appear on the card in the order of these calls. No data is touched here: the bands
// know only the names in zbiory_karty, so the sets may be added to the finished template.
std::unique_ptr<report::Report> szablon_karty_wizyty()
{
    auto r = std::make_unique<report::Report>();
    r->setPage(report::PageSetup::a5Landscape({10, 10, 10, 10}));
    naglowekStrony(*r);
    weryfikacja(*r);
    opis(*r);
    rozpoznania(*r);
    leki(*r);
    druki(*r);
    return r;
}

// Members are built in the order of their declaration: transactions, then data sets using them,
// then row sources over the sets, and the report last. Destruction runs the other way, so nothing
// outlives what it refers to; keep that order in the header. The data sets have this object as
// parent but are members, which is sound because they are destroyed, and so leave the parent,
// before QObject deletes its children.
KartaWizyty::KartaWizyty(db::Connection &baza, QObject *parent)
    : QObject(parent), tr_wizyta(baza), IBT_ewus(baza), p_wizyta(tr_wizyta, this),
      p_rozpoznanie(tr_wizyta, this), p_leki_wizyta(tr_wizyta, this), p_opis(tr_wizyta, this),
      p_ewus_dane(IBT_ewus, this), p_skierowanie_wizyta_karta(tr_wizyta, this), p_kalvora(tr_wizyta, this),
      wiersze_wizyta_(p_wizyta), wiersze_rozpoznanie_(p_rozpoznanie), wiersze_leki_(p_leki_wizyta),
      wiersze_ewus_(p_ewus_dane), wiersze_skierowanie_(p_skierowanie_wizyta_karta),
      wiersze_kalvora_(p_kalvora), wiersze_opis_({QStringLiteral("OPIS")}), frxReport1(szablon_karty_wizyty())
{
    // The card only reads: a read-only read-committed transaction ends without a write to the
    // database, which each step through the history would otherwise pay for.
    tr_wizyta.setParams(
        {QStringLiteral("read"), QStringLiteral("read_committed"), QStringLiteral("rec_version")});
    // The statements are set once; a later loading changes only the parameters.
    przygotuj_zapytania();
    // The report is given the addresses of members, which stay the same for the card's lifetime.
    // zaladuj may therefore assign new rows to wiersze_opis_ without adding it again.
    frxReport1->addDataSet(zbiory_karty::wizyta, &wiersze_wizyta_);
    frxReport1->addDataSet(zbiory_karty::rozpoznanie, &wiersze_rozpoznanie_);
    frxReport1->addDataSet(zbiory_karty::leki, &wiersze_leki_);
    frxReport1->addDataSet(zbiory_karty::opis, &wiersze_opis_);
    frxReport1->addDataSet(zbiory_karty::ewus, &wiersze_ewus_);
    frxReport1->addDataSet(zbiory_karty::skierowanie, &wiersze_skierowanie_);
    frxReport1->addDataSet(zbiory_karty::kalvora, &wiersze_kalvora_);
}

// Each transaction has its own try, so a failed commit of the first does not keep the second from
// being ended. No standard exception may get out, since one leaving a destructor would end the
// program.
KartaWizyty::~KartaWizyty()
{
    for (db::Transaction *t : {&tr_wizyta, &IBT_ewus}) {
        try {
            if (t->isActive())
                t->commit();
        } catch (const std::exception &e) {
            // A destructor cannot report further; the log keeps the reason when it can be written.
            try {
                core::dopisz_do_dziennika(QStringLiteral("KartaWizyty"), QString::fromLocal8Bit(e.what()));
            } catch (const std::exception &) {
            }
        }
    }
}

// Ties each data set to its log name and its statement in one table; a new data set of the card
// needs a line here as well as a row source in the constructor.
void KartaWizyty::przygotuj_zapytania()
{
    struct Zbior {
        db::DataSet *zbior;
        const char *nazwa; // the name the error log gives a failure of the set
        // A reference is enough, because the statements are constants of this file and outlive the
        // table.
        const QString &sql;
    };
    const Zbior zbiory[] = {
        {&p_wizyta, "p_wizyta", selectWizyta},
        {&p_rozpoznanie, "p_rozpoznanie", selectRozpoznanie},
        {&p_leki_wizyta, "p_leki_wizyta", selectLeki},
        {&p_opis, "p_opis", selectOpis},
        {&p_ewus_dane, "p_ewus_dane", selectEwus},
        {&p_skierowanie_wizyta_karta, "p_skierowanie_wizyta_karta", selectSkierowanie},
        {&p_kalvora, "p_kalvora", selectKalvora},
    };
    for (const Zbior &z : zbiory) {
        z.zbior->setObjectName(QString::fromLatin1(z.nazwa));
        z.zbior->setSelectSql(z.sql);
    }
}

// Loads in a fixed order: the header, the four lists, the practice's name and, separately, the
// insurance check. The first failure in the shared transaction stops the steps that follow in it,
// but not the check. The result is true only when both parts succeeded.
bool KartaWizyty::zaladuj(int idPacjenta, int idWizyty)
{
    // Set before anything is read, so wizyta() names the requested visit even when its loading
    // failed.
    idWizyty_ = idWizyty;
    // The header ends tr_wizyta and starts it again, and the lists are opened in it beside the header;
    // a failure rolls that transaction back under them, so none is opened after it.
    p_wizyta.close();
    // The opening routine takes a single value, so the visit is set beforehand and the patient
    // goes through the call.
    p_wizyta.setParam(QStringLiteral("WIZYTA"), idWizyty);
    bool wszystkie = core::otworz_z_parametrem(idPacjenta, p_wizyta);
    for (db::DataSet *zbior : {&p_rozpoznanie, &p_leki_wizyta, &p_opis, &p_skierowanie_wizyta_karta}) {
        if (!wszystkie) {
            // Closing matters as much as not opening: if the diagnoses fail, the drugs,
            // description and documents are closed, and no rows of the previously shown visit can
            // appear on this card.
            zbior->close();
            continue;
        }
        wszystkie = core::otworz_z_parametrem_w_transakcji(idWizyty, *zbior);
    }
    // After a failure p_opis is not read, as its transaction is gone. An empty set that still has
    // the OPIS column takes its place, so jest_opis finds no row and the section is left out.
    wiersze_opis_ = wszystkie ? currentRowOf(p_opis) : report::MemoryRows({QStringLiteral("OPIS")});
    if (wszystkie) {
        // The practice's name takes no parameter; it is read in the same transaction all the same.
        try {
            p_kalvora.open();
        } catch (const db::DbError &e) {
            core::zapisz_blad(p_kalvora.objectName(), e.message(), &tr_wizyta);
            wszystkie = false;
        }
    }

    // Reopening the check commits IBT_ewus, where a finished check has stored its row.
    p_ewus_dane.close();
    p_ewus_dane.setParam(QStringLiteral("PACJENT"), idPacjenta);
    // Opened whatever happened above, because it lives in the other transaction. The result is
    // kept apart so that a success here cannot hide an earlier failure.
    const bool ewus = core::otworz_z_parametrem(idWizyty, p_ewus_dane);
    return wszystkie && ewus;
}

// May be called repeatedly after one loading; it lays out whatever the data sets now hold. It is
// const only for the card's own members: the report behind the pointer is still worked on.
report::PreparedReport KartaWizyty::przygotuj() const
{
    return frxReport1->prepare();
}

// The pages are laid out once and used for both the overflow question and the printing, so what
// was asked about is what gets printed. If the first call returns false, print is not reached and
// the result is false.
bool KartaWizyty::drukuj(QWidget *parent) const
{
    report::PrintRequest zadanie;
    zadanie.printerName = core::podaj_drukarke(QStringLiteral("KARTA"));
    zadanie.documentName = QStringLiteral("Karta wizyty");
    zadanie.parent = parent;
    const report::PreparedReport strony = przygotuj();
    return drukowac_mimo_przepelnienia(strony) && report::print(strony, zadanie);
}

} // namespace kalvora::reports
