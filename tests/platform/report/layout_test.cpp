// The layout pass: bands over rows onto pages, headings, growing and split
// bands, page headers and numbers, all read from the prepared pages.
#include "platform/report/cursorrows.h"
#include "platform/report/report.h"
#include "platform/report/rowsource.h"

#include <gtest/gtest.h>

using namespace kalvora::report;

namespace
{

// Sets both gaps to zero, so the text starts at the edge of its rectangle and a stretched object
// grows by its lines alone. The tests can then compare tops and heights in whole millimetres. The
// reference returned is the object inside the band, for callers that go on to set its stretch or
// shifting.
TextObject &memo(Band &band, const QString &name, QRectF rect, const QString &text)
{
    auto &t = band.add<TextObject>(name, rect, text);
    t.style().gapXMm = t.style().gapYMm = 0;
    return t;
}

MemoryRows numberedRows(int count)
{
    MemoryRows rows({QStringLiteral("NR")});
    for (int i = 1; i <= count; ++i)
        rows.addRow({i});
    return rows;
}

// Texts of the page's items, top to bottom.
QStringList textsOf(const PreparedPage &page, const QString &prefix = {})
{
    // These pointers lead into page.items, so they hold only while the page is alive and
    // unchanged; the texts are copied out before returning. The default prefix keeps every item.
    QVector<const PreparedItem *> items;
    for (const auto &item : page.items) {
        if (item.objectName.startsWith(prefix))
            items.append(&item);
    }
    // Items of one band can share the same top. The stable sort leaves them in the order the page
    // holds them, so the resulting list does not vary.
    std::stable_sort(items.begin(), items.end(),
                     [](auto *a, auto *b) { return a->rectMm.top() < b->rectMm.top(); });
    QStringList texts;
    for (auto *item : items)
        texts.append(item->text());
    return texts;
}

// A5 landscape: 128 mm between the margins, 10 of them for the footer.
void buildPagedReport(Report &report, MemoryRows &rows)
{
    // The report is given the address of the rows, so the caller has to keep them alive until
    // prepare() has run.
    report.setPage(PageSetup::a5Landscape());
    // A fixed clock makes [Date] in the title print 2026-12-22 whatever day the test runs.
    report.setClock([] { return QDateTime(QDate(2026, 12, 22), QTime(8, 0)); });
    report.addDataSet(QStringLiteral("rows"), &rows);
    memo(report.reportTitle(), QStringLiteral("title"), {0, 0, 100, 10}, QStringLiteral("Tytuł [Date]"));
    report.reportTitle().setHeight(20);
    Band &header = report.pageHeader();
    header.setHeight(10);
    header.setPrintOnFirstPage(false);
    memo(header, QStringLiteral("header"), {0, 0, 100, 5}, QStringLiteral("Nagłówek"));
    Band &footer = report.pageFooter();
    footer.setHeight(10);
    memo(footer, QStringLiteral("footer"), {150, 0, 40, 5}, QStringLiteral("Strona: [Page]/[TotalPages#]"));
    DataBand &data = report.addDataBand(QStringLiteral("rows"), QStringLiteral("data"), 20);
    memo(data, QStringLiteral("row"), {0, 0, 100, 5}, QStringLiteral("Wiersz [rows.\"NR\"]"));
}

} // namespace

