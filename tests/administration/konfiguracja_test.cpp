// The configuration window on a real database, driven by keys and clicks: the practice's data saved, the
// logged-in user's password changed or kept, the eWUŚ account saved and tried against a local service,
// the two switches read back by the settings routines, the name block's six lines, and the XML export.
#include "administration/eksport_xml.h"
#include "administration/konfiguracja.h"
#include "core/hasla.h"
#include "core/ustawienia.h"
#include "core/zapytania.h"
#include "platform/text/ini.h"
#include "platform/widgets/bound_edits.h"
#include "platform/widgets/lookup_combo.h"
#include "platform/widgets/smooth_button.h"
#include "support/gui.h"
#include "support/https_service.h"
#include "support/schema_database.h"
#include "support/windows.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <gtest/gtest.h>

using namespace kalvora;
using test::named;

namespace
{

// Works the configuration window as a user would, then checks what it left behind in the tables,
// setup.ini, the message boxes, the log and the exported files. The window takes the person it
// edits from baza->ID_login when it opens, so the login is set first and a change of login needs a
// new window. A test turns to a tab with page, types with retype and clicks a button. Saving the
// practice's or the user's data closes the window, so a test that goes on from there calls open
// again.
class KonfiguracjaTest : public test::SchemaDatabaseTest
{
protected:
    std::unique_ptr<administration::TF_konfiguracja> okno;

    void SetUp() override
    {
        // The base class has to run first, because baza is used on the next line.
        SchemaDatabaseTest::SetUp();
        baza->ID_login = 1;
        open();
    }
    void TearDown() override
    {
        // The window works on the database, so it is destroyed before the base class takes that
        // down.
        okno.reset();
        SchemaDatabaseTest::TearDown();
    }
    // The new window is built before the assignment destroys the one it replaces, so for a moment
    // both exist.
    void open() { okno = test::otworz<administration::TF_konfiguracja>(); }
    // Tabs count from 0: the practice, the user, the eWUŚ account, the prescriptions and the
    // export.
    void page(int index) { named<QTabWidget>(*okno, "Zakladki")->setCurrentIndex(index); }
    // Replaces a field's text through real key presses. Setting the text from code would not send
    // textEdited, the signal Qt keeps for the user's own edits.
    static void retype(QWidget *edit, const QString &text)
    {
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Delete);
        test::typeText(edit, text);
    }
    // Gives an empty string when no box has been shown, so a comparison with an expected text
    // fails instead of reading from an empty list.
    QString lastBox() const { return boxes.shown.empty() ? QString() : boxes.shown.back().text; }
};

TEST_F(KonfiguracjaTest, ThePracticesTownIsSavedAndTheWindowCloses)
{
    EXPECT_EQ(named<QTabWidget>(*okno, "Zakladki")->currentIndex(), 0);
    retype(named<widgets::BoundLineEdit>(*okno, "DBAdvEdit2"), QStringLiteral("Rzeszów"));
    named<widgets::SmoothButton>(*okno, "AdvSmoothButton1")->click();
    EXPECT_FALSE(okno->isVisible());
    EXPECT_EQ(scalar(QStringLiteral("SELECT LINIA1 FROM KALVORA_NAZWA")).toString(),
              QStringLiteral("Rzeszów"));
    const QDateTime changed =
        scalar(QStringLiteral("SELECT DATA_MODYFIKACJI FROM KALVORA_NAZWA")).toDateTime();
    // The save and this check happen at slightly different moments, so two minutes of difference
    // either way are allowed.
    EXPECT_LT(qAbs(changed.secsTo(QDateTime::currentDateTime())), 120);
}

