// The insurance check in the visit window on a real database and the local HTTPS service: the row it
// stores, the label and the card, the waiting dialog, one check at a time, cancelling, closing the
// window during a check, and every failure. The database layer stops the test if the worker touches it.
#include "database/support/loopback_port.h"
#include "ewus_answers.h"
#include "insurance/weryfikacja_wizyty.h"
#include "platform/text/ini.h"
#include "support/fixtures.h"
#include "support/gui.h"
#include "support/https_service.h"
#include "support/windows.h"
#include "visits_fixture.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QSemaphore>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <atomic>

namespace kalvora::test
{
namespace
{

using namespace ewus_answers;
using insurance::TWeryfikacjaWizyty;
using visits::TF_badanie;

// The fixture runs the check's worker thread against a local service and steers it through its
// pauses. The hook set in SetUp counts a pause and, while hold is set, signals paused and then
// blocks on gate, so a test can stop the worker at a known point with waitInPause() and let it go
// on with gate.release(). startService() has to come before the check is started, because it
// writes the address and the time limits into setup.ini.
class WeryfikacjaWizytyTest : public VisitWindowTest
{
protected:
    void SetUp() override
    {
        VisitWindowTest::SetUp();
        core::okna().weryfikacjaWizyty = &TWeryfikacjaWizyty::uruchom;
        // No real seconds: a pause returns at once unless a test holds the worker in it.
        previousPause = insurance::ustaw_pauze_weryfikacji([this](int ms) {
            EXPECT_EQ(ms, 1000);
            ++pauses;
            if (hold) {
                // The permit goes to paused before the worker blocks on gate. The other way round,
                // waitInPause() would never learn that the worker had stopped.
                paused.release();
                gate.acquire();
            }
        });
        // There is no WHERE clause, so the login data is the same in whatever row is read. The
        // first test looks for lekarz in the body of the login request.
        sql(QStringLiteral("UPDATE EWUS_DANE SET UZYTKOWNIK = 'lekarz', ZAKLAD_OPIEKI = '123456789'"));
    }

    void TearDown() override
    {
        // A test that ends at a failed assertion can leave the worker blocked on gate. A hundred
        // permits are far more than the three pauses of a full check, so a worker still held here
        // can run to its end.
        gate.release(100);
        insurance::ustaw_pauze_weryfikacji(previousPause);
        VisitWindowTest::TearDown();
    }

    // Starts the service with these answers and points setup.ini's [EWUS] at it.
    bool startService(const QList<QPair<int, QByteArray>> &answers)
    {
        QList<HttpsTestService::Answer> files;
        // Each answer gets a file of its own, answer-0.xml, answer-1.xml and so on, in the order
        // in which the service is to give them.
        for (int i = 0; i < answers.size(); ++i)
            files.append({answers[i].first,
                          service.answerFile(QStringLiteral("answer-%1.xml").arg(i), answers[i].second)});
        return startServiceWith(files);
    }
    // When the service does not start, url is empty and the result is false, so the caller's
    // ASSERT_TRUE ends the test before a window is opened.
    bool startServiceWith(const QList<HttpsTestService::Answer> &files)
    {
        const QString url = service.start(files);
        EXPECT_FALSE(url.isEmpty()) << service.error().toStdString();
        const QString ini = file(QStringLiteral("setup.ini"));
        text::writeIniString(ini, "EWUS", "Serwer", url);
        text::writeIniString(ini, "EWUS", "Certyfikaty_CA", service.caFile());
        text::writeIniInt(ini, "EWUS", "Czas_polaczenia", 5);
        // The limit for an answer lies well below the 30 seconds of finished(), so a service that
        // falls silent once ends as a failed check and not as a wait that ran out in the test.
        text::writeIniInt(ini, "EWUS", "Czas_odpowiedzi", 10);
        return !url.isEmpty();
    }

    // Gives null as long as no check was started in this window. The object stays after its check
    // has ended, so finding one does not mean that a check is running; trwa() tells that.
    static TWeryfikacjaWizyty *check(const TF_badanie &okno) { return TWeryfikacjaWizyty::okna(okno); }