TEST(Layout, PagesHeadersFootersAndPageNumbers)
{
    MemoryRows rows = numberedRows(12);
    Report report;
    buildPagedReport(report, rows);
    const PreparedReport prepared = report.prepare();

    // Page 1: title 20 + 4 rows (98 mm free); then 108 mm under the header: 5 rows.
    ASSERT_EQ(prepared.pageCount(), 3);
    EXPECT_FALSE(prepared.fitsOnOnePage());
    const int rowsPerPage[] = {4, 5, 3};
    // Runs on across the pages instead of restarting: page 1 has to show rows 1 to 4, page 2 rows
    // 5 to 9 and page 3 rows 10 to 12. A row lost or printed twice at a page break would shift
    // every text after it.
    int next = 1;
    for (int p = 0; p < 3; ++p) {
        const PreparedPage &page = prepared.pages[p];
        EXPECT_EQ(page.itemsNamed(QStringLiteral("title")).size(), p == 0 ? 1 : 0);
        EXPECT_EQ(page.itemsNamed(QStringLiteral("header")).size(), p == 0 ? 0 : 1) << "page " << p + 1;
        QStringList expected;
        for (int i = 0; i < rowsPerPage[p]; ++i)
            expected.append(QStringLiteral("Wiersz %1").arg(next++));
        EXPECT_EQ(textsOf(page, QStringLiteral("row")), expected) << "page " << p + 1;

        const auto footers = page.itemsNamed(QStringLiteral("footer"));
        ASSERT_EQ(footers.size(), 1);
        EXPECT_EQ(footers[0]->text(), QStringLiteral("Strona: %1/3").arg(p + 1));
        // The footer sits at the foot of the body, not under the last row: 148 mm of paper less
        // the 10 mm margin and its own 10 mm give 128, the same on the half-empty last page.
        EXPECT_DOUBLE_EQ(footers[0]->rectMm.top(), 148 - 10 - 10);
        EXPECT_DOUBLE_EQ(footers[0]->rectMm.left(), 10 + 150);
    }
    EXPECT_EQ(prepared.pages[0].itemsNamed(QStringLiteral("title"))[0]->text(),
              QStringLiteral("Tytuł 2026-12-22"));
    // The first row of page 2 sits right under the page header.
    EXPECT_DOUBLE_EQ(prepared.pages[1].itemsNamed(QStringLiteral("row"))[0]->rectMm.top(), 10 + 10);
}

// Title 20 mm and two rows of 20 mm take 60 of the 118 mm left above the footer, so no second page
// is started and the total in the footer is 1.
TEST(Layout, FewRowsFitOnOnePage)
{
    MemoryRows rows = numberedRows(2);
    Report report;
    buildPagedReport(report, rows);
    const PreparedReport prepared = report.prepare();
    EXPECT_TRUE(prepared.fitsOnOnePage());
    EXPECT_EQ(prepared.pages[0].itemsNamed(QStringLiteral("footer"))[0]->text(),
              QStringLiteral("Strona: 1/1"));
}

TEST(Layout, DetailListsPrintTheirHeadingOnlyWhenTheyHaveRows)
{
    MemoryRows visits({QStringLiteral("ID_WIZYTA")});
    for (int id : {10, 11, 12})
        visits.addRow({id});
    MemoryRows diagnoses({QStringLiteral("WIZYTA_ID"), QStringLiteral("KOD")});
    diagnoses.addRow({10, QStringLiteral("J45")});
    diagnoses.addRow({10, QStringLiteral("E11")});
    diagnoses.addRow({12, QStringLiteral("I10")});
    // The link names the master's field first and the detail's own field second; here the two
    // differ. As the visits advance, only the diagnoses whose WIZYTA_ID equals the current
    // ID_WIZYTA are printed.
    diagnoses.linkTo(&visits, QStringLiteral("ID_WIZYTA"), QStringLiteral("WIZYTA_ID"));
    MemoryRows drugs({QStringLiteral("ID_WIZYTA"), QStringLiteral("NAZWA")});
    drugs.addRow({11, QStringLiteral("Aspiryna")});
    drugs.linkTo(&visits, QStringLiteral("ID_WIZYTA"), QStringLiteral("ID_WIZYTA"));

    Report report;
    report.addDataSet(QStringLiteral("frx_wizyty"), &visits);
    report.addDataSet(QStringLiteral("frx_rozpoznanie"), &diagnoses);
    report.addDataSet(QStringLiteral("frx_leki"), &drugs);
    DataBand &visit = report.addDataBand(QStringLiteral("frx_wizyty"), QStringLiteral("visit"), 6);
    memo(visit, QStringLiteral("a"), {0, 0, 50, 5}, QStringLiteral("Wizyta [frx_wizyty.\"ID_WIZYTA\"]"));
    DataBand &diagnosis = visit.addDetail(QStringLiteral("frx_rozpoznanie"), QStringLiteral("diagnosis"), 5);
    memo(diagnosis, QStringLiteral("b"), {5, 0, 50, 5}, QStringLiteral("[frx_rozpoznanie.\"KOD\"]"));
    memo(diagnosis.addHeader({}, 5), QStringLiteral("c"), {0, 0, 50, 5}, QStringLiteral("Rozpoznanie:"));
    DataBand &drug = visit.addDetail(QStringLiteral("frx_leki"), QStringLiteral("drug"), 5);
    memo(drug, QStringLiteral("d"), {5, 0, 50, 5}, QStringLiteral("[frx_leki.\"NAZWA\"]"));
    memo(drug.addHeader({}, 5), QStringLiteral("e"), {0, 0, 50, 5}, QStringLiteral("LEKI"));

    const PreparedReport prepared = report.prepare();
    ASSERT_EQ(prepared.pageCount(), 1);
    // Visit 10 has two diagnoses under a single heading and no drugs, visit 11 has only a drug,
    // visit 12 only a diagnosis. A detail without rows for the current visit leaves out its
    // heading too, so neither word appears where its list is empty.
    EXPECT_EQ(textsOf(prepared.pages[0]),
              (QStringList{"Wizyta 10", "Rozpoznanie:", "J45", "E11", "Wizyta 11", "LEKI", "Aspiryna",
                           "Wizyta 12", "Rozpoznanie:", "I10"}));
}

