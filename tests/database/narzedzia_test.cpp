// The backup log window and the tools window on a real database: a backup from the window with its
// lines, a restore asked for with the copy's date, a cancelled choice leaving the log open, the automatic
// backup setting and the connection settings written to setup.ini, and a failed connection test.
#include "core/baza.h"
#include "core/hasla.h"
#include "core/program_folder.h"
#include "core/secrets.h"
#include "database/kopia.h"
#include "database/kopia_ekran.h"
#include "database/narzedzia.h"
#include "platform/db/db_error.h"
#include "platform/text/ini.h"
#include "support/gui.h"
#include "support/schema_database.h"
#include "support/windows.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace kalvora;

namespace
{

// Drives the log window and the tools window as a user would, with nobody there to answer. File
// dialogs go to a handler that records each request and returns chosen, and message boxes are
// recorded in boxes. Both answers have to be set before the window runs, because exec returns only
// when the window has closed. The fixture also switches off the window's pauses and connects the
// data module's backup call to the real window. What was shown or written is then read from the
// log text, the recorded requests, setup.ini and the KOPIE folder.
class NarzedziaTest : public test::SchemaDatabaseTest
{
protected:
    test::KeptWindows kept;
    // Kept so that TearDown can put it back: the test's handler captures this and must not outlive
    // the fixture.
    core::FileDialogHandler previousDialogs;
    std::vector<core::FileDialogRequest> dialogs;
    // An empty path stands for a cancelled dialog, which is the state each test starts in.
    QString chosen;

    void SetUp() override
    {
        SchemaDatabaseTest::SetUp();
        // The scale is static and shared by all windows of this class, so TearDown sets it back to
        // 1.
        database::TF_kopia_ekran::setPauseScale(0);
        core::okna().kopiaBazy = database::okno_kopii;
        previousDialogs = core::setFileDialogHandler([this](const core::FileDialogRequest &r) {
            dialogs.push_back(r);
            return chosen;
        });
    }
    void TearDown() override
    {
        core::setFileDialogHandler(previousDialogs);
        database::TF_kopia_ekran::setPauseScale(1);
        SchemaDatabaseTest::TearDown();
    }
    // Counts only copies with the dated backup name; the databases kept by a restore end in
    // _przed_odtworzeniem.fdb and are left out.
    QStringList copies() const
    {
        return QDir(file(QStringLiteral("KOPIE"))).entryList({QStringLiteral("*_kopia_baza.fdb")});
    }
};

TEST_F(NarzedziaTest, ABackupFromTheWindowLogsItsLinesAndEndsWithOk)
{
    database::TF_kopia_ekran okno;
    // 0 makes a backup and 1 restores; it has to be set before exec, which then does the work and
    // closes the window without a click.
    okno.OPERACJE = 0;
    ASSERT_EQ(okno.exec(), QDialog::Accepted);
    const QStringList lines = okno.Memo1->toPlainText().split('\n');
    // Counted before the further backups below, whose names, dated to the minute, may or may not
    // coincide with this one.
    ASSERT_EQ(copies().size(), 1);
    EXPECT_EQ(okno.windowTitle(), QStringLiteral("Kopia bezpieczeństwa"));
    EXPECT_EQ(lines.value(0), QStringLiteral("Przygotowanie danych...."));
    EXPECT_TRUE(lines.contains(QStringLiteral("OK - KOPIA WYKONANA POMYŚLNIE")));
    EXPECT_FALSE(lines.contains(QStringLiteral("Zamykam program...")))
        << "the program stays open after a backup from Narzędzia";

    // The data module's backup goes through the same window; only the one made as the program closes
    // says so.
    EXPECT_TRUE(baza->wykonaj_kopie_fb(0));
    database::TF_kopia_ekran zamykanie;
    zamykanie.OPERACJE = 0;
    zamykanie.przed_zamknieciem = true;
    ASSERT_EQ(zamykanie.exec(), QDialog::Accepted);
    EXPECT_EQ(zamykanie.Memo1->toPlainText().split('\n').last(), QStringLiteral("Zamykam program..."));
}

// Runs the restore window until `done` says the state to look at is reached, then closes it.
QString runUntil(database::TF_kopia_ekran &okno, const std::function<bool()> &done)
{
    QString shown;
    QTimer poll;
    // The timer fires inside the event loop of exec, which otherwise blocks the test. If the state
    // is never reached and the window does not close by itself, exec does not return.
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, &okno, [&] {
        // The state may be reached before the window is on screen, so the poll also waits until it
        // is visible.
        if (!done() || !okno.isVisible())
            return;
        // Stopped first, so that no later tick rejects the window again. The text is read before
        // the rejection and holds only what was logged up to then; it stays empty if the window
        // closes by itself earlier.
        poll.stop();
        shown = okno.Memo1->toPlainText();
        okno.reject();
    });
    poll.start();
    okno.exec();
    return shown;
}

