// The patient list of a desk whose database is on a server: opening the list and each keystroke of its
// search over TCP to a private local Firebird server, beside the raw OO API over the same connection and
// beside the embedded engine on the same data, in one run; it prints the ratios.
#include "core/baza.h"
#include "core/program_folder.h"
#include "database/support/firebird_server.h"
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
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <functional>
#include <vector>

using namespace kalvora;

namespace
{

constexpr int patientCount = 50000;
constexpr int repeats = 5;
const QString typed = QStringLiteral("kowal");

void fill(db::Connection &c)
{
    db::Transaction t(c);
    db::Statement block(
        t, QStringLiteral(
               "execute block (n integer = :n) as declare i integer = 0; declare s varchar(30); begin "
               "while (i < n) do begin "
               "s = decode(mod(i * 7919, 10), 0, 'KOWALSKI', 1, 'NOWAK', 2, 'WISNIEWSKI', 3, 'KOWALCZYK', "
               "4, 'WOJCIK', 5, 'KAMINSKI', 6, 'LEWANDOWSKI', 7, 'ZIELINSKI', 8, 'SZYMANSKI', 'WOZNIAK'); "
               "insert into PACJENT (ID_PACJENT, NAZWISKO, IMIE, PESEL, DATA_URODZENIA, PLEC, ULICA, "
               "KOD_POCZTOWY, MIASTO, GRUPA_KRWI_ID, UBEZPIECZENIE_ID, UPRAWNIENIA_ID, KASA_CHORYCH, "
               "NR_KARTY, STAN) values (gen_id(GEN_PACJENT, 1), :s, decode(mod(:i, 3), 0, 'ANNA', 1, "
               "'JAN', 'EWA'), lpad(:i, 11, '0'), dateadd(mod(:i, 30000) day to date '1930-01-01'), "
               "mod(:i, 2), 'DLUGA ' || mod(:i, 200), '35-001', 'RZESZOW', 1, 1, 1, 9, 'BRAK', 'OK'); "
               "i = i + 1; end end"));
    block.param(QStringLiteral("n")).setInt(patientCount);
    block.execute();
    t.commit();
}

using bench::RawList;

struct Step {
    QString name;
    double list = 0; // nanoseconds, mean of the runs
    double raw = 0;
    int rows = 0;
};

// Opening the list and each keystroke of the search until the grid holds its first screen of rows,
// then the same statement and as many rows through the OO API.
std::vector<Step> measure(const std::function<void(db::Connection &)> &configure)
{
    bench::OpenBaza connected(configure);
    RawList raw(connected.baza.IB_Baza);
    std::vector<Step> steps(1 + std::size_t(typed.size()));
    steps[0].name = QStringLiteral("open the list");
    for (int k = 0; k < typed.size(); ++k)
        steps[std::size_t(k + 1)].name = QStringLiteral("keystroke '%1'").arg(typed.left(k + 1));
    {
        patients::TF_wizyta okno;
        okno.resize(1000, 640);
        okno.show();
        raw.read(okno.zapytanie_listy(), {}, 100); // the page cache is warm for both
        QElapsedTimer timer;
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
                steps[s].list += double(timer.nsecsElapsed()) / repeats;
                steps[s].rows = p_lista_pacjentow->rowCount();
                const QString pattern =
                    s == 0 ? QString() : QLatin1Char('%') + okno.tekst_szukania() + QLatin1Char('%');
                timer.restart();
                raw.read(okno.zapytanie_listy(), pattern, steps[s].rows);
                steps[s].raw += double(timer.nsecsElapsed()) / repeats;
                QApplication::processEvents();
            }
        }
        okno.close();
    }
    return steps;
}

int run(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testdb::FirebirdServer &server = testdb::FirebirdServer::instance();
    if (!server.isRunning()) {
        std::fprintf(stderr, "no private Firebird server: %s\n", qPrintable(server.whyNot()));
        return 1;
    }
    QTemporaryDir home;
    core::setProgramFolder(home.path());
    testdb::FreshDatabase database;
    {
        auto c = database.connect();
        std::printf("filling %d patients...\n", patientCount);
        std::fflush(stdout);
        fill(*c);
    }
    // The same file for the server, copied while nobody has it open.
    const QString onServer = QDir(server.dataFolder()).filePath(QStringLiteral("bench.fdb"));
    if (!QFile::copy(database.path(), onServer))
        throw std::runtime_error("cannot copy the database into the server's folder");

    const std::vector<Step> embedded =
        measure([&](db::Connection &c) { testdb::configureConnection(c, database.path()); });
    const std::vector<Step> tcp = measure([&](db::Connection &c) { server.configure(c, onServer); });

    std::printf("%d patients, mean of %d runs; TCP to a local server on port %d\n", patientCount, repeats,
                server.port());
    std::printf("  %-18s %5s %12s %12s %7s %12s %12s %7s %9s\n", "", "rows", "TCP list", "TCP raw", "ratio",
                "emb. list", "emb. raw", "ratio", "TCP/emb.");
    for (std::size_t s = 0; s < tcp.size(); ++s)
        std::printf("  %-18s %5d %9.2f ms %9.2f ms %7.2f %9.2f ms %9.2f ms %7.2f %9.2f\n",
                    qPrintable(tcp[s].name), tcp[s].rows, tcp[s].list / 1e6, tcp[s].raw / 1e6,
                    tcp[s].list / tcp[s].raw, embedded[s].list / 1e6, embedded[s].raw / 1e6,
                    embedded[s].list / embedded[s].raw, tcp[s].list / embedded[s].list);
    std::printf("  ratio: the list beside the raw OO API on the same connection (aim <= 1.2); TCP/emb.: the\n"
                "  list over TCP beside the list on the embedded engine\n");
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    return bench::guarded(run, argc, argv);
}