TEST_F(KonfiguracjaTest, APracticeRowChangedElsewhereIsShownFirstAndTheTypedTownKept)
{
    retype(named<widgets::BoundLineEdit>(*okno, "DBAdvEdit2"), QStringLiteral("Rzeszów"));
    // The row changes behind the open window while the new town is typed but not yet saved, which
    // makes the next save a conflict.
    sql(QStringLiteral("UPDATE KALVORA_NAZWA SET REGON = '180000000'"));
    // Cleared so that the count below covers only the boxes this click brings up.
    boxes.shown.clear();
    named<widgets::SmoothButton>(*okno, "AdvSmoothButton1")->click();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(boxes.shown[0].text.contains(QStringLiteral("Regon: 180000000")))
        << boxes.shown[0].text.toStdString();
    EXPECT_TRUE(okno->isVisible()) << "the window stays until the user has seen the change";
    // The field changed elsewhere takes the new value from the database, while the field edited
    // here keeps what was typed.
    EXPECT_EQ(named<widgets::BoundLineEdit>(*okno, "E_regon")->text(), QStringLiteral("180000000"));
    EXPECT_EQ(named<widgets::BoundLineEdit>(*okno, "DBAdvEdit2")->text(), QStringLiteral("Rzeszów"));
    // The user has now seen the other change, so the same click saves without asking again.
    named<widgets::SmoothButton>(*okno, "AdvSmoothButton1")->click();
    EXPECT_FALSE(okno->isVisible());
    // Both values are read from the row at once: the save must not have put the old REGON back.
    EXPECT_EQ(scalar(QStringLiteral("SELECT REGON || ' ' || LINIA1 FROM KALVORA_NAZWA")).toString(),
              QStringLiteral("180000000 Rzeszów"));
}

TEST_F(KonfiguracjaTest, ThePasswordChangesOnlyWhenTypedTwiceAlike)
{
    const QString before =
        scalar(QStringLiteral("SELECT HASLO FROM PERSONEL WHERE ID_PERSONEL = 1")).toString();
    page(1);
    EXPECT_EQ(named<widgets::BoundLineEdit>(*okno, "E_login")->text(),
              QString::fromLatin1(testdb::testAdminLogin));
    // A change to another field goes along with the mismatched passwords, to show that only the
    // password is held back.
    retype(named<widgets::BoundLineEdit>(*okno, "E_imie"), QStringLiteral("Józef"));
    retype(named<QLineEdit>(*okno, "E_haslo1"), QStringLiteral("nowe-haslo"));
    retype(named<QLineEdit>(*okno, "E_haslo2"), QStringLiteral("inne-haslo"));
    named<widgets::SmoothButton>(*okno, "AdvSmoothButton2")->click();
    EXPECT_EQ(lastBox(), QStringLiteral("Różne hasła !"));
    // Unlike the conflict on the practice's tab, differing passwords do not keep the window open.
    EXPECT_FALSE(okno->isVisible());
    EXPECT_EQ(scalar(QStringLiteral("SELECT HASLO FROM PERSONEL WHERE ID_PERSONEL = 1")).toString(), before);
    EXPECT_EQ(scalar(QStringLiteral("SELECT IMIE FROM PERSONEL WHERE ID_PERSONEL = 1")).toString(),
              QStringLiteral("Józef"))
        << "the other fields are saved all the same";

    open();
    page(1);
    EXPECT_TRUE(named<QLineEdit>(*okno, "E_haslo1")->text().isEmpty());
    named<widgets::SmoothButton>(*okno, "AdvSmoothButton2")->click(); // nothing typed: the password stays
    EXPECT_EQ(scalar(QStringLiteral("SELECT HASLO FROM PERSONEL WHERE ID_PERSONEL = 1")).toString(), before);

    open();
    page(1);
    // The password fields start empty in a new window, so both have to be typed again.
    retype(named<QLineEdit>(*okno, "E_haslo1"), QStringLiteral("nowe-haslo"));
    retype(named<QLineEdit>(*okno, "E_haslo2"), QStringLiteral("nowe-haslo"));
    named<widgets::SmoothButton>(*okno, "AdvSmoothButton2")->click();
    const QString stored =
        scalar(QStringLiteral("SELECT HASLO FROM PERSONEL WHERE ID_PERSONEL = 1")).toString();
    // The stored value is not the typed text, so it is checked through the routine that verifies
    // staff passwords rather than compared as a string.
    EXPECT_TRUE(core::checkStaffPassword(stored, QStringLiteral("nowe-haslo")).matches);
    EXPECT_FALSE(stored.contains(QStringLiteral("nowe-haslo")));
    // The typed password must not reach the log either.
    EXPECT_FALSE(bytesOf(QStringLiteral("error.txt")).contains("nowe-haslo"));
}

TEST_F(KonfiguracjaTest, TheLoggedInMemberOfStaffIsTheOneEdited)
{
    sql(QStringLiteral("INSERT INTO PERSONEL (ID_PERSONEL, ID_ZAKLAD_OPIEKI, NAZWA, NAZWISKO, IMIE, STAN) "
                       "VALUES (2, 1, 'ewa', 'NOWAK', 'EWA', 'OK')"));
    // SetUp has already opened a window for user 1, so the login is changed and the window opened
    // anew.
    baza->ID_login = 2;
    open();
    page(1);
    EXPECT_EQ(named<widgets::BoundLineEdit>(*okno, "E_login")->text(), QStringLiteral("ewa"));
}

