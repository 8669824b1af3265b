/*
 * Copies one day's slots into an in-memory row set, describes the page around it and returns the
 * pages already laid out. The kolumny table drives both the titles in the page header and the
 * cells of the data band, so the two stay aligned. Texts that hold for the whole day are captured
 * by value in small functions, while cell texts are read from the current row through pole.
 */
#include "reports/terminarz_dnia.h"

#include "platform/report/context.h"
#include "platform/report/objects.h"
#include "platform/report/report.h"
#include "platform/report/rowsource.h"
#include "platform/report/style.h"

#include <QLocale>

namespace kalvora::reports
{

namespace
{

using report::Band;
using report::Context;
using report::TextObject;

const QString zbior = QStringLiteral("terminarz_dnia");
constexpr qreal szerokosc = 190; // A4 portrait within 10 mm margins

// pole is the column's name in the row set and also goes into the object names; naglowek is the
// UTF-8 title printed above it. x and w are in millimetres from the left margin.
struct Kolumna {
    const char *pole;
    const char *naglowek;
    qreal x;
    qreal w;
};

// From the second column on, x is the previous x plus its w, and the last one ends at 170 + 20 =
// 190, the full szerokosc. Widening a column means shifting those after it and taking the width
// from another.
const Kolumna kolumny[] = {
    {"GODZINA", "Godzina", 0, 26}, {"PACJENT", "Pacjent", 26, 62}, {"TELEFON", "Telefon", 88, 30},
    {"UWAGI", "Uwagi", 118, 52},   {"STAN", "Stan", 170, 20},
};

QString pole(const Context &c, const QString &nazwa)
{
    // Empty text when the set is not found or has no current row, so value is asked for only while
    // there is a row.
    const report::RowSource *rows = c.dataSet(zbior);
    if (!rows || rows->atEnd())
        return {};
    return report::formatValue(rows->value(nazwa));
}

TextObject &napis(Band &band, const QString &name, QRectF rect, report::TextFunction f, qreal size, bool bold)
{
    auto &t = band.add<TextObject>(name, rect);
    t.setText(std::move(f));
    t.style().font = report::font(QStringLiteral("Arial"), size, bold);
    return t;
}

} // namespace

report::PreparedReport przygotuj_terminarz_dnia(const DzienTerminarza &dzien,
                                                const std::function<QDateTime()> &zegar)
{
    // Declared before r and handed to it by address, so the rows outlive the report that reads
    // them. addRow fills by position: its values must keep the order of these names.
    report::MemoryRows wiersze({QStringLiteral("GODZINA"), QStringLiteral("PACJENT"),
                                QStringLiteral("TELEFON"), QStringLiteral("UWAGI"), QStringLiteral("STAN")});
    for (const PozycjaTerminarza &p : dzien.pozycje)
        wiersze.addRow({p.godzina, p.pacjent, p.telefon, p.uwagi, p.stan});

    report::Report r;
    r.setPage(report::PageSetup::a4Portrait());
    // Without a zegar the report keeps its default clock.
    if (zegar)
        r.setClock(zegar);
    r.addDataSet(zbior, &wiersze);

    const QLocale polski(QLocale::Polish, QLocale::Poland);
    Band &naglowek = r.pageHeader();
    // The column titles start at 20 and are 6 high, so their bottom border lies on the header's
    // lower edge, right above the first row.
    naglowek.setHeight(26);
    const QString praktyka = dzien.praktyka;
    const QString lekarz = dzien.lekarz;
    const QString data = polski.toString(dzien.dzien, QStringLiteral("dddd, d MMMM yyyy"));
    napis(
        naglowek, QStringLiteral("Memo_praktyka"), {0, 0, szerokosc, 5},
        [praktyka](const Context &) { return praktyka; }, 7, false);
    napis(
        naglowek, QStringLiteral("Memo_tytul"), {0, 5, szerokosc, 8},
        [](const Context &) { return QStringLiteral("Terminarz"); }, 14, true);
    napis(
        naglowek, QStringLiteral("Memo_lekarz"), {0, 13, 120, 6},
        [lekarz](const Context &) { return QStringLiteral("Lekarz: ") + lekarz; }, 10, true);
    auto &dataNapis = napis(
        naglowek, QStringLiteral("Memo_dzien"), {110, 13, 80, 6}, [data](const Context &) { return data; },
        10, true);
    dataNapis.style().align = Qt::AlignRight;
    for (const Kolumna &k : kolumny) {
        const QString tytul = QString::fromUtf8(k.naglowek);
        auto &t = napis(
            naglowek, QStringLiteral("Naglowek_") + QLatin1String(k.pole), {k.x, 20, k.w, 6},
            [tytul](const Context &) { return tytul; }, 9, true);
        t.style().frame.sides = report::Side::Bottom;
    }

    auto &wiersz = r.addDataBand(zbior, QStringLiteral("Pozycje"), 6);
    for (const Kolumna &k : kolumny) {
        const QString nazwa = QLatin1String(k.pole);
        auto &t = napis(
            wiersz, QStringLiteral("Memo_") + nazwa, {k.x, 0, k.w, 6},
            [nazwa](const Context &c) { return pole(c, nazwa); }, 9, nazwa == QLatin1String("PACJENT"));
        // Cells grow to their content and then to the band, so the dotted borders of one row stay
        // level when a long note makes it taller.
        t.setStretch(report::Stretch::ContentThenBand);
        t.style().frame.sides = report::Side::Bottom;
        t.style().frame.style = report::LineStyle::Dot;
    }

    Band &stopka = r.pageFooter();
    stopka.setHeight(6);
    auto &strona =
        stopka.add<TextObject>(QStringLiteral("Memo_strona"), QRectF(110, 0, 80, 5),
                               QStringLiteral("Wydrukowano: [Date]   Strona: [Page]/[TotalPages#]"));
    strona.style().font = report::font(QStringLiteral("Arial"), 7);
    strona.style().align = Qt::AlignRight;
    return r.prepare();
}

} // namespace kalvora::reports