TEST(Layout, BandsGrowWithTheirTextAndConditionsHideThem)
{
    MemoryRows rows({QStringLiteral("OPIS")});
    rows.addRow({QStringLiteral("krótki")});
    rows.addRow({QStringLiteral("bardzo długi opis, który nie mieści się w jednym wierszu pola i zajmuje ich "
                                "kilka, więc pasmo musi urosnąć razem z nim")});
    rows.addRow({QStringLiteral("ukryty")});

    Report report;
    report.addDataSet(QStringLiteral("ds"), &rows);
    DataBand &band = report.addDataBand(QStringLiteral("ds"), QStringLiteral("band"), 8);
    // Three ways to stretch meet in one band: this object follows its own text, "frame" takes the
    // height the band ends up with, and "side" grows with its text and then fills the band as
    // well.
    auto &text = memo(band, QStringLiteral("text"), {0, 1, 40, 5}, QStringLiteral("[ds.\"OPIS\"]"));
    text.setStretch(Stretch::Content);
    auto &frame = memo(band, QStringLiteral("frame"), {45, 0, 20, 3}, QStringLiteral("x"));
    frame.setStretch(Stretch::BandHeight);
    auto &side = memo(band, QStringLiteral("side"), {70, 0, 25, 3}, QStringLiteral("[ds.\"OPIS\"]"));
    side.setStretch(Stretch::ContentThenBand);
    // The condition is asked for each row, with that row's values in the context. It refuses only
    // the third one, so two sets of items are left.
    band.setPrintIf(
        [](const Context &c) { return c.text(QStringLiteral("ds"), QStringLiteral("OPIS")) != "ukryty"; });
    memo(band.addChild(QStringLiteral("child"), 4), QStringLiteral("after"), {0, 0, 20, 4},
         QStringLiteral("po"));

    // The page is copied because the report returned by prepare() is gone after this statement,
    // while the lists below hold pointers to the page's items.
    const PreparedPage page = report.prepare().pages[0];
    const auto texts = page.itemsNamed(QStringLiteral("text"));
    const auto frames = page.itemsNamed(QStringLiteral("frame"));
    const auto children = page.itemsNamed(QStringLiteral("after"));
    ASSERT_EQ(texts.size(), 2); // the third row is hidden, and its child with it
    ASSERT_EQ(children.size(), 2);
    // The short text keeps the designed band; the long one makes it taller.
    EXPECT_DOUBLE_EQ(texts[0]->rectMm.height(), 5);
    // Designed 3 mm high, the frame is stretched to the 8 mm of its band. The child band then
    // starts right below, at 10 mm of margin plus 8.
    EXPECT_DOUBLE_EQ(frames[0]->rectMm.height(), 8);
    EXPECT_DOUBLE_EQ(children[0]->rectMm.top(), 10 + 8);
    const auto sides = page.itemsNamed(QStringLiteral("side"));
    EXPECT_DOUBLE_EQ(sides[0]->rectMm.height(), 8);
    // The narrower copy of the long text is the tallest object: the band and
    // everything stretched to it end with it.
    EXPECT_GT(texts[1]->rectMm.height(), 15);
    // The text starts 1 mm down its band and the side object at the very top. Adding that 1 mm
    // compares their lower edges: the side object has to reach below the text, which makes it the
    // one that sets the band's height.
    EXPECT_GT(sides[1]->rectMm.height(), texts[1]->rectMm.height() + 1);
    EXPECT_DOUBLE_EQ(frames[1]->rectMm.bottom(), sides[1]->rectMm.bottom());
    EXPECT_DOUBLE_EQ(children[1]->rectMm.top(), sides[1]->rectMm.bottom());
}

