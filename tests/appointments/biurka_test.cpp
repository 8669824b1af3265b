// Two reception desks as two processes on one private Firebird server, booking the same slotCount at the
// same moment: every slot ends with exactly one booking, each desk is told which it did not get, and
// what it then reads shows the other desk's booking there.
#include "appointments/terminarz_baza.h"
#include "database/support/desk_process.h"
#include "database/support/firebird_server.h"
#include "database/support/sql.h"

#include <QDateTime>
#include <QStringList>
#include <QThread>
#include <gtest/gtest.h>

using namespace kalvora;
using namespace kalvora::appointments;
using testdb::DeskProcess;

namespace
{

// Both desks begin at one moment of the wall clock they share, so that they reach each slot together.
void waitUntil(qint64 epochMs)
{
    while (QDateTime::currentMSecsSinceEpoch() < epochMs)
        QThread::usleep(200);
}

constexpr const char *secondDesk = "druga";
constexpr int slotCount = 60;
const QDate day(2027, 3, 1);

QDateTime slotStart(int i)
{
    return QDateTime(day, QTime(8, 0)).addSecs(qint64(i) * 15 * 60);
}

// Tries every slot in order, as two desks answering the telephone at once would; the slotCount it got.
QStringList bookAll(db::Connection &c, const QString &desk, QStringList *refusedSeenTaken)
{
    QStringList got;
    for (int i = 0; i < slotCount; ++i) {
        Rezerwacja r;
        r.personelId = 1;
        r.poczatek = slotStart(i);
        r.koniec = r.poczatek.addSecs(15 * 60);
        r.nazwisko = desk;
        r.telefon = QStringLiteral("600");
        if (zarezerwuj(c, r, 1) == WynikZapisu::Zapisana) {
            got << QString::number(i);
            continue;
        }
        // The desk refused sees the slot as it now is: booked by the other one.
        for (const Rezerwacja &b : rezerwacje(c, 1, day, day))
            if (b.poczatek == r.poczatek && b.nazwisko != desk)
                *refusedSeenTaken << QString::number(i);
    }
    return got;
}

TEST(AppointmentDesks, TwoProcessesBookingTheSameSlotsNeverHoldOneTwice)
{
    KALVORA_SERVER_OR_SKIP(server);
    if (DeskProcess::role() == QLatin1String(secondDesk)) {
        auto c = server.connect(DeskProcess::database());
        DeskProcess::signalFromDesk(QStringLiteral("gotowa"));
        ASSERT_TRUE(DeskProcess::waitFromDesk(QStringLiteral("start")));
        waitUntil(DeskProcess::contentFromDesk(QStringLiteral("start")).toLongLong());
        QStringList seen;
        const QStringList got = bookAll(*c, QStringLiteral("DRUGIE"), &seen);
        DeskProcess::signalFromDesk(QStringLiteral("widziane"), seen.join(QLatin1Char(',')).toUtf8());
        DeskProcess::signalFromDesk(QStringLiteral("wynik"), got.join(QLatin1Char(',')).toUtf8());
        return;
    }

    const QString path = server.createDatabase();
    auto c = server.connect(path);
    DeskProcess second(QString::fromLatin1(secondDesk), path);
    ASSERT_TRUE(second.waitFor(QStringLiteral("gotowa"))) << second.output().toStdString();
    const qint64 start = QDateTime::currentMSecsSinceEpoch() + 1500;
    second.signal(QStringLiteral("start"), QByteArray::number(start));
    waitUntil(start);
    QStringList seenHere;
    const QStringList mine = bookAll(*c, QStringLiteral("PIERWSZE"), &seenHere);
    ASSERT_TRUE(second.finish()) << second.output().toStdString();
    const QString theirsText = QString::fromUtf8(second.content(QStringLiteral("wynik")));
    const QStringList theirs = theirsText.isEmpty() ? QStringList() : theirsText.split(QLatin1Char(','));
    const QString seenThereText = QString::fromUtf8(second.content(QStringLiteral("widziane")));
    const QStringList seenThere =
        seenThereText.isEmpty() ? QStringList() : seenThereText.split(QLatin1Char(','));

    RecordProperty("first_desk", int(mine.size()));
    EXPECT_EQ(mine.size() + theirs.size(), slotCount) << "every slot went to exactly one desk";
    for (const QString &s : mine)
        EXPECT_FALSE(theirs.contains(s)) << "slot " << s.toStdString() << " was given to both desks";
    // Each refusal was for a slot the other desk holds, and the refused desk saw it so.
    EXPECT_EQ(seenHere.size(), slotCount - mine.size());
    EXPECT_EQ(seenThere.size(), slotCount - theirs.size());
    EXPECT_EQ(
        testdb::scalar(*c, QStringLiteral("SELECT COUNT(*) FROM TERMINARZ WHERE ZWOLNIONY = 0")).toInt(),
        slotCount);
    EXPECT_EQ(testdb::scalar(*c, QStringLiteral("SELECT COUNT(DISTINCT POCZATEK) FROM TERMINARZ")).toInt(),
              slotCount);
}

} // namespace