TEST_F(NarzedziaTest, ACancelledChoiceLeavesOnlyTheFirstLine)
{
    database::TF_kopia_ekran okno;
    okno.OPERACJE = 1;
    // chosen is empty here, so the recorded request was answered as cancelled and nothing may
    // follow the first line.
    const QString shown = runUntil(okno, [&] { return !dialogs.empty(); });
    EXPECT_EQ(shown, QStringLiteral("Przygotowanie danych...."));
    EXPECT_EQ(okno.windowTitle(), QStringLiteral("Odtworzenie bazy"));
    EXPECT_EQ(dialogs.at(0).filter, QStringLiteral("Kopia bazy danych (*.fdb)"));
    // Compared as QDir objects, so a difference in how the same path is written does not matter.
    EXPECT_EQ(QDir(dialogs.at(0).directory), QDir(core::programFolder())) << "no KOPIE yet";

    // With copies made, the dialog starts among them.
    ASSERT_TRUE(QDir().mkpath(file(QStringLiteral("KOPIE"))));
    // Clears the first window's request, so that at(0) below belongs to the second one.
    dialogs.clear();
    database::TF_kopia_ekran drugie;
    drugie.OPERACJE = 1;
    runUntil(drugie, [&] { return !dialogs.empty(); });
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(QDir(dialogs.at(0).directory), QDir(file(QStringLiteral("KOPIE"))));
}

TEST_F(NarzedziaTest, ARestoreAsksWithTheCopysDateAndKeepsTheReplacedDatabase)
{
    database::DziennikKopii silent;
    // The explicit name puts the copy outside KOPIE, so that folder does not exist yet and its
    // absence below shows that the refused restore kept nothing.
    chosen = database::wykonaj_kopie(core::wczytaj_ustawienia_polaczenia(), file("kopia.fdb"), silent);
    ASSERT_FALSE(chosen.isEmpty());
    // The date in the question comes from the file's modification time, not from its name, which
    // here has no date.
    const QString date = QFileInfo(chosen).lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm"));

    {
        // "Nie" restores nothing.
        database::TF_kopia_ekran okno;
        okno.OPERACJE = 1;
        runUntil(okno, [&] { return !boxes.shown.empty(); });
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_TRUE(boxes.shown[0].text.contains(date)) << boxes.shown[0].text.toStdString();
        EXPECT_FALSE(QDir(file("KOPIE")).exists());
    }

    // Queued before the call, because the question appears and is answered while the call is still
    // running. The 1 passed to the data module asks for a restore, like OPERACJE above.
    boxes.answer(QMessageBox::Yes);
    EXPECT_TRUE(baza->wykonaj_kopie_fb(1));
    EXPECT_EQ(QDir(file("KOPIE")).entryList({QStringLiteral("*_przed_odtworzeniem.fdb")}).size(), 1);
    EXPECT_TRUE(baza->select_baza(QStringLiteral("SELECT COUNT(*) FROM PERSONEL")))
        << "the program reads again";
}