    // Waits until the window's check has ended and its outcome is handled.
    static bool finished(const TF_badanie &okno)
    {
        // qWaitFor runs the event loop while it polls, which the worker needs to begin and to hand
        // its outcome to the window. The result is false after 30 seconds, and also when the
        // window has no check at all.
        return QTest::qWaitFor(
            [&] {
                const TWeryfikacjaWizyty *w = check(okno);
                return w && !w->trwa();
            },
            30000);
    }

    // True once the worker waits in a pause (the window's events go on meanwhile: they start it).
    bool waitInPause()
    {
        // tryAcquire returns at once, so the event loop goes on between the polls; a blocking
        // acquire would keep the worker from starting. Each success uses up one permit, that is,
        // one held pause.
        return QTest::qWaitFor([this] { return paused.tryAcquire(); }, 20000);
    }

    // Counts the rows of all visits and patients, so a row stored under a wrong visit is counted
    // too.
    int rows() { return scalar(QStringLiteral("SELECT COUNT(*) FROM WIZYTA_EWUS")).toInt(); }

    static void click(QAbstractButton *b) { QTest::mouseClick(b, Qt::LeftButton); }

    HttpsTestService service;
    // The test's thread writes this while the worker reads it, hence the atomic. Turning it off
    // does not wake a worker that is already blocked; that takes a permit in gate.
    std::atomic<bool> hold{false};
    std::atomic<int> pauses{0};
    // Holds one permit for each pause the worker has entered while hold was set.
    QSemaphore paused;
    // The worker takes one permit from here for each held pause. Spare permits stay and would let
    // later held pauses pass at once.
    QSemaphore gate;

private:
    KeptWindows kept;
    insurance::PauzaWeryfikacji previousPause;
};

TEST_F(WeryfikacjaWizytyTest, AutomaticCheckAfterNewVisitStoresOneRowAndTheCardShowsIt)
{
    ASSERT_TRUE(startService({{200, LoginAnswer}, {200, checkAnswer("1", patient("1"))}, {200, "<ok/>"}}));
    // With AUTOMAT set, a new visit starts the check by itself, so this test never clicks the
    // button for it.
    sql(QStringLiteral("UPDATE EWUS_DANE SET AUTOMAT = 1"));
    addVisit(kowalski, QStringLiteral("OK"), now().addDays(-7));
    auto okno = openWindow(kowalski);

    named<QAction>(*okno, "A_nowa_wizyta")->trigger();
    ASSERT_GT(okno->otwarta_wizyta(), 0);
    TWeryfikacjaWizyty *w = check(*okno);
    ASSERT_NE(w, nullptr) << "the check starts at once after a new visit";
    ASSERT_TRUE(w->JvThreadAnimateDialog1);
    EXPECT_TRUE(w->JvThreadAnimateDialog1->isVisible());
    EXPECT_FALSE(w->JvThreadAnimateDialog1->isModal());
    EXPECT_EQ(w->JvThreadAnimateDialog1->windowTitle(), QStringLiteral("Ewuś - weryfikacja"));
    EXPECT_EQ(w->tekst->text(), QStringLiteral("Próba nawiązania połączenia"));
    EXPECT_EQ(w->anuluj->text(), QStringLiteral("Anuluj"));
    QStringList texts;
    // Connecting after the start loses no text: the worker begins only once events run, and the
    // first to run them is finished() below.
    QObject::connect(w, &TWeryfikacjaWizyty::nowy_tekst, [&](const QString &t) { texts << t; });

    ASSERT_TRUE(finished(*okno));
    EXPECT_EQ(texts, QStringList({"Logowanie...", "Zalogowany: weryfikacja nr PESEL...", "OK - wylogowanie",
                                  "Ubezpieczony"}));
    // A full check pauses three times. The tests that hold the worker release three permits for
    // the same reason.
    EXPECT_EQ(pauses, 3);
    // The dialog may be destroyed or just hidden by now, so the pointer is tested before it is
    // used; both count as closed.
    EXPECT_FALSE(w->JvThreadAnimateDialog1 && w->JvThreadAnimateDialog1->isVisible()) << "the dialog closes";
    EXPECT_EQ(named<QLabel>(*okno, "l_ewus")->text(), QStringLiteral("EWUŚ - Ubezpieczony"));
    EXPECT_EQ(rows(), 1);
    // One string compares the whole row at once. In SQL a NULL in any part makes the whole string
    // NULL, so a field left unset fails the comparison. The last part is the difference of the two
    // dates: 0 means that they are equal, without the test having to know today's date.
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT WIZYTA_ID || '/' || PACJENT_ID || '/' || INFO || '/' || DATA_EWUS || "
                              "'/' || ID_OPERACJI || '/' || (DATA_WERYFIKACJI - DATA_WAZNOSCI) "
                              "FROM WIZYTA_EWUS"))
            .toString(),
        QStringLiteral("%1/%2/Ubezpieczony/2024-05-06T07:08:09/OP-17/0")
            .arg(okno->otwarta_wizyta())
            .arg(kowalski));
    EXPECT_TRUE(scalar(QStringLiteral("SELECT PODPIS FROM WIZYTA_EWUS"))
                    .toString()
                    .startsWith(QStringLiteral("<ns2:status_cwu_odp")));
    const QString card = cardText(*okno);
    EXPECT_TRUE(card.contains(QStringLiteral("Weryfikacja ubezpiecznia:"))) << card.toStdString();
    EXPECT_TRUE(card.contains(QStringLiteral("OP-17"))) << card.toStdString();

    // The order is fixed: login, check, logout, which is also the order of the three answers given
    // above.
    const QList<RecordedRequest> sent = service.requests();
    ASSERT_EQ(sent.size(), 3);
    EXPECT_TRUE(sent[0].body.contains("<stringValue>lekarz</stringValue>"));
    EXPECT_TRUE(sent[1].body.contains(("<ewus:numer_pesel>" + pesel + "</ewus:numer_pesel>").toUtf8()));
    EXPECT_TRUE(sent[1].body.contains("https://ewus.nfz.gov.pl/ws/broker/ewus/status_cwu/v2"))
        << "the local service is asked what the real one would be";
    EXPECT_TRUE(sent[2].body.contains("logout"));

    // Insured now: the button answers and starts nothing, also in a window opened afresh.
    okno.reset();
    // The first window was destroyed, so the label can only come from the stored row. The button
    // must then find that row as well and show a box instead of making a check object.
    auto again = openWindow(kowalski);
    EXPECT_EQ(named<QLabel>(*again, "l_ewus")->text(), QStringLiteral("EWUŚ - Ubezpieczony"));
    click(named<QToolButton>(*again, "SpeedButton1"));
    EXPECT_EQ(check(*again), nullptr);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("Weryfikacja dla tej wizyty już była przeprowadzona."));
    EXPECT_EQ(service.requests().size(), 3);
}