TEST_F(KonfiguracjaTest, TheAccountIsSavedThenTriedAgainstTheService)
{
    HttpsTestService service;
    // A SOAP fault as the service would send it for a wrong password; it is served with HTTP
    // status 500 below.
    const QByteArray refused =
        "<?xml version=\"1.0\"?><soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/"
        "soap/envelope/\"><soapenv:Body><soapenv:Fault><faultcode>soapenv:Server</faultcode>"
        "<faultstring>Nieprawidłowe hasło</faultstring><detail><ns:authenticationException "
        "xmlns:ns=\"http://xml.kamsoft.pl/ws/common\"><ns:message>Błąd uwierzytelniania"
        "</ns:message></ns:authenticationException></detail></soapenv:Fault></soapenv:Body>"
        "</soapenv:Envelope>";
    const QString url = service.start({{500, service.answerFile(QStringLiteral("odmowa.xml"), refused)}});
    ASSERT_FALSE(url.isEmpty()) << service.error().toStdString();
    // The client takes the server's address and its CA file from setup.ini. Both must be there
    // before the click that logs in, or the request would not reach the local service or its
    // certificate would not be accepted.
    ASSERT_TRUE(text::writeIniString(core::sciezka_setup_ini(), "EWUS", "Serwer", url));
    ASSERT_TRUE(text::writeIniString(core::sciezka_setup_ini(), "EWUS", "Certyfikaty_CA", service.caFile()));

    page(2);
    EXPECT_TRUE(named<QLineEdit>(*okno, "E_haslo_3")->text().isEmpty());
    retype(named<widgets::BoundLineEdit>(*okno, "E_Ewus_login"), QStringLiteral("lekarz1"));
    // The & is markup in XML and has to survive both the storing and the reading back.
    retype(named<QLineEdit>(*okno, "E_haslo_3"), QStringLiteral("tajne&haslo"));
    named<QCheckBox>(*okno, "CHK_AUTOMAT")->click();
    named<widgets::SmoothButton>(*okno, "AdvSmoothButton5")->click();
    EXPECT_TRUE(okno->isVisible()) << "a refused login keeps the window open";
    EXPECT_FALSE(lastBox().isEmpty());
    // The account is saved before the login is tried, so a refusal does not lose what was typed.
    EXPECT_EQ(scalar(QStringLiteral("SELECT UZYTKOWNIK FROM EWUS_DANE")).toString(),
              QStringLiteral("lekarz1"));
    const QString stored = scalar(QStringLiteral("SELECT HASLO FROM EWUS_DANE")).toString();
    EXPECT_NE(stored, QStringLiteral("tajne&haslo"));
    // This password is stored so that it can be turned back into text, because the login to the
    // service needs the password itself; a staff password only has to be checked.
    EXPECT_EQ(core::odszyfruj_haslo(stored), QStringLiteral("tajne&haslo"));
    // The click on CHK_AUTOMAT was saved with the account and is seen by the routine that the
    // settings provide for it.
    EXPECT_TRUE(core::czy_weryfikacja_ewus());
    // One click makes exactly one login attempt; a refusal is not retried.
    ASSERT_EQ(service.requests().size(), 1);
    EXPECT_TRUE(service.requests()[0].body.contains("lekarz1"));
    EXPECT_FALSE(bytesOf(QStringLiteral("error.txt")).contains("tajne"));
}

