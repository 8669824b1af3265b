// The book's week view beside the bare Firebird OO API on the same data in the same run: re-reading and
// showing a doctor's week (the window's refresh, also what opening does after its few small reads)
// against the week's statement fetched raw; rounds alternate the sides, medians of the rounds compared.
// Two books: 2,000 bookings of the doctor spread over twenty weeks among 20,000 of other doctors, and
// the worst case of all 2,000 in the week shown (5-minute slots round the clock).
#include "appointments/terminarz.h"
#include "appointments/terminarz_baza.h"
#include "core/program_folder.h"
#include "core/seams.h"
#include "database/support/fresh_database.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "support/guarded.h"
#include "support/open_baza.h"
#include "support/raw_list.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace kalvora;

namespace
{

constexpr int rounds = 15;
const QDate monday(2027, 3, 1);

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// `count` bookings of `doctor` from `first`, one every `stepMinutes`, skipping `skipEvery`-th slots.
void fill(db::Connection &c, int doctor, const QDateTime &first, int count, int stepMinutes)
{
    db::Transaction t(c);
    db::Statement block(
        t, QStringLiteral(
               "execute block (n integer = :n, lekarz integer = :lekarz, od timestamp = :od, "
               "krok integer = :krok) as declare i integer = 0; declare p timestamp; begin "
               "while (i < n) do begin p = dateadd(i * krok minute to od); "
               "insert into TERMINARZ (PERSONEL_ID, POCZATEK, KONIEC, NAZWISKO, IMIE, TELEFON, UWAGI, "
               "ZAPISAL_ID) values (:lekarz, :p, dateadd(5 minute to :p), 'PACJENT ' || :i, 'JAN', "
               "'600' || lpad(:i, 6, '0'), iif(mod(:i, 3) = 0, 'kontrola', null), 1); "
               "i = i + 1; end end"));
    block.param(QStringLiteral("n")).setInt(count);
    block.param(QStringLiteral("lekarz")).setInt(doctor);
    block.param(QStringLiteral("od")).setDateTime(first);
    block.param(QStringLiteral("krok")).setInt(stepMinutes);
    block.execute();
    t.commit();
}

void doctor(db::Connection &c, int id, int slotMinutes, bool roundTheClock)
{
    {
        db::Transaction t(c);
        db::Statement(t,
                      QStringLiteral("UPDATE OR INSERT INTO PERSONEL (ID_PERSONEL, ID_ZAKLAD_OPIEKI, NAZWA, "
                                     "NAZWISKO, IMIE, STAN) VALUES (%1, 1, 'LEK%1', 'LEKARZ', 'NR %1', 'OK') "
                                     "MATCHING (ID_PERSONEL)")
                          .arg(id))
            .execute();
        t.commit();
    }
    appointments::GodzinyPracy g;
    g.personelId = id;
    g.przyjmuje = true;
    g.dlugosc = slotMinutes;
    for (auto &d : g.dni)
        d = roundTheClock ? appointments::GodzinyDnia{QTime(0, 0), QTime(23, 59)}
                          : appointments::GodzinyDnia{QTime(8, 0), QTime(18, 0)};
    appointments::zapisz_godziny(c, g);
}

QString rawWeek(int id)
{
    // The window's own statement, its values written in as typed literals: the raw side has no
    // parameters to bind, and the engine converts no text while it reads.
    return QStringLiteral(
               "SELECT ID_TERMINARZ, PERSONEL_ID, POCZATEK, KONIEC, PACJENT_ID, NAZWISKO, IMIE, TELEFON, "
               "UWAGI, WIZYTA_ID, ZAPISAL_ID, DATA_ZAPISU, "
               "DATEDIFF(DAY FROM DATE '%2' TO CAST(POCZATEK AS DATE)) AS DZIEN, "
               "EXTRACT(HOUR FROM POCZATEK) * 60 + EXTRACT(MINUTE FROM POCZATEK) AS MINUTA, "
               "DATEDIFF(MINUTE FROM POCZATEK TO KONIEC) AS MINUT "
               "FROM TERMINARZ WHERE PERSONEL_ID = %1 "
               "AND ZWOLNIONY = 0 AND POCZATEK >= TIMESTAMP '%2 00:00' AND POCZATEK < TIMESTAMP '%3 00:00' "
               "ORDER BY POCZATEK")
        .arg(id)
        .arg(monday.toString(Qt::ISODate), monday.addDays(7).toString(Qt::ISODate));
}

// Each round refreshes the week `repeats` times on each side, back to back as the raw side reads, so
// that a round lasts long enough for the machine's noise to average out and both sides find the
// caches alike; the window paints between rounds, and its painting is measured on its own.
void measure(const char *title, appointments::TF_terminarz &okno, bench::RawList &raw, int id, int repeats,
             double aimMs)
{
    okno.CB_lekarz->setCurrentIndex(okno.CB_lekarz->findData(id));
    emit okno.CB_lekarz->activated(okno.CB_lekarz->currentIndex());
    QApplication::processEvents();
    std::vector<double> ours, bare, paints;
    int rows = 0, bookings = 0;
    QElapsedTimer timer;
    const QString week = rawWeek(id);
    raw.read(week, {}, 1 << 20); // warm the page cache for both sides
    for (int r = 0; r < rounds; ++r) {
        const auto oursSide = [&] {
            timer.restart();
            for (int i = 0; i < repeats; ++i)
                okno.A_odswiez();
            ours.push_back(double(timer.nsecsElapsed()) / repeats / 1e6);
            rows = okno.S_01->model()->rowCount();
            bookings = okno.liczba_rezerwacji();
            QApplication::processEvents();
        };
        const auto rawSide = [&] {
            timer.restart();
            for (int i = 0; i < repeats; ++i)
                raw.read(week, {}, 1 << 20);
            bare.push_back(double(timer.nsecsElapsed()) / repeats / 1e6);
        };
        if (r % 2 == 0) {
            oursSide();
            rawSide();
        } else {
            rawSide();
            oursSide();
        }
    }
    for (int r = 0; r < rounds; ++r) {
        okno.A_odswiez();
        okno.S_01->viewport()->update();
        timer.restart();
        QApplication::processEvents();
        paints.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    const double o = median(ours), b = median(bare);
    std::printf("%s: %d bookings in the week, %d rows of slots; median of %d rounds of %d refreshes\n", title,
                bookings, rows, rounds, repeats);
    std::printf("  week view %8.3f ms (aim < %.0f ms: %s)  raw query %8.3f ms  ratio %.2f (aim <= 1.2: %s)\n",
                o, aimMs, o < aimMs ? "met" : "not met", b, o / b, o / b <= 1.2 ? "met" : "not met");
    std::printf("  painting the grid afterwards: %.2f ms\n", median(paints));
    std::vector<double> readOnly;
    for (int r = 0; r < rounds; ++r) {
        timer.restart();
        for (int i = 0; i < repeats; ++i) {
            okno.t_terminarz.commit();
            appointments::otworz_rezerwacje(okno.p_terminarz, id, monday, monday.addDays(6));
        }
        readOnly.push_back(double(timer.nsecsElapsed()) / repeats / 1e6);
    }
    std::printf("  the week's data set alone %.3f ms\n", median(readOnly));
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
    core::setClock([] { return QDateTime(monday.addDays(2), QTime(10, 0)); });
    testdb::FreshDatabase database;
    {
        auto c = database.connect();
        std::printf("filling the book...\n");
        std::fflush(stdout);
        // Doctor 2: 2,000 bookings over twenty weeks of 10-hour days, 100 a week; doctors 3..12 the same.
        for (int id = 2; id <= 12; ++id) {
            doctor(*c, id, 15, false);
            for (int w = -10; w < 10; ++w)
                fill(*c, id, QDateTime(monday.addDays(7 * w), QTime(8, 0)), 100, 15);
        }
        // Doctor 20: 2,000 in the one week, every 5 minutes round the clock.
        doctor(*c, 20, 5, true);
        fill(*c, 20, QDateTime(monday, QTime(0, 0)), 2000, 5);
    }
    bench::OpenBaza connected(database.path());
    connected.baza.ID_login = 1;
    connected.baza.Login = QStringLiteral("ADMIN");
    bench::RawList raw(connected.baza.IB_Baza);

    QElapsedTimer opening;
    opening.start();
    appointments::TF_terminarz okno;
    okno.resize(1100, 720);
    const bool loaded = okno.zaladuj_dane();
    const double openMs = double(opening.nsecsElapsed()) / 1e6;
    if (!loaded)
        return 1;
    okno.show();
    QApplication::processEvents();
    std::printf("opening the window (made, doctors and hours read, today's week shown): %.2f ms\n", openMs);
    measure("2,000 bookings of the doctor over twenty weeks among 20,000 others", okno, raw, 2, 40, 50);
    measure("all 2,000 bookings in the week shown", okno, raw, 20, 4, 50);
    return 0;
}
