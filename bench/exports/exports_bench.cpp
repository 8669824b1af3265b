// The bulk exports measured against the raw path on the same data in the same run: the XML export of the
// two largest tables beside the same rows written by libxml2's text writer (fetched the same way), and
// the PDF export of 1,000 patients' histories beside one history of as many visits, page for page.
#include "administration/eksport_pdf.h"
#include "administration/eksport_xml.h"
#include "core/program_folder.h"
#include "database/support/fresh_database.h"
#include "platform/db/connection.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "reports/historia_wizyt.h"
#include "support/bench_data.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <libxml/xmlwriter.h>
#include <vector>

using namespace kalvora;

namespace
{

double seconds(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e9;
}

// The same rows through libxml2: one element per row with the first column as ID, every other column as
// an element holding its text.
void libxml2Table(db::Connection &c, const QString &table, const QString &path)
{
    db::Transaction t(c);
    t.start();
    db::Statement st(t, QStringLiteral("select * from ") + table);
    st.open();
    xmlTextWriterPtr w = xmlNewTextWriterFilename(QFile::encodeName(path).constData(), 0);
    xmlTextWriterStartDocument(w, "1.0", "UTF-8", nullptr);
    const QByteArray list = "LISTA_" + table.toUtf8();
    const QByteArray row = table.toUtf8();
    xmlTextWriterStartElement(w, BAD_CAST list.constData());
    const int n = st.fieldCount();
    std::vector<QByteArray> names;
    for (int i = 0; i < n; ++i)
        names.push_back(st.fieldDef(i).name.toUtf8());
    while (st.fetch()) {
        xmlTextWriterStartElement(w, BAD_CAST row.constData());
        xmlTextWriterWriteAttribute(w, BAD_CAST "ID", BAD_CAST st.field(0).toString().toUtf8().constData());
        for (int i = 1; i < n; ++i)
            xmlTextWriterWriteElement(w, BAD_CAST names[size_t(i)].constData(),
                                      BAD_CAST st.field(i).toString().toUtf8().constData());
        xmlTextWriterEndElement(w);
    }
    xmlTextWriterEndDocument(w);
    xmlFreeTextWriter(w);
    t.commit();
}

qint64 sizeOf(const QString &path)
{
    return QFileInfo(path).size();
}

} // namespace

int main(int argc, char **argv)
{
    // Runs without a display of its own, also when started by hand.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // "pdf" or "xml" runs that part alone.
    const QString part = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    QElapsedTimer timer;
    if (part != QStringLiteral("pdf")) {
        testdb::FreshDatabase big;
        core::setProgramFolder(big.folder());
        auto c = big.connect();
        timer.start();
        bench::fillPatientsAndVisits(*c, 200000, 5);
        std::printf("data: 200000 patients, 1000000 visits, filled in %.1f s\n", seconds(timer));

        const QString dir = big.folder() + QStringLiteral("/");
        for (const QString table : {QStringLiteral("PACJENT"), QStringLiteral("WIZYTA")}) {
            timer.restart();
            administration::eksportuj_tabele(*c, table, dir + QStringLiteral("ours.xml"), {});
            const double ours = seconds(timer);
            timer.restart();
            libxml2Table(*c, table, dir + QStringLiteral("libxml2.xml"));
            const double raw = seconds(timer);
            const double mb = double(sizeOf(dir + QStringLiteral("ours.xml"))) / 1048576.0;
            std::printf("XML %-8s ours %.2f s (%.1f MB/s), libxml2 %.2f s (%.1f MB/s), ratio %.2f (aim: at "
                        "most 1.3)\n",
                        qPrintable(table), ours, mb / ours, raw,
                        double(sizeOf(dir + QStringLiteral("libxml2.xml"))) / 1048576.0 / raw, ours / raw);
        }
    }
    if (part == QStringLiteral("xml"))
        return 0;

    // PDF: 1,000 patients with a visit each, beside one patient with 1,000 visits.
    testdb::FreshDatabase pdfs;
    auto p = pdfs.connect();
    bench::fillPatientsAndVisits(*p, 1000, 1);
    testdb::FreshDatabase one;
    auto o = one.connect();
    bench::fillPatientsAndVisits(*o, 1, 1000);

    timer.restart();
    const auto wynik = administration::eksportuj_pdf(*p, pdfs.folder() + QStringLiteral("/PDF"), {});
    const double bulk = seconds(timer);
    const QString single = one.folder() + QStringLiteral("/jeden.pdf");
    int patient = 0;
    {
        db::Transaction t(*o);
        t.start();
        db::Statement st(t, QStringLiteral("SELECT MAX(ID_PACJENT) FROM PACJENT"));
        st.open();
        st.fetch();
        patient = st.field(0).toInt();
        t.commit();
    }
    int singlePages = 0;
    reports::OpcjeHistorii opcje;
    // Reading, then every page: the last step's count is the pages and one.
    opcje.postep = [&singlePages](int, int steps) { singlePages = steps - 1; };
    // The single history takes a fraction of a second: its middle time of five runs is the figure.
    std::vector<double> runs;
    bool failed = false;
    for (int run = 0; run < 5; ++run) {
        timer.restart();
        failed = failed || reports::zapisz_historie_wizyt(*o, patient, single, opcje).has_value();
        runs.push_back(seconds(timer));
    }
    std::sort(runs.begin(), runs.end());
    const double alone = runs[runs.size() / 2];
    if (!wynik.ok || failed) {
        std::fprintf(stderr, "the PDF export failed\n");
        return 1;
    }
    const double bulkRate = wynik.stron / bulk;
    const double singleRate = singlePages / alone;
    std::printf("PDF 1000 histories: %d files, %d pages in %.2f s (%.1f files/s, %.1f pages/s); one history "
                "of 1000 visits: %d pages in %.2f s, the middle of five runs (%.1f pages/s); ratio %.2f "
                "(aim: at most 1.2)\n",
                wynik.plikow, wynik.stron, bulk, wynik.plikow / bulk, bulkRate, singlePages, alone,
                singleRate, singleRate / bulkRate);
    return 0;
}