TEST_F(KonfiguracjaTest, TheAccountTestLogsInAsCzyLekarzSaysAndTellsWhyItFailed)
{
    HttpsTestService service;
    // One answer for each of the two cases below. Neither body is well-formed XML, so the failure
    // has to be reported without a readable fault.
    const QString url = service.start({{500, service.answerFile(QStringLiteral("a.xml"), "<nie-xml")},
                                       {500, service.answerFile(QStringLiteral("b.xml"), "<nie-xml")}});
    ASSERT_FALSE(url.isEmpty()) << service.error().toStdString();
    ASSERT_TRUE(text::writeIniString(core::sciezka_setup_ini(), "EWUS", "Serwer", url));
    ASSERT_TRUE(text::writeIniString(core::sciezka_setup_ini(), "EWUS", "Certyfikaty_CA", service.caFile()));
    page(2);
    retype(named<widgets::BoundLineEdit>(*okno, "E_Ewus_login"), QStringLiteral("lekarz1"));
    struct Case {
        bool lekarz;
        const char *type; // the login's kind of operator
    };
    const Case cases[] = {{false, "SWD"}, {true, "LEK"}};
    for (int i = 0; i < int(std::size(cases)); ++i) {
        SCOPED_TRACE(cases[i].type);
        auto *lekarz = named<QCheckBox>(*okno, "CHK_lekarz");
        // A click toggles the box, so it is made only when the state differs from the one the case
        // needs.
        if (lekarz->isChecked() != cases[i].lekarz)
            lekarz->click();
        named<widgets::SmoothButton>(*okno, "AdvSmoothButton5")->click();
        EXPECT_EQ(scalar(QStringLiteral("SELECT CZY_LEKARZ FROM EWUS_DANE")).toInt(),
                  cases[i].lekarz ? 1 : 0);
        // The service keeps the requests of earlier rounds: after round 0 there is 1, after round
        // 1 there are 2, and index i is the one just sent.
        ASSERT_EQ(service.requests().size(), i + 1);
        // With > before it and < after it, the code must be the whole text of an element and not a
        // part of some other word.
        EXPECT_TRUE(service.requests()[i].body.contains(QByteArray(">") + cases[i].type + "<"))
            << service.requests()[i].body.toStdString();
        EXPECT_EQ(lastBox(), QStringLiteral("Usługa eWUŚ odmówiła logowania.")) << "said in Polish";
    }

    // No service at all: the reason, not the exchange's English.
    ASSERT_TRUE(text::writeIniString(core::sciezka_setup_ini(), "EWUS", "Serwer", "https://127.0.0.1:1"));
    named<widgets::SmoothButton>(*okno, "AdvSmoothButton5")->click();
    EXPECT_TRUE(lastBox().startsWith(QStringLiteral("Brak połączenia z serwerem eWUŚ")))
        << lastBox().toStdString();
    EXPECT_TRUE(bytesOf(QStringLiteral("error.txt")).contains("[Tlq_eWUS]")) << "the details go to the log";
}

TEST_F(KonfiguracjaTest, NumberedPrescriptionsSwitchAtOnce)
{
    page(3);
    // The starting state is read and not assumed, so the checks below hold whichever way the
    // database has it.
    const bool was = core::czy_recepty_numerowane();
    EXPECT_EQ(named<QCheckBox>(*okno, "AdvOfficeCheckBox1")->isChecked(), was);
    named<QCheckBox>(*okno, "AdvOfficeCheckBox1")->click();
    // No save button is clicked in between: the switch is stored by the click on the box itself.
    EXPECT_EQ(core::czy_recepty_numerowane(), !was);
    // The button for the prescription pool is shown only while numbering is on.
    EXPECT_EQ(named<widgets::SmoothButton>(*okno, "AdvSmoothButton3")->isVisible(), !was);
    named<QCheckBox>(*okno, "AdvOfficeCheckBox1")->click();
    EXPECT_EQ(core::czy_recepty_numerowane(), was);
    EXPECT_EQ(named<widgets::SmoothButton>(*okno, "AdvSmoothButton3")->isVisible(), was);

    int opened = 0;
    test::KeptWindows kept;
    // The hook that would open the pool's window is replaced by a counter, so the click is seen
    // without a real window.
    core::okna().pulaRecept = [&](QWidget *) { ++opened; };
    // The box is back at its starting state, which may be off, and the button can be used only
    // when it is on.
    if (!named<QCheckBox>(*okno, "AdvOfficeCheckBox1")->isChecked())
        named<QCheckBox>(*okno, "AdvOfficeCheckBox1")->click();
    named<widgets::SmoothButton>(*okno, "AdvSmoothButton3")->click();
    EXPECT_EQ(opened, 1);
}

TEST_F(KonfiguracjaTest, TheNameBlockTakesSixLines)
{
    retype(named<widgets::BoundMemo>(*okno, "DBMemo1"), QStringLiteral("1"));
    for (int i = 2; i <= 7; ++i) {
        QTest::keyClick(named<widgets::BoundMemo>(*okno, "DBMemo1"), Qt::Key_Return);
        test::typeText(named<widgets::BoundMemo>(*okno, "DBMemo1"), QString::number(i));
    }
    // The Return after 6 is still taken and leaves an empty line at the end, but the 7 typed there
    // is refused.
    EXPECT_EQ(named<widgets::BoundMemo>(*okno, "DBMemo1")->toPlainText(),
              QStringLiteral("1\n2\n3\n4\n5\n6\n"));
    // Backspace removes that last line break, so the cursor is back on the sixth line, where
    // typing works again: 6 becomes 6x.
    QTest::keyClick(named<widgets::BoundMemo>(*okno, "DBMemo1"), Qt::Key_Backspace);
    test::typeText(named<widgets::BoundMemo>(*okno, "DBMemo1"), QStringLiteral("x"));
    EXPECT_EQ(named<widgets::BoundMemo>(*okno, "DBMemo1")->toPlainText(),
              QStringLiteral("1\n2\n3\n4\n5\n6x"));
}