TEST_F(WeryfikacjaWizytyTest, RefusedLoginGivesNoConnectionAndNoRow)
{
    // One answer is enough here: a refused login opens no session, so there is nothing to check
    // and nothing to log out of.
    ASSERT_TRUE(startService({{500, FaultAnswer}}));
    addVisit(kowalski, QStringLiteral("NOWY"), now());
    auto okno = openWindow(kowalski);
    QStringList texts;
    click(named<QToolButton>(*okno, "SpeedButton1"));
    QObject::connect(check(*okno), &TWeryfikacjaWizyty::nowy_tekst, [&](const QString &t) { texts << t; });
    ASSERT_TRUE(finished(*okno));
    ASSERT_EQ(texts.size(), 3);
    EXPECT_EQ(texts.mid(0, 2), QStringList({"Logowanie...", "Brak połączenia"}));
    EXPECT_TRUE(texts[2].startsWith(QStringLiteral("Usługa eWUŚ zgłosiła błąd: "))) << texts[2].toStdString();
    EXPECT_EQ(named<QLabel>(*okno, "l_ewus")->text(), QStringLiteral("Brak połączenia"));
    EXPECT_EQ(rows(), 0);
    ASSERT_EQ(boxes.shown.size(), 1u) << "the user is told why";
    EXPECT_EQ(boxes.shown[0].icon, QMessageBox::Warning);
    // The box joins a fixed sentence, a line end and the third text of the dialog, so the user
    // reads the same reason in both places.
    EXPECT_EQ(boxes.shown[0].text,
              QStringLiteral("Weryfikacja w systemie EWUŚ nie powiodła się.\n") + texts[2]);
    EXPECT_TRUE(
        QString::fromLocal8Bit(bytesOf(QStringLiteral("error.txt"))).contains(QStringLiteral("[JvThread1]")))
        << "the service's reason stays in the log";
    EXPECT_EQ(pauses, 1) << "the reason stays in the dialog for a while";
}