TEST_F(NarzedziaTest, TheToolsWindowWritesItsSettingsToSetupIni)
{
    database::TF_narzedzia okno;
    okno.show();
    EXPECT_FALSE(okno.CBOX_kopia->isChecked());
    // The setting is written by the click itself, with no save button; the raw bytes are compared
    // so that the CRLF line ending is checked too.
    okno.CBOX_kopia->click();
    EXPECT_TRUE(bytesOf("setup.ini").contains("Automatyczna=1\r\n")) << bytesOf("setup.ini").toStdString();
    okno.CBOX_kopia->click();
    EXPECT_TRUE(bytesOf("setup.ini").contains("Automatyczna=0\r\n"));

    okno.zakladki->setCurrentIndex(1);
    EXPECT_EQ(okno.Edit2->text(), database->path());
    EXPECT_TRUE(okno.CheckBox1->isChecked());
    EXPECT_FALSE(okno.Edit1->isEnabled());
    // setText works on a disabled field, so this name is in the window when saving. With the local
    // box ticked it must be ignored: serwer.przychodni is entered and localhost is stored.
    okno.Edit1->setText(QStringLiteral("serwer.przychodni"));
    okno.Edit2->setText(QStringLiteral("/dane/baza.fdb"));
    okno.B_zapisz->click();
    const QString ini = core::sciezka_setup_ini();
    EXPECT_EQ(text::readIniString(ini, "POLACZENIE", "Serwer"), QStringLiteral("localhost"));
    EXPECT_EQ(text::readIniString(ini, "POLACZENIE", "Login"), QStringLiteral("sysdba"));
    // No login or password was entered, so the local defaults are stored; the password is kept
    // encrypted and is decrypted here before comparing.
    EXPECT_EQ(core::odszyfruj_haslo(text::readIniString(ini, "POLACZENIE", "Haslo")),
              core::defaultAdminPassword());
    EXPECT_EQ(text::readIniString(ini, "POLACZENIE", "Baza_DB"), QStringLiteral("/dane/baza.fdb"));
    EXPECT_TRUE(bytesOf("setup.ini").contains("Lokalne=1\r\n"));
    EXPECT_FALSE(okno.isVisible());
}

TEST_F(NarzedziaTest, AFailedConnectionTestNamesTheEnginesErrorAndLeavesTheProgramsConnection)
{
    database::TF_narzedzia okno;
    okno.show();
    okno.zakladki->setCurrentIndex(1);
    // The box starts ticked, so this click unticks it and enables the fields for a remote server.
    okno.CheckBox1->click();
    EXPECT_TRUE(okno.Edit3->isEnabled());
    // Firebird reads this as host/port, here port 1 on the same machine, so the attempt fails
    // without leaving it.
    okno.Edit1->setText(QStringLiteral("127.0.0.1/1"));
    okno.Edit3->setText(QStringLiteral("SYSDBA"));
    okno.Edit4->setText(QStringLiteral("tajne-haslo"));
    QMetaObject::invokeMethod(okno.B_test, "click");
    ASSERT_EQ(boxes.shown.size(), 1u) << "a connection to a closed port cannot succeed";
    const QString text = boxes.shown[0].text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("Nie można połączyć się z serwerem bazy danych")))
        << text.toStdString();
    // The engine's own sentence follows the Polish heading, while the password typed above may
    // appear neither in the box nor in error.txt.
    EXPECT_TRUE(text.contains(QStringLiteral("Unable to complete network request"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("tajne-haslo")));
    EXPECT_FALSE(bytesOf(QStringLiteral("error.txt")).contains("tajne-haslo"));
    // The program's own connection still names its database, so the values typed for the test were
    // not applied to it.
    EXPECT_EQ(baza->IB_Baza.databaseName(), database->path());
}

} // namespace