TEST(Layout, SplitBandsContinueWithoutLosingLinesAndOthersMoveWhole)
{
    QStringList lines;
    for (int i = 1; i <= 60; ++i)
        lines.append(QStringLiteral("dawkowanie %1").arg(i));
    MemoryRows rows({QStringLiteral("TEKST")});
    rows.addRow({QStringLiteral("pierwszy")});
    rows.addRow({lines.join(QLatin1Char('\n'))});

    for (bool split : {true, false}) {
        Report report;
        // Paper of 99 x 210 mm with margins given as left, top, right, bottom: the body runs from
        // 7 to 195 mm, 188 mm in all. Sixty lines at 11 pt need more than that, so the second row
        // cannot fit on any single page.
        report.setPage({{99, 210}, {7, 7, 7, 15}});
        report.addDataSet(QStringLiteral("ds"), &rows);
        DataBand &band = report.addDataBand(QStringLiteral("ds"), QStringLiteral("band"), 15);
        band.setAllowSplit(split);
        auto &text = band.add<TextObject>(QStringLiteral("text"), QRectF(0, 0, 85, 15),
                                          QStringLiteral("[ds.\"TEKST\"]"));
        text.setStretch(Stretch::Content);
        text.style().font = font(QStringLiteral("Arial"), 11);

        const PreparedReport prepared = report.prepare();
        // Gathers the pieces of both rows in page order. They point into the prepared report,
        // which therefore has to outlive them.
        QVector<const PreparedItem *> parts;
        for (const auto &page : prepared.pages) {
            for (const auto *item : page.itemsNamed(QStringLiteral("text")))
                parts.append(item);
        }
        ASSERT_GE(parts.size(), 2);
        const PreparedItem *first = parts[0];
        EXPECT_EQ(first->text(), QStringLiteral("pierwszy"));
        if (split) {
            // The long text starts under the first row and carries on over pages,
            // each part taking up where the previous one ended, at a line break.
            ASSERT_GE(parts.size(), 3);
            EXPECT_DOUBLE_EQ(parts[1]->rectMm.top(), first->rectMm.bottom());
            // The places where the text may be cut, measured down its content like from and to.
            // They are taken from the first piece of the long text and hold for the later ones,
            // since all the pieces show the same content.
            const auto breaks = parts[1]->drawable->breaks();
            for (qsizetype i = 1; i < parts.size(); ++i) {
                // Piece 1 opens the long text and piece 0 belongs to the other row, so there is an
                // earlier piece to join on to only from index 2.
                if (i > 1) {
                    EXPECT_DOUBLE_EQ(parts[i]->from, parts[i - 1]->to);
                }
                EXPECT_LE(parts[i]->rectMm.bottom(), 210 - 15 + 1e-6);
                EXPECT_TRUE(std::any_of(breaks.begin(), breaks.end(),
                                        [&](qreal b) { return qAbs(b - parts[i]->to) < 1e-6; }));
            }
            // Each piece starts where the one before it ended, so the last one reaching the full
            // content height means that no line was dropped at the end.
            EXPECT_DOUBLE_EQ(parts.last()->to, parts.last()->drawable->contentHeight());
        } else {
            // Kept whole: it moves to the next page and runs past its foot.
            ASSERT_EQ(parts.size(), 2);
            EXPECT_EQ(prepared.pageCount(), 2);
            // The top margin: the band starts the new page, and with from at 0 nothing of it was
            // left behind on the first.
            EXPECT_DOUBLE_EQ(parts[1]->rectMm.top(), 7);
            EXPECT_DOUBLE_EQ(parts[1]->from, 0);
        }
    }
}

