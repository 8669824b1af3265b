// The prescription and the drugs window beside the plain paths on the same data in the same run:
// 100 prescriptions prepared (number drawn, four bar codes, the form laid out) and written as PDF
// against plain QPainter painting of the same pages into a QPdfWriter, with a pool of 1,000 and then of
// 1,000,000 free numbers; and each keystroke of the dictionary filter over 20,000 drugs (requery and
// first screen of rows) against the same statement through the OO API. Sides alternate round by round;
// each figure is the median of the rounds.
#include "core/baza.h"
#include "core/program_folder.h"
#include "database/support/fresh_database.h"
#include "platform/db/connection.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/report/pdfexport.h"
#include "platform/report/render.h"
#include "platform/report/report.h"
#include "platform/widgets/data_grid.h"
#include "prescriptions/leki_wizyta.h"
#include "prescriptions/wizyta_prosta_recepta.h"
#include "support/guarded.h"
#include "support/open_baza.h"
#include "support/raw_grid.h"
#include "support/raw_list.h"
#include "support/rounds.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <vector>

using namespace kalvora;

namespace
{

// Prepares one database with a patient, a visit, drugs and a stock of prescription numbers, then
// measures two things on it. measurePrintout produces whole prescriptions for the visit and prints
// the text of the first one again through Qt alone. measureFilter sends keys to the drugs window
// and after each one repeats the window's current query through RawList. runAll fixes the order:
// the visit before the drugs attached to it, and both before the program's connection is opened.
constexpr int prescriptionCount = 100;
constexpr int drugCount = 20000;
constexpr int repeats = 5;

// Runs one statement in a transaction of its own and commits it, so each call to it in fill() and
// addVisit() sees the rows of the calls before. Parameters are bound by name, and a statement
// without any leaves the list empty.
void run(db::Connection &c, const QString &sql, const std::vector<std::pair<QString, QVariant>> &params = {})
{
    db::Transaction t(c);
    db::Statement st(t, sql);
    for (const auto &[name, value] : params)
        st.param(name).setValue(value);
    st.execute();
    t.commit();
}

void fill(db::Connection &c, int visit)
{
    run(c,
        QStringLiteral(
            "execute block (n integer = :n) as declare i integer = 0; begin while (i < n) do begin "
            "insert into LEKI (ID_LEK, NAZWA, POSTAC, DAWKA, ILOSC_OP, DAWKOWANIE, REFUNDACJA, OSOBA_ID, "
            "STAN) "
            "values (gen_id(GEN_LEKI, 1), decode(mod(:i * 7919, 12), 0, 'ASPIRYNA', 1, 'APAP', 2, 'IBUPROM', "
            "3, 'POLOPIRYNA', 4, 'AMOKSIKLAV', 5, 'ASPARGIN', 6, 'RUTINOSCORBIN', 7, 'NUROFEN', 8, 'ZYRTEC', "
            "9, 'ASMAG', 10, 'METFORMINA', 'ACARD') || ' ' || :i, 'tabl.', '500 mg', '20 szt.', '3 x 1', "
            "'100%', 1, 'OK'); i = i + 1; end end"),
        {{QStringLiteral("n"), drugCount}});
    run(c,
        QStringLiteral("INSERT INTO WIZYTA_LEKI (ID_WIZYTA_LEKI, ID_WIZYTA, ID_LEK, NAZWA, POSTAC, DAWKA, "
                       "ILOSC_OP, DAWKOWANIE, REFUNDACJA, DRUK, OSOBA_ID, STAN, TYP_LEKU) SELECT FIRST 3 "
                       "GEN_ID(GEN_WIZYTA_LEKI, 1), :W, ID_LEK, NAZWA, POSTAC, DAWKA, ILOSC_OP, DAWKOWANIE, "
                       "REFUNDACJA, 1, 1, 'OK', 0 FROM LEKI"),
        {{QStringLiteral("W"), visit}});
    run(c, QStringLiteral("UPDATE KALVORA_NAZWA SET NAZWA = 'Gabinet Lekarski', REGON = '123456785'"));
    run(c, QStringLiteral("UPDATE PERSONEL SET NR_PRAWA_KOD = '1234567' WHERE ID_PERSONEL = 1"));
    run(c, QStringLiteral("UPDATE KONFIGURACJA_RECEPTY SET WARTOSC = 'T' WHERE OBIEKT = 3"));
}

// A new default pool of `numbers` free numbers; the pools before it stop being the default.
void addPool(db::Connection &c, int pool, int numbers)
{
    run(c, QStringLiteral("UPDATE RECEPTA_PULA SET DOMYSLNY = 'N'"));
    run(c,
        QStringLiteral("INSERT INTO RECEPTA_PULA (ID_RECEPTY_PULA, PERSONEL_ID, NAZWA, ZAKRES_OD, ZAKRES_DO, "
                       "DOMYSLNY, ZABLOKOWANA, OSOBA_ID, STAN) VALUES (:P, 1, 'Pula', 'a', 'b', 'T', 'N', 1, "
                       "'OK')"),
        {{QStringLiteral("P"), pool}});
    run(c,
        QStringLiteral(
            "execute block (n integer = :n, p integer = :p) as declare i integer = 0; begin while (i < n) do "
            "begin insert into RECEPTA (ID_RECEPTA, RECEPTY_PULA_ID, NUMER, ZABLOKOWANA, WYSTAWIONA, "
            "OSOBA_ID, STAN) values (gen_id(GEN_RECEPTA, 1), :p, lpad(:p, 4, '0') || lpad(:i, 16, '0') || "
            "'50', 'N', 'N', 1, 'OK'); i = i + 1; end end"),
        {{QStringLiteral("n"), numbers}, {QStringLiteral("p"), pool}});
}

// The keys are fixed at 1, so this can run only once per database. The patient comes first because
// the visit refers to it, and the returned key is the one fill() and both windows work with.
int addVisit(db::Connection &c)
{
    run(c, QStringLiteral(
               "INSERT INTO PACJENT (ID_PACJENT, NAZWISKO, IMIE, PESEL, DATA_URODZENIA, PLEC, ULICA, "
               "KOD_POCZTOWY, MIASTO, GRUPA_KRWI_ID, UBEZPIECZENIE_ID, UPRAWNIENIA_ID, KASA_CHORYCH, "
               "NR_KARTY, STAN) VALUES (1, 'KOWALSKI', 'JAN', '85031512344', '1985-03-15', 1, 'DLUGA 1', "
               "'35-001', 'RZESZOW', 1, 1, 1, 9, 'BRAK', 'OK')"));
    run(c, QStringLiteral(
               "INSERT INTO WIZYTA (ID_WIZYTA, PACJENT_ID, PERSONEL_ID, STAN) VALUES (1, 1, 1, 'NOWY')"));
    return 1;
}

// Each prescription as the drugs window prints it, one printout object for them all, beside plain QPainter
// painting of the same page into a QPdfWriter.
void measurePrintout(int visit, int poolSize)
{
    report::PreparedReport sample;
    {
        prescriptions::TF_wizyta_prosta_recepta wydruk;
        wydruk.zaladuj_dane(visit);
        wydruk.sprawdz_wymiary();
        wydruk.przygotuj_recepte(sample);
    }
    const auto ours = [&] {
        // The drugs window keeps one printout object for all its prescriptions.
        prescriptions::TF_wizyta_prosta_recepta wydruk;
        for (int i = 0; i < prescriptionCount; ++i) {
            wydruk.zaladuj_dane(visit);
            wydruk.sprawdz_wymiary();
            report::PreparedReport strony;
            wydruk.przygotuj_recepte(strony);
            QBuffer pdf;
            pdf.open(QIODevice::WriteOnly);
            report::writePdf(strony, pdf);
        }
    };
    const auto plain = [&] {
        for (int i = 0; i < prescriptionCount; ++i) {
            QBuffer pdf;
            pdf.open(QIODevice::WriteOnly);
            QPdfWriter writer(&pdf);
            writer.setPageLayout(report::pageLayoutFor(sample.page));
            QPainter painter(&writer);
            report::useMillimetres(painter, writer);
            report::paintPage(painter, sample.pages.front(), report::Target::Paper);
            painter.end();
        }
    };
    std::printf("%d prescriptions (number drawn from a pool of %d free numbers, 4 bar codes, form laid out, "
                "PDF written) beside plain QPainter painting of the same pages; median of %d rounds\n",
                prescriptionCount, poolSize, repeats);
    bench::printAtMost("prescriptions to PDF", bench::alternate(ours, plain, repeats), 1.5);
}

using bench::RawList;

// Each keystroke of the filter up to the moment the grid holds its first screen of rows (painting is
// timed apart), against the same statement and as many rows through the OO API, and against the same
// keystroke in a plain QLineEdit whose slot shows those rows in a plain QTableView (what Qt's widgets
// add to the bare statement).
void measureFilter(prescriptions::TF_leki_wizyta &okno, RawList &raw, bench::RawGrid &grid)
{
    const QString typed = QStringLiteral("asp");
    struct Step {
        QString name;
        std::vector<double> ours, raw, plainGrid;
        int rows = 0;
    };
    std::vector<Step> steps(typed.size() + 1);
    for (int k = 0; k < typed.size(); ++k)
        steps[std::size_t(k)].name = QStringLiteral("keystroke '%1'").arg(typed.left(k + 1));
    steps.back().name = QStringLiteral("backspace");
    double painting = 0;
    int paints = 0;
    QElapsedTimer timer;
    // One untimed round warms the page cache and the engine for both paths.
    for (int r = -1; r < repeats; ++r) {
        for (std::size_t s = 0; s < steps.size(); ++s) {
            const QString text = s + 1 < steps.size() ? typed.left(int(s) + 1) : QString();
            const auto ours = [&] {
                timer.restart();
                if (s + 1 < steps.size())
                    QTest::keyClick(okno.S_03, typed.at(int(s)).toLatin1());
                else
                    QTest::keyClick(okno.S_03, Qt::Key_Backspace);
                const double t = double(timer.nsecsElapsed());
                if (r >= 0)
                    steps[s].ours.push_back(t);
                steps[s].rows = okno.p_sl_leki.rowCount();
            };
            const auto rawSide = [&](const QString &sql) {
                const QString pattern = text.isEmpty() ? QString() : text + QLatin1Char('%');
                timer.restart();
                raw.read(sql, pattern, steps[s].rows ? steps[s].rows : 40);
                const double t = double(timer.nsecsElapsed());
                if (r >= 0)
                    steps[s].raw.push_back(t);
            };
            // The plain window's keystroke goes through its edit, whose slot reads the statement; its
            // Backspace empties the filter as the window's does.
            const auto gridSide = [&](const QString &sql) {
                const QString pattern = text.isEmpty() ? QString() : text + QLatin1Char('%');
                const int rows = steps[s].rows ? steps[s].rows : 40;
                QMetaObject::Connection slot = QObject::connect(&grid.edit(), &QLineEdit::textEdited,
                                                                [&] { grid.show(sql, pattern, rows); });
                if (s == 0)
                    grid.edit().clear();
                if (s + 1 == steps.size())
                    grid.edit().selectAll();
                timer.restart();
                if (s + 1 < steps.size())
                    QTest::keyClick(&grid.edit(), typed.at(int(s)).toLatin1());
                else
                    QTest::keyClick(&grid.edit(), Qt::Key_Backspace);
                const double t = double(timer.nsecsElapsed());
                if (r >= 0)
                    steps[s].plainGrid.push_back(t);
                QObject::disconnect(slot);
            };
            if (r % 2 == 0) {
                ours();
                rawSide(okno.zapytanie_slownika());
                gridSide(okno.zapytanie_slownika());
            } else {
                // The statement the window runs after this keystroke.
                const QString before = okno.Panel3->text();
                okno.Panel3->setText(text);
                const QString sql = okno.zapytanie_slownika();
                okno.Panel3->setText(before);
                gridSide(sql);
                rawSide(sql);
                ours();
            }
            timer.restart();
            QApplication::processEvents();
            painting += double(timer.nsecsElapsed());
            ++paints;
        }
    }
    std::printf("%d drugs in the dictionary, type-ahead filter; median of %d rounds, sides alternating\n",
                drugCount, repeats);
    for (Step &s : steps) {
        const bench::Medians m{bench::median(s.ours), bench::median(s.raw)};
        bench::printAtMost(qPrintable(QStringLiteral("%1 (%2 rows)").arg(s.name).arg(s.rows)), m, 1.2);
    }
    bench::printPlainWindowHeading();
    for (Step &s : steps)
        bench::printBesidePlainWindow(s.name, {bench::median(s.ours), bench::median(s.plainGrid)});
    std::printf("  painting the grid afterwards: %.2f ms a time\n", painting / paints / 1e6);
    std::fflush(stdout);
}

int runAll(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir home;
    core::setProgramFolder(home.path());
    testdb::FreshDatabase database;
    int visit = 0;
    {
        auto c = database.connect();
        std::printf("filling %d drugs...\n", drugCount);
        std::fflush(stdout);
        visit = addVisit(*c);
        fill(*c, visit);
        addPool(*c, 1, 1000);
    }
    bench::OpenBaza connected(database.path());

    // "--filter" measures only the dictionary filter.
    const bool filterOnly = argc > 1 && QByteArray(argv[1]) == "--filter";
    if (!filterOnly) {
        measurePrintout(visit, 1000);
        {
            auto c = database.connect();
            std::printf("adding a pool of 1,000,000 numbers...\n");
            std::fflush(stdout);
            addPool(*c, 2, 1000000);
        }
        measurePrintout(visit, 1000000);
    }

    RawList raw(connected.baza.IB_Baza);
    bench::RawGrid grid(connected.baza.IB_Baza);
    {
        prescriptions::TF_leki_wizyta okno;
        okno.zaladuj_dane(visit);
        okno.setWindowState(Qt::WindowNoState);
        okno.resize(1100, 760);
        okno.show();
        grid.window().resize(1100, 760);
        grid.window().show();
        QApplication::processEvents();
        measureFilter(okno, raw, grid);
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    return bench::guarded(runAll, argc, argv);
}
