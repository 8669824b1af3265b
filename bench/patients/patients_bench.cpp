// The patient list over 200,000 patients beside the bare Firebird OO API on the same data in the same
// run: opening the list, and each keystroke of an incremental search (requery and first screen of rows).
#include "core/baza.h"
#include "core/program_folder.h"
#include "database/support/fresh_database.h"
#include "patients/wizyta.h"
#include "platform/db/connection.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/widgets/data_grid.h"
#include "support/guarded.h"
#include "support/open_baza.h"
#include "support/raw_list.h"

#include <QApplication>
#include <QElapsedTimer>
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
            "s = decode(mod(i * 7919, 20), 0, 'KOWALSKI', 1, 'NOWAK', 2, 'WISNIEWSKI', 3, 'KOWALCZYK', "
            "4, 'WOJCIK', 5, 'KAMINSKI', 6, 'LEWANDOWSKI', 7, 'ZIELINSKI', 8, 'SZYMANSKI', 9, 'WOZNIAK', "
            "10, 'DABROWSKI', 11, 'KOZLOWSKI', 12, 'JANKOWSKI', 13, 'MAZUR', 14, 'KWIATKOWSKI', "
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
    double ours = 0;
    double raw = 0;
    int rows = 0;
};

// Opening the list and each keystroke of a search, up to the moment the grid holds its first screen
// of rows (painting is timed apart), against the same statement and as many rows through the OO API.
void measure(patients::TF_wizyta &okno, RawList &raw, const char *title)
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
    raw.read(okno.zapytanie_listy(), {}, 100); // warm the page cache for both paths
    // The grid the keys go to and the list it shows, found once by their names.
    QWidget *S_01 = okno.findChild<QWidget *>(QStringLiteral("S_01"));
    auto *p_lista_pacjentow = okno.findChild<db::DataSet *>(QStringLiteral("p_lista_pacjentow"));
    for (int r = 0; r < repeats; ++r) {
        for (std::size_t s = 0; s < steps.size(); ++s) {
            timer.restart();
            if (s == 0)
                okno.zaladuj_dane(0);
            else
                QTest::keyClick(S_01, typed.at(int(s) - 1).toLatin1());
            steps[s].ours += double(timer.nsecsElapsed()) / repeats;
            steps[s].rows = p_lista_pacjentow->rowCount();
            const QString sql = okno.zapytanie_listy();
            const QString pattern =
                s == 0 ? QString() : QLatin1Char('%') + okno.tekst_szukania() + QLatin1Char('%');
            timer.restart();
            raw.read(sql, pattern, steps[s].rows);
            steps[s].raw += double(timer.nsecsElapsed()) / repeats;
            paint();
        }
    }
    std::printf("%d patients, %s; mean of %d runs\n", patientCount, title, repeats);
    for (const Step &s : steps)
        std::printf("  %-18s rows %3d  list %8.2f ms  raw %8.2f ms  ratio %.2f (aim <= 1.2)\n",
                    qPrintable(s.name), s.rows, s.ours / 1e6, s.raw / 1e6, s.ours / s.raw);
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
            db::Statement(t, QStringLiteral("DROP INDEX IDX_PACJENT_NAZWISKO_IMIE")).execute();
            t.commit();
        }
        std::printf("filling %d patients...\n", patientCount);
        std::fflush(stdout);
        fill(*c);
    }
    bench::OpenBaza connected(database.path());
    core::TBaza &baza = connected.baza;
    RawList raw(baza.IB_Baza);

    patients::TF_wizyta okno;
    okno.resize(1000, 640);
    okno.show();
    measure(okno, raw, "without an index on PACJENT (NAZWISKO, IMIE): the server sorts every row");

    // The index on the sort columns lets the server hand over the first rows at once, which leaves
    // the window's own cost in plain sight.
    okno.findChild<db::DataSet *>(QStringLiteral("p_lista_pacjentow"))->close();
    if (baza.IBTransaction1.isActive())
        baza.IBTransaction1.commit();
    {
        db::Transaction t(baza.IB_Baza);
        db::Statement(t, QStringLiteral("CREATE INDEX IDX_PACJENT_NAZWISKO_IMIE ON PACJENT (NAZWISKO, IMIE)"))
            .execute();
        t.commit();
    }
    measure(okno, raw, "with the index the program creates on PACJENT (NAZWISKO, IMIE)");
    okno.close();
    return 0;
}
