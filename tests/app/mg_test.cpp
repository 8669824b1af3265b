// The main window: login gating of the first two buttons, the tools without login, "Koniec" with the
// backup asked for by setup.ini, and the general error handler.
#include "app/aplikacja.h"
#include "app/hooks.h"
#include "app/logowanie.h"
#include "app/mg.h"
#include "core/baza.h"
#include "core/hasla.h"
#include "core/ustawienia.h"
#include "platform/db/db_error.h"
#include "platform/text/ini.h"
#include "platform/text/win1250.h"
#include "platform/widgets/smooth_button.h"
#include "support/schema_database.h"
#include "support/windows.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace kalvora;

namespace
{

// Drives the main window with simulated clicks and keys on a test database to which the account
// anna is added. The fixture replaces the functions that open the other windows with ones that
// only note a name in `opened`, so a test can see what a button led to and in which order.
// clickExpectingLogin() presses a button, acts on the login dialog if one comes up and counts it
// in loginDialogs. The last test does without the buttons and hands throwing functions to the
// general error handler.
class MainWindowTest : public test::SchemaDatabaseTest
{
protected:
    test::KeptWindows kept;
    std::unique_ptr<app::TF_MG> window;
    std::vector<QString> opened;
    int loginDialogs = 0;

    void SetUp() override
    {
        // The base class goes first, because sql() below needs its database. The replacement
        // functions are set before the window is made, and they hold `this`, so they may run only
        // while the fixture lives.
        SchemaDatabaseTest::SetUp();
        app::hooks() = {};
        core::okna().listaPacjentow = [this](QWidget *) { opened.push_back(QStringLiteral("wizyty")); };
        core::okna().konfiguracja = [this](QWidget *) { opened.push_back(QStringLiteral("konfiguracja")); };
        core::okna().narzedzia = [this](QWidget *) { opened.push_back(QStringLiteral("narzedzia")); };
        // The table gets the hash of the password, while the tests type the plain "tajne" into the
        // dialog.
        sql(QStringLiteral(
                "INSERT INTO PERSONEL (ID_PERSONEL, ID_ZAKLAD_OPIEKI, NAZWA, NAZWISKO, IMIE, HASLO, STAN) "
                "VALUES (3, 1, 'anna', 'Nowak', 'Anna', '%1', 'OK')")
                .arg(core::hashStaffPassword(QStringLiteral("tajne"))));
        window = std::make_unique<app::TF_MG>();
        window->show();
        QApplication::setActiveWindow(window.get());
        // The tests send key presses, which need an active window. If this fails, GoogleTest skips
        // the test body but still calls TearDown().
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    void TearDown() override
    {
        // Destroyed before the hooks are cleared and the base class takes its things down, so the
        // window does not outlive what it was set up with.
        window.reset();
        app::hooks() = {};
        SchemaDatabaseTest::TearDown();
    }

    // Clicks the button; when the login dialog comes up, `answer` acts on it.
    void clickExpectingLogin(widgets::SmoothButton *button, std::function<void(app::TF_logowanie *)> answer)
    {
        // Set before the click, as mouseClick() does not return while a modal dialog runs; the
        // dialog's own event loop then fires the timer. `answer` is copied because without a
        // dialog the timer can fire after this method has returned.
        QTimer::singleShot(0, [this, answer] {
            // Null when no modal window is up or it is not the login dialog; then nothing is
            // counted and nothing is answered.
            auto *dialog = qobject_cast<app::TF_logowanie *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            ++loginDialogs;
            QApplication::setActiveWindow(dialog);
            if (!QTest::qWaitForWindowActive(dialog)) {
                ADD_FAILURE() << "the login dialog did not become active";
                // Ends the dialog's event loop; without it the mouseClick() below would not
                // return.
                dialog->reject();
                return;
            }
            answer(dialog);
            // Whatever the answer did, the modal loop must not outlive the test.
            if (dialog->isVisible()) {
                ADD_FAILURE() << "the login dialog stayed open";
                dialog->reject();
            }
        });
        QTest::mouseClick(button, Qt::LeftButton);
    }
};

TEST_F(MainWindowTest, ShowsItsFourOperations)
{
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Kalvora"));
    EXPECT_EQ(window->AdvSmoothButton6->caption(), QStringLiteral("Przejdź do wizyty"));
    EXPECT_EQ(window->AdvSmoothButton1->caption(), QStringLiteral("Konfiguracja"));
    EXPECT_EQ(window->AdvSmoothButton2->caption(), QStringLiteral("Narzędzia"));
    EXPECT_EQ(window->AdvSmoothButton3->caption(), QStringLiteral("Koniec"));
    // Equal limits mean that the user cannot resize the window.
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
}

TEST_F(MainWindowTest, VisitsAndConfigurationNeedALogin)
{
    for (auto *button : {window->AdvSmoothButton6, window->AdvSmoothButton1}) {
        // F10 cancels the dialog, while F9 in the later steps confirms it. Each of the two buttons
        // brings up one dialog, hence the count of 2 after the loop.
        clickExpectingLogin(button, [](app::TF_logowanie *d) { QTest::keyClick(d->E_login, Qt::Key_F10); });
        EXPECT_TRUE(opened.empty());
    }
    EXPECT_EQ(loginDialogs, 2);

    // After a cancelled dialog the button asks again; a login opens nothing by itself.
    clickExpectingLogin(window->AdvSmoothButton6, [](app::TF_logowanie *d) {
        QTest::keyClicks(d->E_login, QStringLiteral("anna"));
        QTest::keyClicks(d->E_haslo, QStringLiteral("tajne"));
        QTest::keyClick(d->E_haslo, Qt::Key_F9);
    });
    EXPECT_EQ(loginDialogs, 3);
    EXPECT_EQ(baza->Login, QStringLiteral("anna"));
    EXPECT_TRUE(opened.empty());

    // No dialog is expected now that anna is logged in. One that came up would raise the count to
    // 4 and, as the empty answer leaves it open, be reported by the helper too.
    clickExpectingLogin(window->AdvSmoothButton6, [](app::TF_logowanie *) {});
    clickExpectingLogin(window->AdvSmoothButton1, [](app::TF_logowanie *) {});
    EXPECT_EQ(loginDialogs, 3);
    EXPECT_EQ(opened, (std::vector<QString>{QStringLiteral("wizyty"), QStringLiteral("konfiguracja")}));
}

TEST_F(MainWindowTest, NamesWhoIsLoggedIn)
{
    EXPECT_EQ(window->L_zalogowany->text(), QStringLiteral("Nikt nie jest zalogowany"));
    clickExpectingLogin(window->AdvSmoothButton6, [](app::TF_logowanie *d) {
        QTest::keyClicks(d->E_login, QStringLiteral("anna"));
        QTest::keyClicks(d->E_haslo, QStringLiteral("tajne"));
        QTest::keyClick(d->E_haslo, Qt::Key_F9);
    });
    // Put together from the row added in SetUp(): surname, first name and, in brackets, the login.
    EXPECT_EQ(window->L_zalogowany->text(), QStringLiteral("Zalogowany: Nowak Anna (anna)"));
    EXPECT_TRUE(window->L_zalogowany->isVisible());
}

TEST_F(MainWindowTest, ToolsOpenWithoutALogin)
{
    clickExpectingLogin(window->AdvSmoothButton2, [](app::TF_logowanie *) {});
    EXPECT_EQ(loginDialogs, 0);
    EXPECT_EQ(opened, (std::vector<QString>{QStringLiteral("narzedzia")}));
}

TEST_F(MainWindowTest, KoniecClosesWithTheBackupWhenSetupAsks)
{
    std::vector<int> backups;
    core::okna().kopiaBazy = [&](int co) {
        backups.push_back(co);
        return false; // a failed backup does not keep the program open
    };
    QTest::mouseClick(window->AdvSmoothButton3, Qt::LeftButton);
    EXPECT_FALSE(window->isVisible());
    // Until setup.ini asks for it, closing makes no backup.
    EXPECT_TRUE(backups.empty());

    ASSERT_TRUE(text::writeIniBool(core::sciezka_setup_ini(), "ARCHIWUM", "Automatyczna", true));
    // Closing only hid the window, so the same object can be shown again. It follows the setting
    // written just above, which is therefore read no earlier than this second showing.
    window->show();
    QTest::mouseClick(window->AdvSmoothButton3, Qt::LeftButton);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(backups, std::vector<int>{2}) << "the backup made as the program closes";
}

TEST_F(MainWindowTest, GeneralErrorHandlerShowsTheMessage)
{
    // `delivery` takes the place of handling an event. The lambdas that only throw spell out bool,
    // as they would otherwise return void and not fit std::function<bool()>. The cases are a
    // database error, a standard exception and a thrown int, which carries no message and so gets
    // the general text.
    struct Case {
        std::function<bool()> delivery;
        QString shown;
    } cases[] = {
        {[]() -> bool { throw db::DbError(QStringLiteral("I/O error during \"open\" operation")); },
         QStringLiteral("I/O error during \"open\" operation")},
        {[]() -> bool { throw std::runtime_error("out of paper"); }, QStringLiteral("out of paper")},
        {[]() -> bool { throw 42; }, QStringLiteral("Nieznany błąd")},
    };
    for (const Case &c : cases) {
        EXPECT_FALSE(app::dostarcz_bezpiecznie(c.delivery));
        // Fatal, because back() on an empty list is undefined.
        ASSERT_FALSE(boxes.shown.empty());
        EXPECT_EQ(boxes.shown.back().text, c.shown);
        EXPECT_EQ(boxes.shown.back().caption, QStringLiteral("Kalvora"));
        EXPECT_EQ(boxes.shown.back().icon, QMessageBox::Critical);
        // The log is in Windows-1250, so it is decoded before the search; otherwise the Polish
        // letters of "Nieznany błąd" would not match.
        const QString log = text::fromWin1250(bytesOf(QStringLiteral("error.txt")));
        EXPECT_TRUE(log.contains(QStringLiteral("[KalvoraApplication] ") + c.shown)) << log.toStdString();
    }
    // Without an exception the result of the delivery is passed on.
    EXPECT_TRUE(app::dostarcz_bezpiecznie([] { return true; }));
}

} // namespace