TEST_F(WeryfikacjaWizytyTest, AFailedConnectionIsToldInPolishWithItsReason)
{
    // Nothing listens on a port that was just found free, so the connection is refused at once
    // without leaving the machine.
    const QString nobody = QStringLiteral("https://127.0.0.1:%1").arg(testdb::freeLoopbackPort());
    struct Case {
        const char *name;
        QList<HttpsTestService::Answer> answers; // empty: no service, the port above
        // Decides whether setup.ini names the CA file of the local service.
        bool trusted;
        int answerSeconds;
        bool newVisit; // else the button
        QString reason;
    };
    // A reason is only a fragment of the message. The last one leaves out its first letter, so it
    // matches both Certyfikat and certyfikat. The second case gets a service that gives no answer
    // in time and a limit of one second.
    const Case cases[] = {
        {"no network", {}, false, 10, false, QStringLiteral("Brak połączenia z serwerem eWUŚ")},
        {"a time-out",
         {{0, QString()}},
         true,
         1,
         true,
         QStringLiteral("nie odpowiedział w wyznaczonym czasie")},
        {"a certificate nobody vouches for",
         {{200, QString()}},
         false,
         10,
         false,
         QStringLiteral("ertyfikat")},
    };
    sql(QStringLiteral("UPDATE EWUS_DANE SET AUTOMAT = 1"));
    const QString ini = file(QStringLiteral("setup.ini"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the window, so it is destroyed after it: the service outlives the check
        // that talks to it.
        HttpsTestService local;
        QString url = nobody;
        if (!c.answers.isEmpty()) {
            url = local.start(c.answers);
            ASSERT_FALSE(url.isEmpty()) << local.error().toStdString();
        }
        // The three settings are written anew in each round, so no case inherits the address, the
        // CA file or the time limit of the one before.
        text::writeIniString(ini, "EWUS", "Serwer", url);
        text::writeIniString(ini, "EWUS", "Certyfikaty_CA", c.trusted ? local.caFile() : QString());
        text::writeIniInt(ini, "EWUS", "Czas_odpowiedzi", c.answerSeconds);
        // The boxes and the pauses add up over the rounds, while the checks below expect exactly
        // one of each per case.
        boxes.shown.clear();
        pauses = 0;

        auto okno = openWindow(kowalski);
        if (c.newVisit)
            named<QAction>(*okno, "A_nowa_wizyta")->trigger();
        else
            click(named<QToolButton>(*okno, "SpeedButton1"));
        TWeryfikacjaWizyty *w = check(*okno);
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->JvThreadAnimateDialog1);
        EXPECT_TRUE(w->JvThreadAnimateDialog1->isVisible()) << "the waiting dialog is on screen";
        EXPECT_EQ(w->JvThreadAnimateDialog1->windowTitle(), QStringLiteral("Ewuś - weryfikacja"));
        QStringList texts;
        QObject::connect(w, &TWeryfikacjaWizyty::nowy_tekst, [&](const QString &t) { texts << t; });
        ASSERT_TRUE(finished(*okno));
        // last() needs a list that is not empty, so an assertion has to stop the test here first.
        ASSERT_FALSE(texts.isEmpty());
        EXPECT_TRUE(texts.last().contains(c.reason)) << texts.last().toStdString();
        EXPECT_EQ(pauses, 1);
        EXPECT_EQ(named<QLabel>(*okno, "l_ewus")->text(), QStringLiteral("Brak połączenia"));
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].icon, QMessageBox::Warning);
        EXPECT_TRUE(boxes.shown[0].text.contains(c.reason)) << boxes.shown[0].text.toStdString();
        EXPECT_FALSE(boxes.shown[0].text.contains(QStringLiteral("curl")));
        EXPECT_EQ(rows(), 0);
    }
}

