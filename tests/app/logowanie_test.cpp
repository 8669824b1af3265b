// The login dialog driven by keys on a real database: F9, Enter in the password, F10, the "#" echo.
#include "app/hooks.h"
#include "app/logowanie.h"
#include "core/hasla.h"
#include "platform/widgets/smooth_button.h"
#include "support/schema_database.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>
#include <QTest>
#include <gtest/gtest.h>

using namespace kalvora;
using kalvora::app::TF_logowanie;

namespace
{

// Keys are sent to a real login dialog, and each test then checks the dialog's visibility and
// result together with the login kept in the shared baza object. SetUp adds one staff row, anna
// with ID 3, whose password is stored as a hash, and opens a dialog for it. Since baza outlives a
// single dialog, tests that log in or cancel more than once set or clear its Login between rounds.
class LoginDialogTest : public test::SchemaDatabaseTest
{
protected:
    std::unique_ptr<TF_logowanie> dialog;

    void SetUp() override
    {
        SchemaDatabaseTest::SetUp();
        // Hooks are global, so any left by an earlier test are cleared before the dialog exists.
        app::hooks() = {};
        sql(QStringLiteral(
                "INSERT INTO PERSONEL (ID_PERSONEL, ID_ZAKLAD_OPIEKI, NAZWA, NAZWISKO, IMIE, HASLO, STAN) "
                "VALUES (3, 1, 'anna', 'Nowak', 'Anna', '%1', 'OK')")
                .arg(core::hashStaffPassword(QStringLiteral("tajne"))));
        dialog = std::make_unique<TF_logowanie>();
        showActive(*dialog);
    }
    void TearDown() override
    {
        // The dialog goes before the base takes down the database it works on.
        dialog.reset();
        SchemaDatabaseTest::TearDown();
    }
    // Focus and key checks depend on an active window, so showing alone is not enough.
    static void showActive(QWidget &w)
    {
        w.show();
        QApplication::setActiveWindow(&w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    }
    // Keys are added to whatever the fields already hold, so a repeated call relies on the dialog
    // having emptied them.
    void type(const QString &login, const QString &password)
    {
        QTest::keyClicks(dialog->E_login, login);
        QTest::keyClicks(dialog->E_haslo, password);
    }
};

TEST_F(LoginDialogTest, StartsEmptyWithTheLoginFocusedAndHashEcho)
{
    EXPECT_TRUE(dialog->E_login->text().isEmpty());
    EXPECT_TRUE(dialog->E_haslo->text().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), dialog->E_login);
    EXPECT_EQ(dialog->B_zaloguj->caption(), QStringLiteral("Zaloguj"));
    EXPECT_EQ(dialog->B_zaloguj->badgeText(), QStringLiteral("F9"));
    EXPECT_EQ(dialog->B_anuluj->caption(), QStringLiteral("Anuluj"));
    EXPECT_EQ(dialog->B_anuluj->badgeText(), QStringLiteral("F10"));
    // Without the close button the dialog is left through its own buttons or keys.
    EXPECT_FALSE(dialog->windowFlags() & Qt::WindowCloseButtonHint);

    // Letters outside ASCII arrive as key events carrying only their text.
    for (QChar ch : QStringLiteral("zażółć")) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(dialog->E_haslo, &press);
    }
    // Six letters give six "#" signs, one for each character and not for each UTF-8 byte, while
    // text() keeps the real password.
    EXPECT_EQ(dialog->E_haslo->displayText(), QStringLiteral("######"));
    EXPECT_EQ(dialog->E_haslo->text(), QStringLiteral("zażółć"));
}

TEST_F(LoginDialogTest, WrongPasswordEmptiesBothFieldsAndStays)
{
    // A known login with a wrong password, two empty fields, and text with quotes that must be
    // compared as a plain value and match nobody.
    struct Case {
        QString login, password;
    } cases[] = {{QStringLiteral("anna"), QStringLiteral("zle")},
                 {QString(), QString()},
                 {QStringLiteral("' or '1'='1"), QStringLiteral("' or '1'='1")}};
    for (const Case &c : cases) {
        type(c.login, c.password);
        QTest::keyClick(dialog->E_haslo, Qt::Key_F9);
        EXPECT_TRUE(dialog->isVisible()) << c.login.toStdString();
        // Empty fields also prepare the next round, because type() does not clear them.
        EXPECT_TRUE(dialog->E_login->text().isEmpty());
        EXPECT_TRUE(dialog->E_haslo->text().isEmpty());
        EXPECT_EQ(QApplication::focusWidget(), dialog->E_login);
        EXPECT_TRUE(baza->Login.isEmpty());
    }
    EXPECT_TRUE(boxes.shown.empty()); // a refusal is silent
}

TEST_F(LoginDialogTest, RightPasswordWithF9OrEnterLogsInAndCloses)
{
    type(QStringLiteral("anna"), QStringLiteral("tajne"));
    // Sent to the login field here, while the refusal test sends it to the password field: F9
    // works from both.
    QTest::keyClick(dialog->E_login, Qt::Key_F9);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(baza->Login, QStringLiteral("anna"));
    EXPECT_EQ(baza->ID_login, 3);

    // Cleared so that the last check can pass only if Enter logged in again.
    baza->Login.clear();
    TF_logowanie again;
    showActive(again);
    QTest::keyClicks(again.E_login, QStringLiteral("anna"));
    QTest::keyClicks(again.E_haslo, QStringLiteral("tajne"));
    QTest::keyClick(again.E_haslo, Qt::Key_Return);
    EXPECT_FALSE(again.isVisible());
    EXPECT_EQ(again.result(), QDialog::Accepted);
    EXPECT_EQ(baza->Login, QStringLiteral("anna"));
}

TEST_F(LoginDialogTest, F10AndEscapeCancelAndForgetTheLogin)
{
    for (Qt::Key key : {Qt::Key_F10, Qt::Key_Escape}) {
        // A leftover login makes the final check meaningful: it must be erased by the cancel, not
        // merely have been empty from the start.
        baza->Login = QStringLiteral("ktos");
        showActive(*dialog);
        QTest::keyClick(dialog->E_login, key);
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->result(), QDialog::Rejected);
        EXPECT_TRUE(baza->Login.isEmpty());
    }
}

TEST_F(LoginDialogTest, UnreachableDatabaseShowsTheEngineMessageAndStays)
{
    // The open connection is closed first, so that logging in has to connect again and meets the
    // missing file.
    baza->IB_Baza.close();
    baza->IB_Baza.setDatabaseName(file(QStringLiteral("missing/NONE.FDB")));
    type(QStringLiteral("anna"), QStringLiteral("tajne"));
    QTest::keyClick(dialog->E_haslo, Qt::Key_F9);
    EXPECT_TRUE(dialog->isVisible());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(boxes.shown[0].text.contains(QLatin1String("NONE.FDB"))) << boxes.shown[0].text.toStdString();
    // The message may name the database file but must not repeat the typed password.
    EXPECT_FALSE(boxes.shown[0].text.contains(QLatin1String("tajne")));
    EXPECT_TRUE(baza->Login.isEmpty());
}

} // namespace