// A band may be added under a name that no data set has. The name is looked up when the report is
// prepared, and prepare() then throws instead of giving an empty report.
TEST(Layout, UnknownDataSetIsReported)
{
    Report report;
    report.addDataBand(QStringLiteral("nie_ma"), QStringLiteral("band"), 5);
    EXPECT_THROW(report.prepare(), ReportError);
}

TEST(Layout, HeadingIsNotLeftAloneAtTheFootOfAPage)
{
    // A5 landscape: the body ends 138 mm down; heading 5 mm, each row 10 mm.
    const struct {
        qreal masterHeight;
        int headingPage;
    } cases[] = {{110, 0}, {120, 1}};
    // With a 110 mm master the heading starts at 120 mm and its row ends at 135, inside the body.
    // With 120 mm the heading alone would still end at 135, but the row would reach 145, past 138,
    // so both go to the second page.
    for (const auto &c : cases) {
        MemoryRows master({QStringLiteral("ID")});
        master.addRow({1});
        MemoryRows detail({QStringLiteral("ID"), QStringLiteral("KOD")});
        detail.addRow({1, QStringLiteral("J45")});
        detail.linkTo(&master, QStringLiteral("ID"), QStringLiteral("ID"));
        Report report;
        report.setPage(PageSetup::a5Landscape());
        report.addDataSet(QStringLiteral("m"), &master);
        report.addDataSet(QStringLiteral("d"), &detail);
        DataBand &visit = report.addDataBand(QStringLiteral("m"), {}, c.masterHeight);
        DataBand &rows = visit.addDetail(QStringLiteral("d"), {}, 10);
        memo(rows, QStringLiteral("row"), {0, 0, 50, 5}, QStringLiteral("[d.\"KOD\"]"));
        memo(rows.addHeader({}, 5), QStringLiteral("heading"), {0, 0, 50, 5}, QStringLiteral("Rozpoznanie"));

        const PreparedReport prepared = report.prepare();
        ASSERT_EQ(prepared.pageCount(), c.headingPage + 1) << c.masterHeight;
        const PreparedPage &page = prepared.pages[c.headingPage];
        ASSERT_EQ(page.itemsNamed(QStringLiteral("heading")).size(), 1) << c.masterHeight;
        EXPECT_EQ(page.itemsNamed(QStringLiteral("row")).size(), 1) << c.masterHeight;
    }
}