TEST_F(WeryfikacjaWizytyTest, FailingCheckShowsTheErrorAndStoresNothing)
{
    ASSERT_TRUE(startService({{200, LoginAnswer}, {404, "gone"}, {200, "<ok/>"}}));
    sql(QStringLiteral("UPDATE EWUS_DANE SET AUTOMAT = 1"));
    auto okno = openWindow(kowalski);
    named<QAction>(*okno, "A_nowa_wizyta")->trigger();
    // The check has been started, but no events have run since, so this is still the label from
    // before its outcome. Unlike a failed connection, an error during the check must leave it as
    // it is.
    const QString before = named<QLabel>(*okno, "l_ewus")->text();
    ASSERT_TRUE(finished(*okno));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].icon, QMessageBox::Critical);
    EXPECT_TRUE(boxes.shown[0].text.contains(QStringLiteral("404"))) << boxes.shown[0].text.toStdString();
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(named<QLabel>(*okno, "l_ewus")->text(), before);
    // The check request got 404, yet a third request has to follow, since the login before it had
    // opened a session.
    ASSERT_EQ(service.requests().size(), 3);
    EXPECT_TRUE(service.requests()[2].body.contains("logout")) << "the session is not left open";
}

TEST_F(WeryfikacjaWizytyTest, OneCheckAtATimeAndTheWindowStaysUsable)
{
    // Two full checks of three answers each: the first finds the patient not insured, the second
    // insured. The starts ignored in between must use up none of them.
    ASSERT_TRUE(startService({{200, LoginAnswer},
                              {200, checkAnswer("1", patient("0"))},
                              {200, "<ok/>"},
                              {200, LoginAnswer},
                              {200, checkAnswer("1", patient("1"))},
                              {200, "<ok/>"}}));
    // The older visit gives F5 somewhere to go, and F7 then comes back to the open one.
    addVisit(kowalski, QStringLiteral("OK"), now().addDays(-7));
    const int open = addVisit(kowalski, QStringLiteral("NOWY"), now());
    auto okno = openWindow(kowalski);
    hold = true;
    click(named<QToolButton>(*okno, "SpeedButton1"));
    ASSERT_TRUE(waitInPause());
    TWeryfikacjaWizyty *w = check(*okno);
    click(named<QToolButton>(*okno, "SpeedButton1"));
    okno->uruchom_weryfikacje();
    EXPECT_EQ(okno->findChildren<TWeryfikacjaWizyty *>().size(), 1);
    EXPECT_EQ(okno->findChildren<QDialog *>(QStringLiteral("JvThreadAnimateDialog1")).size(), 1);

    // The window answers its keys while the worker waits.
    QApplication::setActiveWindow(okno.get());
    QTest::keyClick(okno.get(), Qt::Key_F5);
    EXPECT_NE(okno->biezaca_wizyta(), open);
    QTest::keyClick(okno.get(), Qt::Key_F7);
    EXPECT_EQ(okno->biezaca_wizyta(), open);

    // With hold off first, the worker takes one permit for the pause it is in and passes the later
    // ones without stopping.
    hold = false;
    gate.release(3);
    ASSERT_TRUE(finished(*okno));
    EXPECT_EQ(w, check(*okno));
    EXPECT_EQ(rows(), 1) << "the second start was ignored";
    EXPECT_EQ(named<QLabel>(*okno, "l_ewus")->text(), QStringLiteral("EWUŚ - NIE UBEZPIECZONY"));

    // Not insured: the button checks again, and the card shows the newer row.
    click(named<QToolButton>(*okno, "SpeedButton1"));
    // This relies on the click having started the new check already. Otherwise the ended one,
    // which check() still finds, would satisfy finished() at once.
    ASSERT_TRUE(finished(*okno));
    EXPECT_EQ(rows(), 2);
    EXPECT_EQ(named<QLabel>(*okno, "l_ewus")->text(), QStringLiteral("EWUŚ - Ubezpieczony"));
    EXPECT_EQ(service.requests().size(), 6);
}