TEST_F(KonfiguracjaTest, TheExportButtonsRestWhileAnExportRuns)
{
    page(4);
    bool sawDisabled = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // Both export buttons must be off at the same moment, since one export must not be started
        // while the other runs.
        if (!named<widgets::SmoothButton>(*okno, "AdvSmoothButton4")->isEnabled() &&
            !named<widgets::SmoothButton>(*okno, "AdvSmoothButton9")->isEnabled())
            sawDisabled = true;
    });
    // A timer of 0 ms fires whenever events are processed. The click below returns only when the
    // export is over, so the timer can fire in between only because the export lets events through
    // as it works.
    watch.start(0);
    named<widgets::SmoothButton>(*okno, "AdvSmoothButton4")->click();
    watch.stop();
    EXPECT_TRUE(sawDisabled);
    EXPECT_TRUE(named<widgets::SmoothButton>(*okno, "AdvSmoothButton4")->isEnabled());
    EXPECT_EQ(named<QLabel>(*okno, "Label1")->text(), QStringLiteral("Export zakończony."));
    EXPECT_TRUE(QFile::exists(file(QStringLiteral("XML/ListaPACJENT.xml"))));
}

TEST_F(KonfiguracjaTest, EveryTabIsSeenWholeAndPasswordsAreMaskedWithHashes)
{
    auto *zakladki = named<QTabWidget>(*okno, "Zakladki")->tabBar();
    // Tab 4 is read next, so there must be at least five.
    ASSERT_GE(zakladki->count(), 5);
    EXPECT_EQ(zakladki->tabText(4), QStringLiteral("Export danych"));
    // Without scroll buttons a tab beyond the edge could not be reached, hence the measurements
    // for each tab below.
    EXPECT_FALSE(zakladki->usesScrollButtons());
    for (int i = 0; i < zakladki->count(); ++i) {
        SCOPED_TRACE(zakladki->tabText(i).toStdString());
        const QRect tab = zakladki->tabRect(i);
        EXPECT_LE(tab.right(), zakladki->width());
        // The tab's corner is in the tab bar's own coordinates and is mapped to the window's
        // before the two are compared.
        EXPECT_LE(zakladki->mapTo(okno.get(), tab.topRight()).x(), okno->width())
            << "the tab ends inside the window";
        // A tab narrower than its caption would have to cut the text short.
        EXPECT_GE(tab.width(), zakladki->fontMetrics().horizontalAdvance(zakladki->tabText(i)))
            << "the whole caption is seen";
    }
    for (const char *pole : {"E_haslo1", "E_haslo2", "E_haslo_3"}) {
        SCOPED_TRACE(pole);
        auto *haslo = named<QLineEdit>(*okno, pole);
        // Setting the text from code is enough here, as only the display is checked: five letters
        // must show as five hashes.
        haslo->setText(QStringLiteral("tajne"));
        EXPECT_EQ(haslo->displayText(), QStringLiteral("#####"));
    }
}

TEST_F(KonfiguracjaTest, ThePdfExportSaysItHasEndedAndTheBarsRest)
{
    page(4);
    boxes.shown.clear();
    named<widgets::SmoothButton>(*okno, "AdvSmoothButton9")->click();
    ASSERT_EQ(boxes.shown.size(), 1u);
    // Only the fixed beginning is compared; what follows the colon is left open.
    EXPECT_TRUE(boxes.shown[0].text.startsWith(QStringLiteral("Export PDF zakończony: ")))
        << boxes.shown[0].text.toStdString();
    EXPECT_EQ(named<QLabel>(*okno, "Label1")->text(), QStringLiteral("Export zakończony."));
    // The bars are found by type and not by name, so a bar added to the window later is checked as
    // well.
    for (QProgressBar *pasek : okno->findChildren<QProgressBar *>())
        EXPECT_EQ(pasek->value(), 0);
}

} // namespace