TEST(Layout, ObjectsUnderAGrownObjectMoveDownWithIt)
{
    MemoryRows rows({QStringLiteral("BADANIE")});
    // The 400 letters have no space between them, so the text can take many lines only if it is
    // also broken inside a word.
    rows.addRow(
        {QStringLiteral("opis wizyty, który zajmuje wiele wierszy: ") + QString(400, QLatin1Char('x'))});
    Report report;
    report.addDataSet(QStringLiteral("w"), &rows);
    DataBand &band = report.addDataBand(QStringLiteral("w"), {}, 20);
    // Covers 20 to 120 mm across and ends 7 mm down. "under" starts at 10 mm and shares part of
    // that width, so it is pushed down; "beside" starts at 130 mm across and "label" is level with
    // the text, so both stay.
    auto &text = memo(band, QStringLiteral("opis"), {20, 2, 100, 5}, QStringLiteral("[w.\"BADANIE\"]"));
    text.setStretch(Stretch::Content);
    memo(band, QStringLiteral("label"), {0, 2, 19, 5}, QStringLiteral("Badania:"));
    memo(band, QStringLiteral("under"), {0, 10, 60, 5}, QStringLiteral("pod opisem"));
    // Has the same rectangle as "under", so the different tops checked below come from this
    // setting alone.
    memo(band, QStringLiteral("fixed"), {0, 10, 60, 5}, QStringLiteral("na miejscu")).setShiftsDown(false);
    memo(band, QStringLiteral("beside"), {130, 10, 40, 5}, QStringLiteral("obok"));

    const PreparedPage page = report.prepare().pages[0];
    const qreal growth = page.itemsNamed(QStringLiteral("opis"))[0]->rectMm.height() - 5;
    ASSERT_GT(growth, 10);
    const qreal top = 10; // the page margin
    EXPECT_DOUBLE_EQ(page.itemsNamed(QStringLiteral("label"))[0]->rectMm.top(), top + 2);
    // Moves by exactly the growth, which keeps the designed 3 mm between the foot of the text and
    // this object.
    EXPECT_DOUBLE_EQ(page.itemsNamed(QStringLiteral("under"))[0]->rectMm.top(), top + 10 + growth);
    EXPECT_DOUBLE_EQ(page.itemsNamed(QStringLiteral("fixed"))[0]->rectMm.top(), top + 10);
    EXPECT_DOUBLE_EQ(page.itemsNamed(QStringLiteral("beside"))[0]->rectMm.top(), top + 10);
}

namespace
{

// The shape of a database data set: a cursor that reads its rows lazily.
struct LazyCursor {
    QStringList names;
    // How many rows have been read so far, which is all that rowCount() can tell until fetchAll()
    // is called.
    int fetched = 0;
    int position = 0;
    void first() { position = 0, fetched = qMax(fetched, 1); }
    // Stepping past the last row counts one row too many. With two names, first() gives 1 fetched,
    // next() gives 2 and the next() that reaches the end gives 3, which is why rowCount() caps the
    // number at the size of the list.
    void next() { ++position, fetched = qMax(fetched, position + 1); }
    bool eof() const { return position >= names.size(); }
    bool hasField(const QString &name) const { return name == QLatin1String("NAZWISKO"); }
    // Ignores the field asked for, as there is only one. Past the end it gives an empty text
    // instead of reading outside the list.
    QVariant value(const QString &) const { return names.value(position); }
    void fetchAll() { fetched = int(names.size()); }
    int rowCount() const { return qMin(fetched, int(names.size())); }
};

} // namespace

TEST(Layout, ReportsWalkAnyCursorShapedLikeADataSet)
{
    LazyCursor cursor{{QStringLiteral("Nowak"), QStringLiteral("Wiśniewska")}};
    CursorRows rows(cursor);
    // Nothing has been read from the cursor before it is wrapped, so its own count would be 0. The
    // 2 expected here needs all rows fetched first.
    EXPECT_EQ(rows.rowCount(), 2);
    Report report;
    report.addDataSet(QStringLiteral("frx_pacjent"), &rows);
    DataBand &band = report.addDataBand(QStringLiteral("frx_pacjent"), {}, 6);
    memo(band, QStringLiteral("n"), {0, 0, 50, 5}, QStringLiteral("[frx_pacjent.\"NAZWISKO\"]"));
    EXPECT_EQ(textsOf(report.prepare().pages[0]), (QStringList{"Nowak", "Wiśniewska"}));
    // The cursor was wrapped, not copied: it is this very object that the report has moved past
    // its last row.
    EXPECT_TRUE(cursor.eof());
}
