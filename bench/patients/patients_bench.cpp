// The patient list over 200,000 patients beside the bare Firebird OO API on the same data in the same
// run: opening the list, and each keystroke of an incremental search (requery and first screen of rows).
#include "core/baza.h"
#include "core/program_folder.h"
#include "database/indeksy.h"
#include "database/support/fresh_database.h"
#include "patients/wizyta.h"
#include "platform/db/connection.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/widgets/data_grid.h"
#include "support/guarded.h"
#include "support/open_baza.h"
#include "support/raw_grid.h"
#include "support/raw_list.h"
#include "support/rounds.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <vector>

using namespace kalvora;

namespace
{

constexpr int patientCount = 200000;
constexpr int repeats = 5;

void fill(db::Connection &c)
{
    db::Transaction t(c);
    db::Statement block(
        t,
        QStringLiteral(
            "execute block (n integer = :n) as declare i integer = 0; declare s varchar(30); "
            "declare f varchar(30); begin while (i < n) do begin "
            "s = decode(mod(i * 7919, 20), 0, 'KOWALSKI', 1, 'NOWAK', 2, 'WIŚNIEWSKI', 3, 'KOWALCZYK', "
            "4, 'WOJCIK', 5, 'KAMINSKI', 6, 'LEWANDOWSKI', 7, 'ZIELINSKI', 8, 'SZYMANSKI', 9, 'WOZNIAK', "
            "10, 'DĄBROWSKI', 11, 'KOZŁOWSKI', 12, 'JANKOWSKI', 13, 'MAZUR', 14, 'KWIATKOWSKI', "
            "15, 'KRAWCZYK', 16, 'PIOTROWSKI', 17, 'GRABOWSKI', 18, 'NOWAKOWSKI', 'PAWLOWSKI'); "
            "f = decode(mod(i * 31, 10), 0, 'ANNA', 1, 'JAN', 2, 'MARIA', 3, 'PIOTR', 4, 'KATARZYNA', "
            "5, 'ANDRZEJ', 6, 'EWA', 7, 'TOMASZ', 8, 'AGNIESZKA', 'PAWEL'); "
            "insert into PACJENT (ID_PACJENT, NAZWISKO, IMIE, PESEL, DATA_URODZENIA, PLEC, ULICA, "
            "KOD_POCZTOWY, MIASTO, GRUPA_KRWI_ID, UBEZPIECZENIE_ID, UPRAWNIENIA_ID, KASA_CHORYCH, NR_KARTY, "
            "STAN) values (gen_id(GEN_PACJENT, 1), :s, :f, lpad(:i, 11, '0'), "
            "dateadd(mod(:i, 30000) day to date '1930-01-01'), mod(:i, 2), 'DLUGA ' || mod(:i, 200), "
            "'35-0' || lpad(mod(:i, 100), 2, '0'), 'RZESZOW', 1, 1, 1, 9, 'BRAK', 'OK'); "
            "i = i + 1; end end"));
    block.param(QStringLiteral("n")).setInt(patientCount);
    block.execute();
    t.commit();
}

using bench::RawList;

struct Step {
    QString name;
    std::vector<double> ours, raw, plainGrid;
    int rows = 0;
};

// Opening the list and each keystroke of a search, up to the moment the grid holds its first screen
// of rows (painting is timed apart), against the same statement and as many rows through the OO API,
// and beside that, against the same keystroke in a plain QLineEdit whose slot shows those rows in a
// plain QTableView (what Qt's widgets add to the bare statement); in every round the side that goes first
// changes, and each step reports its median.
void measure(patients::TF_wizyta &okno, RawList &raw, bench::RawGrid &grid, const char *title)
{
    const QString typed = QStringLiteral("kowal");
    std::vector<Step> steps(1 + std::size_t(typed.size()));
    steps[0].name = QStringLiteral("open the list");
    for (int k = 0; k < typed.size(); ++k)
        steps[std::size_t(k + 1)].name = QStringLiteral("keystroke '%1'").arg(typed.left(k + 1));
    double painting = 0;
    int paints = 0;
    QElapsedTimer timer;
    const auto paint = [&] {
        timer.restart();
        QApplication::processEvents();
        painting += double(timer.nsecsElapsed());
        ++paints;
    };
    okno.zaladuj_dane(0);
    raw.read(okno.zapytanie_listy(), {}, 100); // warm the page cache for both paths
    // The grid the keys go to, the list it shows and the search label, found once by their names.
    QWidget *S_01 = okno.findChild<QWidget *>(QStringLiteral("S_01"));
    auto *p_lista_pacjentow = okno.findChild<db::DataSet *>(QStringLiteral("p_lista_pacjentow"));
    auto *Label1 = okno.findChild<QLabel *>(QStringLiteral("Label1"));
    for (int r = 0; r < bench::leastRounds; ++r) {
        for (std::size_t s = 0; s < steps.size(); ++s) {
            const auto ours = [&] {
                timer.restart();
                if (s == 0)
                    okno.zaladuj_dane(0);
                else
                    QTest::keyClick(S_01, typed.at(int(s) - 1).toLatin1());
                steps[s].ours.push_back(double(timer.nsecsElapsed()));
                steps[s].rows = p_lista_pacjentow->rowCount();
            };
            // The raw side reads what the list reads after the same keystroke.
            const auto rawSide = [&](const QString &sql, const QString &pattern) {
                timer.restart();
                raw.read(sql, pattern, steps[s].rows ? steps[s].rows : 40);
                steps[s].raw.push_back(double(timer.nsecsElapsed()));
            };
            // The plain window's keystroke goes through its edit, whose slot reads the statement.
            const auto gridSide = [&](const QString &sql, const QString &pattern) {
                const int rows = steps[s].rows ? steps[s].rows : 40;
                QMetaObject::Connection slot = QObject::connect(&grid.edit(), &QLineEdit::textEdited,
                                                                [&] { grid.show(sql, pattern, rows); });
                if (s == 0)
                    grid.edit().clear();
                timer.restart();
                if (s == 0)
                    grid.show(sql, pattern, rows);
                else
                    QTest::keyClick(&grid.edit(), typed.at(int(s) - 1).toLatin1());
                steps[s].plainGrid.push_back(double(timer.nsecsElapsed()));
                QObject::disconnect(slot);
            };
            const QString text = s == 0 ? QString() : typed.left(int(s));
            const QString pattern = s == 0 ? QString() : QLatin1Char('%') + text + QLatin1Char('%');
            if (r % 2 == 0) {
                ours();
                rawSide(okno.zapytanie_listy(), pattern);
                gridSide(okno.zapytanie_listy(), pattern);
            } else {
                // The statement the list will run after this keystroke: the same search column and sort.
                const QString before = Label1->text();
                Label1->setText(text);
                const QString sql = okno.zapytanie_listy();
                Label1->setText(before);
                gridSide(sql, pattern);
                rawSide(sql, pattern);
                ours();
            }
            paint();
        }
    }
    std::printf("%d patients, %s; median of %d rounds, sides alternating\n", patientCount, title,
                bench::leastRounds);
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

} // namespace

int run(int argc, char **argv);

int main(int argc, char **argv)
{
    return bench::guarded(run, argc, argv);
}

int run(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir home;
    core::setProgramFolder(home.path());
    testdb::FreshDatabase database;
    {
        auto c = database.connect();
        // The first phase shows a database without the index the program now creates.
        {
            db::Transaction t(*c);
            db::Statement(t, QStringLiteral("DROP INDEX IDX_PACJENT_NAZWISKO_IMIE_PL")).execute();
            t.commit();
        }
        std::printf("filling %d patients...\n", patientCount);
        std::fflush(stdout);
        fill(*c);
    }
    bench::OpenBaza connected(database.path());
    core::TBaza &baza = connected.baza;
    {
        patients::TF_wizyta okno;
        okno.resize(1000, 640);
        okno.show();
        RawList raw(baza.IB_Baza);
        bench::RawGrid grid(baza.IB_Baza);
        grid.window().resize(1000, 640);
        grid.window().show();
        measure(okno, raw, grid, "without the index of the Polish name order: the server sorts every row");
    }

    // The index lets the server hand over the first rows at once, which leaves the window's own cost
    // in plain sight. The program makes it at login, before any window prepares its statements.
    if (baza.IBTransaction1.isActive())
        baza.IBTransaction1.commit();
    {
        db::Transaction t(baza.IB_Baza);
        db::Statement(t,
                      QStringLiteral("CREATE INDEX IDX_PACJENT_NAZWISKO_IMIE_PL ON PACJENT COMPUTED BY (%1)")
                          .arg(database::polishNameOrder(QString())))
            .execute();
        t.commit();
    }
    patients::TF_wizyta okno;
    okno.resize(1000, 640);
    okno.show();
    RawList raw(baza.IB_Baza);
    bench::RawGrid grid(baza.IB_Baza);
    grid.window().resize(1000, 640);
    grid.window().show();
    measure(okno, raw, grid, "with the index the program creates for the Polish name order");
    okno.close();
    return 0;
}
