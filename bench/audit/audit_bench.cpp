// The access and change log measured. First the program beside itself: a patient's save through the
// record window (which logs the read and whose update the trigger logs) and the opening of the visit
// window (which logs the read), on a database with the log and on the same database with the log's
// triggers made inactive and the read log switched off; one run, sides alternating, median of the
// rounds, aim at most 1.1x. Then a year of a busy practice (200,000 changes, 500,000 reads over 5,000
// patients) read for one patient, aim under 100 ms.
#include "audit/dziennik.h"
#include "audit/odczyt.h"
#include "core/baza.h"
#include "core/program_folder.h"
#include "core/seams.h"
#include "database/support/fresh_database.h"
#include "database/support/sql.h"
#include "patients/pacjent.h"
#include "platform/db/connection.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/widgets/bound_edits.h"
#include "support/bench_data.h"
#include "support/guarded.h"
#include "visits/badanie.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace kalvora;

namespace
{

// Runs equal work against two prepared databases and prints how the medians compare, then times
// single-patient log reads on a third. Each Side owns a database and a data module, but the
// windows reach theirs through the global core::Baza, and the read log is a global switch as well.
// Side::use therefore has to run before a side's windows are made, and saves and visitWindows do
// that ahead of their timers. After the rounds the globals are put back and the rows are counted,
// which shows whether the two sides really did what the ratios claim to compare.
constexpr int rounds = 11;
// Also the number of patients touched: keys 1 to 20, which must stay within the 50 that each Side
// fills.
constexpr int savesPerRound = 20;
constexpr int patients = 5000;

// The names go straight into ALTER TRIGGER. A log trigger missing from this list keeps writing on
// the side without the log and shrinks the measured difference.
const char *const tableTriggers[] = {
    "T_DZIENNIK_PACJENT",     "T_DZIENNIK_WIZYTA",         "T_DZIENNIK_WIZYTA_ROZPOZNANIE",
    "T_DZIENNIK_WIZYTA_LEKI", "T_DZIENNIK_WIZYTA_RECEPTA", "T_DZIENNIK_WIZYTA_SKIEROWANIE",
    "T_DZIENNIK_PERSONEL"};

// Takes a copy, so the caller's order survives the sort. It needs at least one value; with 11
// rounds it returns the sixth smallest, and an even count would give the upper of the middle two.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void report(const char *what, double on, double off, double aim)
{
    // The verdict uses the unrounded ratio, so 1.1004 prints as 1.100 and is still not met against
    // 1.1.
    const double ratio = on / off;
    std::printf("%-58s on %8.2f ms  off %8.2f ms  ratio %.3f  aim <= %.1f  %s\n", what, on, off, ratio, aim,
                ratio <= aim ? "met" : "not met");
}

// One side: a database and the program's data module on it, logged in.
struct Side {
    // Declared before the data module, so it is destroyed after it and the module's connection is
    // gone before the database goes.
    testdb::FreshDatabase database;
    core::TBaza baza;
    bool log;

    explicit Side(bool withLog) : log(withLog)
    {
        auto c = database.connect();
        bench::fillPatientsAndVisits(*c, 50, 20);
        if (!withLog) {
            // The triggers are switched off and committed before the data module is configured and
            // logs in, so its work starts with the change in force.
            db::Transaction t(*c);
            t.start();
            for (const char *trigger : tableTriggers)
                db::Statement(t, QStringLiteral("ALTER TRIGGER %1 INACTIVE").arg(QLatin1String(trigger)))
                    .execute();
            t.commit();
        }
        database.configure(baza.IB_Baza);
        // The login runs with the global pointer on this side's module. It is cleared again
        // afterwards, so nothing uses a side by accident before use() picks one.
        core::Baza = &baza;
        baza.autoryzacja(QString::fromLatin1(testdb::testAdminLogin),
                         QString::fromLatin1(testdb::testAdminPassword));
        core::Baza = nullptr;
    }
    // Sets both globals together; setting only one would pair one side's database with the other
    // side's read logging. The cast is there because the global pointer is not const.
    void use() const
    {
        core::Baza = const_cast<core::TBaza *>(&baza);
        audit::ustaw_zapis_odczytow(log);
    }
};

double saves(Side &side, int round)
{
    side.use();
    QElapsedTimer timer;
    timer.start();
    // The time covers making the window, loading, typing, saving and destroying the window, since
    // the form lives inside the loop.
    for (int i = 0; i < savesPerRound; ++i) {
        patients::TF_pacjent karta;
        karta.zaladuj_dane(1 + i);
        auto *telefon = karta.findChild<widgets::BoundLineEdit *>(QStringLiteral("E_telefon"));
        telefon->setFocus();
        telefon->selectAll();
        // Round and index form the number, so round 3 with i = 7 types 37. For one patient the
        // text differs in every round, so each save has a real change to write.
        QTest::keyClicks(telefon, QStringLiteral("%1%2").arg(round).arg(i));
        karta.A_zapisz();
    }
    return double(timer.nsecsElapsed()) / 1e6 / savesPerRound;
}

double visitWindows(Side &side)
{
    side.use();
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < savesPerRound; ++i) {
        visits::TF_badanie okno;
        okno.zaladuj_dane(1 + i);
    }
    return double(timer.nsecsElapsed()) / 1e6 / savesPerRound;
}

