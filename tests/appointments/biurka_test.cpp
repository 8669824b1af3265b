// Two reception desks as two processes on one private Firebird server, booking the same slotCount at the
// same moment: every slot ends with exactly one booking, each desk is told which it did not get, and
// what it then reads shows the other desk's booking there.
#include "appointments/rezerwacja.h"
#include "appointments/terminarz.h"
#include "appointments/terminarz_baza.h"
#include "core/baza.h"
#include "core/program_folder.h"
#include "core/seams.h"
#include "database/support/desk_process.h"
#include "database/support/firebird_server.h"
#include "database/support/sql.h"
#include "support/gui.h"

#include <QDateTime>
#include <QLineEdit>
#include <QStringList>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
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

// The second desk has the book open on the very slot and is typing the caller's name when the first
// desk books that slot: its "Zapisz" is refused by the database, it is told so in Polish and its book
// then shows the first desk's booking there.
TEST(AppointmentDesks, TheSecondDeskIsToldInPolishAndShownTheBookAsItNowIs)
{
    KALVORA_SERVER_OR_SKIP(server);
    const QDateTime slot(day, QTime(10, 0));
    if (DeskProcess::role() == QLatin1String(secondDesk)) {
        QTemporaryDir home;
        server.makeProgramFolder(home.path(), DeskProcess::database());
        const auto previousClock = core::setClock([] { return QDateTime(day, QTime(9, 0)); });
        core::ScriptedMessages boxes;
        core::TBaza baza;
        core::Baza = &baza;
        baza.Login = QStringLiteral("ADMIN");
        baza.ID_login = 1;
        {
            TF_terminarz okno;
            ASSERT_TRUE(okno.zaladuj_dane());
            okno.show();
            QApplication::setActiveWindow(&okno);
            ASSERT_TRUE(QTest::qWaitForWindowActive(&okno));
            ASSERT_TRUE(okno.pokaz_termin(slot));
            auto ran = test::whenModal<TF_rezerwacja>([&](TF_rezerwacja &d) {
                test::typeText(d.findChild<QLineEdit *>(QStringLiteral("E_nazwisko")),
                               QStringLiteral("Spóźniona"));
                test::typeText(d.findChild<QLineEdit *>(QStringLiteral("E_telefon")), QStringLiteral("700"));
                DeskProcess::signalFromDesk(QStringLiteral("wpisane"));
                ASSERT_TRUE(DeskProcess::waitFromDesk(QStringLiteral("zajete")));
                QTest::keyClick(&d, Qt::Key_F9);
            });
            QTest::keyClick(okno.S_01, Qt::Key_Return);
            EXPECT_TRUE(*ran);
            ASSERT_EQ(boxes.shown.size(), 1u);
            EXPECT_EQ(boxes.shown[0].caption, QStringLiteral("Komunikat"));
            EXPECT_EQ(boxes.shown[0].text,
                      QStringLiteral("Ten termin został właśnie zajęty na innym stanowisku. "
                                     "Terminarz pokazuje teraz aktualny stan."));
            ASSERT_TRUE(okno.pokaz_termin(slot));
            EXPECT_TRUE(
                okno.S_01->currentIndex().data().toString().startsWith(QStringLiteral("PIERWSZE BIURKO")));
        }
        core::Baza = nullptr;
        core::setClock(previousClock);
        core::setProgramFolder({});
        return;
    }

    const QString path = server.createDatabase();
    auto c = server.connect(path);
    GodzinyPracy g;
    g.personelId = 1;
    g.przyjmuje = true;
    for (auto &d : g.dni)
        d = {QTime(8, 0), QTime(12, 0)};
    zapisz_godziny(*c, g);
    DeskProcess second(QString::fromLatin1(secondDesk), path);
    ASSERT_TRUE(second.waitFor(QStringLiteral("wpisane"))) << second.output().toStdString();
    Rezerwacja r;
    r.personelId = 1;
    r.poczatek = slot;
    r.koniec = slot.addSecs(15 * 60);
    r.nazwisko = QStringLiteral("PIERWSZE BIURKO");
    r.telefon = QStringLiteral("600");
    ASSERT_EQ(zarezerwuj(*c, r, 1), WynikZapisu::Zapisana);
    second.signal(QStringLiteral("zajete"));
    ASSERT_TRUE(second.finish()) << second.output().toStdString();
    EXPECT_EQ(
        testdb::scalar(*c, QStringLiteral("SELECT COUNT(*) FROM TERMINARZ WHERE ZWOLNIONY = 0")).toInt(), 1);
    EXPECT_EQ(testdb::scalar(*c, QStringLiteral("SELECT NAZWISKO FROM TERMINARZ")).toString(),
              QStringLiteral("PIERWSZE BIURKO"));
}

} // namespace
