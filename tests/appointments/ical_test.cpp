// The week exported as iCalendar and read back by a real parser (Python's icalendar): every booking is
// one event at its time in UTC, names and notes with commas, semicolons, backslashes, line ends and
// Polish letters come back as written, long lines are folded within 75 octets, lines end in CRLF.
#include "appointments/ical.h"
#include "appointments/terminarz_baza.h"
#include "support/fixtures.h"
#include "terminarz_fixture.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTextStream>
#include <gtest/gtest.h>

using namespace kalvora::appointments;

namespace kalvora::test
{
namespace
{

// What the parser made of the file, or a failure saying why it could not.
QJsonObject parsed(const QString &path)
{
    // The system's Python, where Debian's python3-icalendar is (scripts/packages.txt).
    QProcess python;
    // The path applies only when the variable is unset. Arguments go as a list without a shell, so
    // spaces in a path need no quoting.
    python.start(qEnvironmentVariable("KALVORA_PYTHON", QStringLiteral("/usr/bin/python3")),
                 {sourceFile(QStringLiteral("appointments/ical_check.py")), path});
    // False both when Python cannot start and when it runs past 60 seconds. ASSERT needs a void
    // function, so after a failure this one carries on and returns whatever object it can make,
    // possibly an empty one.
    EXPECT_TRUE(python.waitForFinished(60000));
    const QByteArray out = python.readAllStandardOutput();
    EXPECT_EQ(python.exitCode(), 0) << out.toStdString() << python.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(out).object();
}

// Converts before formatting, because the +0000 is literal text and not worked out from the value.
// In a zone one hour ahead of UTC, 10:00 local becomes 09:00:00+0000.
QString utc(const QDateTime &local)
{
    return local.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss+0000"));
}

class IcalTest : public TerminarzTest
{
};

// Four bookings are made, but only two belong in the file: Tuesday's with the awkward characters
// and Saturday's. The one a week later lies outside the range, and the cancelled one inside it
// must be left out.
TEST_F(IcalTest, TheWeekReadsBackThroughARealParser)
{
    // The 60 letters at the end take 120 bytes in UTF-8, so they cannot fit on one line of 75
    // octets. Folding that counted characters instead would let a line grow too long.
    const QString uwagi = QStringLiteral("Kontrola, po wynikach; ścieżka C:\\wyniki\nDruga linia: "
                                         "zażółć gęślą jaźń ") +
                          QString(60, QChar(0x0105)); // a long line of two-byte letters to fold
    Rezerwacja r =
        rezerwacjaNa(dzis(10, 0), QStringLiteral("Łukasz, Żółć; \\ test"), QStringLiteral("600 100 200"));
    r.uwagi = uwagi;
    ASSERT_EQ(zarezerwuj(baza->IB_Baza, r, 1), WynikZapisu::Zapisana);
    const int druga = dodajRezerwacje(QDateTime(today().addDays(4), QTime(9, 0)), QStringLiteral("NOWAK"));
    dodajRezerwacje(QDateTime(today().addDays(7), QTime(9, 0)), QStringLiteral("NASTĘPNY TYDZIEŃ"));
    odwolaj(baza->IB_Baza, dodajRezerwacje(dzis(11, 0), QStringLiteral("ODWOŁANA")), 1);

    const QString plik = QDir(database->folder()).filePath(QStringLiteral("tydzien.ics"));
    const auto lekarz = lekarz_o_loginie(baza->IB_Baza, QStringLiteral("ADMIN"));
    ASSERT_TRUE(lekarz.has_value());
    // Today is Tuesday 22 December 2026, so the range runs from Monday the 21st to Sunday the
    // 27th. Four days on, the 26th, is inside; seven days on, the 29th, is not.
    const QDate od = poczatek_tygodnia(today());
    int ile = 0;
    ASSERT_TRUE(eksportuj_ics(baza->IB_Baza, *lekarz, od, od.addDays(6), plik, nullptr, &ile));
    EXPECT_EQ(ile, 2);

    QFile f(plik);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    ASSERT_TRUE(bytes.endsWith("\r\n"));
    for (const QByteArray &line : bytes.split('\n')) {
        // The file ends in a line feed, so split leaves an empty last piece that is no line of the
        // calendar.
        if (line.isEmpty())
            continue;
        EXPECT_TRUE(line.endsWith('\r')) << "a bare line feed";
        // The limit excludes the line break. Split has removed the line feed but left the carriage
        // return, so a full line of 75 octets has size 76 here.
        EXPECT_LE(line.size() - 1, 75) << line.toStdString();
    }

    const QJsonObject cal = parsed(plik);
    // Output that is not JSON gives an empty object, which has no errors key either; the version
    // and event count below catch that case.
    ASSERT_FALSE(cal.contains(QStringLiteral("errors"))) << QJsonDocument(cal).toJson().toStdString();
    EXPECT_EQ(cal.value(QStringLiteral("version")).toString(), QStringLiteral("2.0"));
    const QJsonArray events = cal.value(QStringLiteral("events")).toArray();
    // Must stop the test here, since the events are then taken by position, the earlier booking
    // first.
    ASSERT_EQ(events.size(), 2);
    const QJsonObject e = events[0].toObject();
    EXPECT_EQ(e.value(QStringLiteral("summary")).toString(), QStringLiteral("Łukasz, Żółć; \\ test"));
    EXPECT_EQ(e.value(QStringLiteral("description")).toString(),
              QStringLiteral("Telefon: 600 100 200\nUwagi: ") + uwagi);
    EXPECT_EQ(e.value(QStringLiteral("start")).toString(), utc(dzis(10, 0)));
    EXPECT_EQ(e.value(QStringLiteral("end")).toString(), utc(dzis(10, 15)));
    // Holds only if the export takes its stamp from the same clock as now(), not from the real
    // time.
    EXPECT_EQ(e.value(QStringLiteral("stamp")).toString(), utc(now()));
    const QJsonObject e2 = events[1].toObject();
    // The uid carries the booking's database id, which keeps two events apart even if their other
    // details match.
    EXPECT_EQ(e2.value(QStringLiteral("uid")).toString(), QStringLiteral("terminarz-%1@kalvora").arg(druga));
    EXPECT_NE(e.value(QStringLiteral("uid")).toString(), e2.value(QStringLiteral("uid")).toString());
}

// Exit codes tell the failures apart: 2 for arguments that make no sense, such as an unknown login
// or reversed dates, and 1 when the request is sound but the file cannot be written.
TEST_F(IcalTest, TheCommandLineFormNamesTheDoctorByLoginAndRefusesNonsense)
{
    dodajRezerwacje(dzis(10, 0), QStringLiteral("NOWAK"));
    const QString plik = QDir(database->folder()).filePath(QStringLiteral("z_polecenia.ics"));
    struct Case {
        const char *name;
        QStringList args;
        int code;
    } cases[] = {
        {"written",
         {QStringLiteral("ADMIN"), QStringLiteral("2026-12-21"), QStringLiteral("2026-12-27"), plik},
         0},
        {"unknown login",
         {QStringLiteral("NIKT"), QStringLiteral("2026-12-21"), QStringLiteral("2026-12-27"), plik},
         2},
        {"not a date",
         {QStringLiteral("ADMIN"), QStringLiteral("21.12.2026"), QStringLiteral("2026-12-27"), plik},
         2},
        {"backwards",
         {QStringLiteral("ADMIN"), QStringLiteral("2026-12-27"), QStringLiteral("2026-12-21"), plik},
         2},
        {"folder missing",
         {QStringLiteral("ADMIN"), QStringLiteral("2026-12-21"), QStringLiteral("2026-12-27"),
          QDir(database->folder()).filePath(QStringLiteral("brak/x.ics"))},
         1},
    };
    for (const Case &c : cases) {
        // Fresh strings for each case, so a message left by an earlier refusal cannot pass for
        // this one's.
        QString o, e;
        QTextStream out(&o), err(&e);
        EXPECT_EQ(eksportIcsHeadless(c.args, out, err), c.code) << c.name << ": " << e.toStdString();
        if (c.code != 0) {
            EXPECT_FALSE(e.isEmpty()) << c.name;
        }
    }
    // Read only after the loop: three of the refused cases name this same file, so finding the
    // booking still there shows they did not empty or spoil it.
    const QJsonArray events = parsed(plik).value(QStringLiteral("events")).toArray();
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].toObject().value(QStringLiteral("summary")).toString(), QStringLiteral("NOWAK"));
}

} // namespace
} // namespace kalvora::test