void sideBySide()
{
    Side on(true), off(false);
    std::vector<double> saveOn, saveOff, visitOn, visitOff;
    for (int r = 0; r < rounds; ++r) {
        // Alternating which side goes first keeps the cache's warm-up from favouring one.
        if (r % 2 == 0) {
            saveOn.push_back(saves(on, r));
            saveOff.push_back(saves(off, r));
            visitOn.push_back(visitWindows(on));
            visitOff.push_back(visitWindows(off));
        } else {
            saveOff.push_back(saves(off, r));
            saveOn.push_back(saves(on, r));
            visitOff.push_back(visitWindows(off));
            visitOn.push_back(visitWindows(on));
        }
    }
    // The wait comes before the module pointer is cleared and before the read entries are counted,
    // so that late entries are not missed.
    audit::poczekaj_na_zapis_odczytow();
    core::Baza = nullptr;
    // The last round, 10, is even and ends with the side without the log, which leaves read
    // logging off; it is switched on again here.
    audit::ustaw_zapis_odczytow(true);
    // Every save reached the database on both sides, and only the side with the log logged it.
    for (Side *side : {&on, &off}) {
        // Each side makes 11 x 20 = 220 saves on the same 20 patients, so the telephone count is
        // of patients, while change entries can grow with every save.
        auto c = side->database.connect();
        std::printf(
            "%s: %d saved telephone numbers, %d change entries, %d read entries\n",
            side->log ? "with the log" : "without it",
            testdb::scalar(*c, QStringLiteral("SELECT COUNT(*) FROM PACJENT WHERE TELEFON IS NOT NULL"))
                .toInt(),
            testdb::scalar(*c, QStringLiteral("SELECT COUNT(*) FROM DZIENNIK_ZMIAN WHERE OPERACJA = 'U'"))
                .toInt(),
            testdb::scalar(*c, QStringLiteral("SELECT COUNT(*) FROM DZIENNIK_ODCZYTOW")).toInt());
    }
    report("patient save through the record window (per save)", median(saveOn), median(saveOff), 1.1);
    report("visit window opened for a patient (per opening)", median(visitOn), median(visitOff), 1.1);
}

void yearOfLog()
{
    testdb::FreshDatabase database;
    auto c = database.connect();
    std::printf("filling a year's log: 200,000 changes and 500,000 reads over %d patients...\n", patients);
    std::fflush(stdout);
    {
        db::Transaction t(*c);
        t.start();
        // 7919 shares no factor with 5000, so the changes spread evenly over patients 1 to 5000,
        // 40 each. The reads below use 104729 the same way and give 100 each.
        db::Statement(
            t, QStringLiteral("execute block as declare i integer = 0; begin while (i < 200000) do begin "
                              "insert into DZIENNIK_ZMIAN (TABELA, KLUCZ, PACJENT_ID, OPERACJA, KOLUMNY, "
                              "STARE_WARTOSCI) values ('PACJENT', :i, mod(:i * 7919, %1) + 1, 'U', "
                              "'MIASTO', 'MIASTO: RZESZÓW'); i = i + 1; end end")
                   .arg(patients))
            .execute();
        db::Statement(
            t, QStringLiteral("execute block as declare i integer = 0; begin while (i < 500000) do begin "
                              "insert into DZIENNIK_ODCZYTOW (PACJENT_ID, CO) values "
                              "(mod(:i * 104729, %1) + 1, 'Okno wizyty'); i = i + 1; end end")
                   .arg(patients))
            .execute();
        t.commit();
        // Firebird does not keep index selectivity current while rows are inserted. Recomputing it
        // after the fill lets the optimizer plan for the full tables.
        db::Statement(t, QStringLiteral("SET STATISTICS INDEX IDX_DZIENNIK_ZMIAN_PACJENT")).execute();
        db::Statement(t, QStringLiteral("SET STATISTICS INDEX IDX_DZIENNIK_ODCZYTOW_PACJENT")).execute();
        t.commit();
    }
    std::vector<double> times;
    std::size_t rows = 0;
    for (int r = 0; r < rounds; ++r) {
        db::Transaction t(*c);
        t.start();
        audit::FiltrDziennika f;
        // Another patient each round, so no round rereads the entries of the one before: round 0
        // takes 1, round 1 takes 998, round 6 wraps round to 983.
        f.idPacjenta = 1 + (r * 997) % patients;
        QElapsedTimer timer;
        timer.start();
        // Only the read is timed, not the start or commit of its transaction. The printed entry
        // count is that of the last round.
        rows = audit::czytaj_dziennik(t, f).size();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        t.commit();
    }
    const double ms = median(times);
    std::printf("%-58s %8.2f ms  (%zu entries)  aim < 100 ms  %s\n", "one patient's log out of a year's", ms,
                rows, ms < 100 ? "met" : "not met");
}

int run(int argc, char **argv)
{
    // Qt reads the platform when the application object is made, so this must come first; the
    // windows then need no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir home;
    core::setProgramFolder(home.path());
    core::ScriptedMessages boxes;
    sideBySide();
    // Looked at before the year's log is filled, so it reports boxes from the side-by-side part
    // only.
    if (!boxes.shown.empty())
        std::printf("a box was shown: %s\n", qPrintable(boxes.shown.front().text));
    yearOfLog();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    return bench::guarded(run, argc, argv);
}