TEST_F(WeryfikacjaWizytyTest, CancelStopsOnlyAWorkerThatHasNotBegun)
{
    ASSERT_TRUE(startService({{200, LoginAnswer}, {200, checkAnswer("0", "")}, {200, "<ok/>"}}));
    addVisit(kowalski, QStringLiteral("NOWY"), now());
    auto okno = openWindow(kowalski);

    click(named<QToolButton>(*okno, "SpeedButton1"));
    // No events have run between the two clicks, so the worker has not begun and the cancel takes
    // effect: no request, no row. The three answers stay for the second check below.
    click(check(*okno)->anuluj);
    ASSERT_TRUE(finished(*okno));
    EXPECT_TRUE(service.requests().isEmpty());
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(named<QLabel>(*okno, "l_ewus")->text(), QStringLiteral("Ewuś"));

    hold = true;
    click(named<QToolButton>(*okno, "SpeedButton1"));
    ASSERT_TRUE(waitInPause());
    // The worker is now inside a pause, past the point where a cancel counts, so the same click
    // must change nothing and the row is still stored.
    click(check(*okno)->anuluj);
    hold = false;
    gate.release(3);
    ASSERT_TRUE(finished(*okno));
    EXPECT_EQ(rows(), 1) << "a check under way runs to its end";
    EXPECT_EQ(named<QLabel>(*okno, "l_ewus")->text(), QStringLiteral("EWUŚ - Brak w ewidencji systemu EWUŚ"));
}

TEST_F(WeryfikacjaWizytyTest, ClosingTheWindowWaitsForTheCheckAndItsRow)
{
    ASSERT_TRUE(startService({{200, LoginAnswer}, {200, checkAnswer("1", patient("1"))}, {200, "<ok/>"}}));
    const int open = addVisit(kowalski, QStringLiteral("NOWY"), now());
    auto okno = openWindow(kowalski);
    hold = true;
    click(named<QToolButton>(*okno, "SpeedButton1"));
    ASSERT_TRUE(waitInPause());
    hold = false;
    // The key press below does not return until the check has ended, so the test cannot release
    // the worker after it. The timer does so from the events that the closing window runs while it
    // waits.
    QTimer::singleShot(50, [this] { gate.release(3); });
    QApplication::setActiveWindow(okno.get());
    QTest::keyClick(okno.get(), Qt::Key_F9);
    EXPECT_FALSE(okno->isVisible());
    ASSERT_FALSE(check(*okno)->trwa()) << "the window is closed only after the check has ended";
    okno.reset();
    EXPECT_EQ(scalar(QStringLiteral("SELECT WIZYTA_ID FROM WIZYTA_EWUS")).toInt(), open)
        << "the row is committed when the window goes";
}

