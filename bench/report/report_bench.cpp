// A long visit history of rich-text descriptions exported to PDF by the report
// engine, against Qt's own QTextDocument::print of the same text to a QPdfWriter.
#include "platform/report/pdfexport.h"
#include "platform/report/report.h"
#include "platform/report/rowsource.h"

#include "support/rounds.h"
#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextDocument>
#include <cstdio>
#include <memory>
#include <vector>

using namespace kalvora::report;

namespace
{

// One visit's description: a few paragraphs with the formatting doctors use.
QString descriptionHtml(int visit)
{
    QString html;
    for (int p = 0; p < 4; ++p) {
        // Each arg() fills the lowest marker left, so visit 3 gives "Wizyta 3, akapit 1." up to
        // "akapit 4." and no two paragraphs of the run are alike.
        html += QStringLiteral("<p style=\"font-family:Arial; font-size:10pt\"><b>Wizyta %1, akapit %2.</b> "
                               "Pacjent zgłasza się z powodu bólu głowy i zawrotów, które nasilają się "
                               "wieczorem. <i>Ciśnienie tętnicze 135/85 mmHg</i>, tętno miarowe 72/min. "
                               "Osłuchowo nad płucami szmer pęcherzykowy prawidłowy, bez zmian. Zalecono "
                               "kontrolę ciśnienia, ograniczenie soli i ponowną wizytę za dwa tygodnie; "
                               "<u>w razie pogorszenia</u> zgłosić się wcześniej.</p>")
                    .arg(visit)
                    .arg(p + 1);
    }
    return html;
}

// What one run of either side yields. main() takes ms into a list for the median, while pages and
// bytes stay from the last round only.
struct Result {
    int pages = 0;
    qint64 ms = 0;
    qint64 bytes = 0;
};

// Builds, lays out and exports one report whose band repeats once per document. The HTML has been
// parsed by the caller, as plain() also does before its timer starts, so neither side is charged
// for setHtml().
Result engine(const std::vector<std::shared_ptr<QTextDocument>> &documents, const QString &path)
{
    // The rows carry only an index into documents, 0 to size - 1, which the text object's callback
    // turns back into a document. The report gets the address of this object, so it is declared
    // first and outlives the report.
    MemoryRows visits({QStringLiteral("NR")});
    for (int i = 0; i < int(documents.size()); ++i)
        visits.addRow({i});
    QElapsedTimer timer;
    timer.start();
    Report report;
    report.setPage(PageSetup::a4Portrait({20, 20, 20, 20}));
    report.addDataSet(QStringLiteral("frx_wizyty"), &visits);
    DataBand &band = report.addDataBand(QStringLiteral("frx_wizyty"), {}, 5);
    band.setAllowSplit(true);
    // The width 170 is what A4's 210 mm leaves after the two 20 mm side margins.
    auto &rich = band.add<RichTextObject>(QStringLiteral("BADANIE"), QRectF(0, 0, 170, 5));
    rich.setGaps({});
    // Returns a shared pointer, so the callback itself copies no text. It captures documents by
    // reference, which holds because the caller's vector outlives the report.
    rich.setDocument([&](const Context &context) {
        return std::shared_ptr<const QTextDocument>(
            documents[size_t(context.value(QStringLiteral("frx_wizyty"), QStringLiteral("NR")).toInt())]);
    });
    const PreparedReport prepared = report.prepare();
    // The timer started before the report was built, so this covers the setup of bands and objects
    // as well as prepare().
    const qint64 laidOut = timer.elapsed();
    // A separate PDF written to memory, only to show the painting share. Its time is left out of
    // the result: with layout 400 ms, painting 300 ms and export 350 ms, the run counts as 750 ms.
    QBuffer raw;
    raw.open(QIODevice::WriteOnly);
    writePdf(prepared, raw);
    const qint64 painted = timer.elapsed() - laidOut;
    timer.restart();
    const PdfProperties properties{QStringLiteral("PDF export - wizyty"),
                                   QStringLiteral("PDF export - wizyty"), QStringLiteral("Tavrel"),
                                   QStringLiteral("Tavrel"), QStringLiteral("Kalvora")};
    if (!exportPdf(prepared, path, properties))
        std::fprintf(stderr, "export failed\n");
    const qint64 exported = timer.elapsed();
    // Being set is what counts, not the value: BENCH_DETAIL=0 prints the split too, and the
    // warm-up run prints its own line.
    if (qEnvironmentVariableIsSet("BENCH_DETAIL"))
        std::printf("  layout %lld ms, painting %lld ms, export with properties %lld ms\n",
                    (long long)laidOut, (long long)painted, (long long)exported);
    Result r{prepared.pageCount(), laidOut + exported, QFileInfo(path).size()};
    return r;
}

// Pages of a PDF written by Qt (uncompressed page dictionaries).
int countPages(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // The lookahead leaves out the page tree's own nodes: "/Type /Page" counts, "/Type /Pages"
    // does not. Latin-1 maps each byte to one character, so the binary parts of the file cannot
    // upset the decoding.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?!s)"));
    return int(QString::fromLatin1(file.readAll()).count(page));
}

Result plain(const QString &html, const QString &path)
{
    QTextDocument document;
    document.setHtml(html);
    QElapsedTimer timer;
    timer.start();
    QPdfWriter writer(path);
    // No margins on the writer, because the 2 cm that print() adds would come on top of them. The
    // text is then 170 mm wide, as in engine().
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    // print() lays the text out on the page with 2 cm margins of its own.
    document.print(&writer);
    // print() ends its painter before it returns, which completes the file, so countPages() can
    // read it although the writer still exists.
    const qint64 ms = timer.elapsed();
    return {countPages(path), ms, QFileInfo(path).size()};
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    // 340 descriptions make about 100 A4 pages.
    const int visits = argc > 1 ? std::atoi(argv[1]) : 340;

    // Both sides get the same HTML: the engine as one document per visit, plain() as a single long
    // string. All of it is ready before any timer starts.
    std::vector<std::shared_ptr<QTextDocument>> documents;
    QString all;
    for (int i = 0; i < visits; ++i) {
        auto d = std::make_shared<QTextDocument>();
        const QString html = descriptionHtml(i + 1);
        d->setHtml(html);
        documents.push_back(d);
        all += html;
    }

    // Fonts and code paths warmed once on a small run, outside the figures.
    engine({documents.begin(), documents.begin() + 2}, dir.filePath(QStringLiteral("warm.pdf")));
    plain(descriptionHtml(0), dir.filePath(QStringLiteral("warm2.pdf")));

    // Five rounds, the side that goes first changing every round; the medians of each side.
    std::vector<double> oursMs, rawMs;
    Result ours, raw;
    for (int r = 0; r < kalvora::bench::leastRounds; ++r) {
        const auto runOurs = [&] {
            ours = engine(documents, dir.filePath(QStringLiteral("engine.pdf")));
            oursMs.push_back(double(ours.ms));
        };
        const auto runRaw = [&] {
            raw = plain(all, dir.filePath(QStringLiteral("plain.pdf")));
            rawMs.push_back(double(raw.ms));
        };
        // With five rounds the engine leads in rounds 0, 2 and 4 and the plain print in 1 and 3,
        // so caches left by one side do not always help the same other.
        if (r % 2 == 0) {
            runOurs();
            runRaw();
        } else {
            runRaw();
            runOurs();
        }
    }
    // Rates, not times, are compared because the two sides may break the text into different
    // numbers of pages: 100 pages in 500 ms give 200 pages/s. The floor of 1 ms keeps a zero
    // median from dividing.
    const double oursRate = ours.pages * 1000.0 / qMax(1.0, kalvora::bench::median(oursMs));
    const double rawRate = raw.pages * 1000.0 / qMax(1.0, kalvora::bench::median(rawMs));
    std::printf("medians of %d rounds, sides alternating\n", kalvora::bench::leastRounds);
    std::printf("report engine (prepare + PDF + properties): %d pages, %.1f pages/s, %lld bytes\n",
                ours.pages, oursRate, static_cast<long long>(ours.bytes));
    std::printf("QTextDocument::print to QPdfWriter:         %d pages, %.1f pages/s, %lld bytes\n", raw.pages,
                rawRate, static_cast<long long>(raw.bytes));
    // Below 1 the engine is the faster one: 200 plain against 250 engine pages/s give 0.80.
    // Missing the aim only changes the printed word, not the exit code.
    const double ratio = rawRate / qMax(0.001, oursRate);
    std::printf("ratio plain/engine pages per second: %.2f (aim <= 1.00) %s\n", ratio,
                ratio <= 1.0 ? "met" : "not met");
    return 0;
}