TEST_F(WeryfikacjaWizytyTest, LongFaultAnswerWithoutOpenVisitIsStoredCut)
{
    QByteArray fault = "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                       "<soapenv:Body><soapenv:Fault><faultstring>Sesja wygas&#322;a</faultstring><detail>";
    // The filler is 25 bytes long, so the loop stops between 5000 and 5024 bytes, and the end tags
    // then take the answer past 5000.
    while (fault.size() < 5000)
        fault += "<ns2:x>abcdefghij</ns2:x>";
    fault += "</detail></soapenv:Fault></soapenv:Body></soapenv:Envelope>";
    ASSERT_GT(fault.size(), 5000);
    // The login succeeds and the fault answers the check itself. That counts as an outcome with a
    // label and a row of its own and shows no box, unlike a fault at login.
    ASSERT_TRUE(startService({{200, LoginAnswer}, {500, fault}, {200, "<ok/>"}}));
    addVisit(kowalski, QStringLiteral("OK"), now().addDays(-3));
    auto okno = openWindow(kowalski);
    click(named<QToolButton>(*okno, "SpeedButton1"));
    ASSERT_TRUE(finished(*okno));
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(named<QLabel>(*okno, "l_ewus")->text(), QStringLiteral("EWUŚ - Brak numeru PESEL"));
    // PODPIS keeps 3000 characters of the more than 5000 sent. The check below on its start shows
    // that the end is what was cut off.
    EXPECT_EQ(scalar(QStringLiteral("SELECT WIZYTA_ID || '/' || CHAR_LENGTH(PODPIS) || '/' || INFO FROM "
                                    "WIZYTA_EWUS"))
                  .toString(),
              QStringLiteral("0/3000/Brak numeru PESEL"))
        << "a check without an open visit is stored under visit 0";
    EXPECT_TRUE(scalar(QStringLiteral("SELECT PODPIS FROM WIZYTA_EWUS"))
                    .toString()
                    .startsWith(QStringLiteral("<soapenv:Envelope")));
}

// An answer whose operation stamp is longer than its column is still stored, cut to the column.
TEST_F(WeryfikacjaWizytyTest, OverlongOperationStampIsStoredCut)
{
    QByteArray answer = checkAnswer("1", patient("1"));
    // If checkAnswer() no longer held these exact texts, the replacements would do nothing and the
    // lengths below would not match. The operation becomes 150 characters long and the stamp 19 +
    // 120 = 139; both are stored as 100.
    answer.replace("id_operacji=\"OP-17\"", "id_operacji=\"" + QByteArray(150, '7') + "\"");
    answer.replace("2024-05-06T07:08:09", "2024-05-06T07:08:09" + QByteArray(120, 'Z'));
    ASSERT_TRUE(startService({{200, LoginAnswer}, {200, answer}, {200, "<ok/>"}}));
    addVisit(kowalski, QStringLiteral("NOWY"), now());
    auto okno = openWindow(kowalski);
    click(named<QToolButton>(*okno, "SpeedButton1"));
    ASSERT_TRUE(finished(*okno));
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT ID_OPERACJI FROM WIZYTA_EWUS")).toString(), QString(100, u'7'));
    EXPECT_EQ(scalar(QStringLiteral("SELECT CHAR_LENGTH(DATA_EWUS) FROM WIZYTA_EWUS")).toInt(), 100);
}

// The service's own answers: the row keeps the operation as the service wrote it.
TEST_F(WeryfikacjaWizytyTest, RecordedAnswersOfTheServiceAreStored)
{
    KALVORA_SHARED_FIXTURE_OR_SKIP(login, "ewus/Response_Factory__login.xml");
    KALVORA_SHARED_FIXTURE_OR_SKIP(insured, "ewus/Response_Factory__check_cwu_insured_patient.xml");
    KALVORA_SHARED_FIXTURE_OR_SKIP(logout, "ewus/Response_Factory__logout.xml");
    // The recorded files are served by their paths, without a copy through answerFile(), in the
    // order the check asks for them.
    ASSERT_TRUE(startServiceWith({{200, login}, {200, insured}, {200, logout}}));
    addVisit(kowalski, QStringLiteral("NOWY"), now());
    auto okno = openWindow(kowalski);
    click(named<QToolButton>(*okno, "SpeedButton1"));
    ASSERT_TRUE(finished(*okno));
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(named<QLabel>(*okno, "l_ewus")->text(), QStringLiteral("EWUŚ - Ubezpieczony"));
    // The stamp comes back with its milliseconds and its +01:00, so it is kept as text and not
    // converted to a local time.
    EXPECT_EQ(scalar(QStringLiteral("SELECT INFO || '/' || DATA_EWUS || '/' || ID_OPERACJI FROM WIZYTA_EWUS"))
                  .toString(),
              QStringLiteral("Ubezpieczony/2020-11-22T10:31:06.756+01:00/L1712M01200000001"));
}

} // namespace
} // namespace kalvora::test
