// The patient windows at two desks, two processes on one Firebird server: the same patient edited at
// both, a PESEL saved at one and checked at the other, a visit opened at one and listed at the other.
#include "core/baza.h"
#include "core/program_folder.h"
#include "core/seams.h"
#include "core/zapytania.h"
#include "database/support/desk_process.h"
#include "database/support/firebird_server.h"
#include "database/support/sql.h"
#include "patients/pacjent.h"
#include "patients/wizyta.h"
#include "platform/db/dataset.h"
#include "platform/widgets/bound_edits.h"
#include "platform/widgets/data_grid.h"
#include "support/gui.h"
#include "support/qstring_print.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace kalvora;
using patients::TF_pacjent;
using test::named;
using testdb::DeskProcess;

namespace
{

// Two processes run the same test body against one database, and atSecondDesk() picks the half
// that each plays. The first desk creates the database, starts the other through DeskProcess with
// the role and path, and asserts on finish(), printing the other's output if that fails. Named
// signals set the order of steps: signal() and waitFor() at the first desk pair with
// waitFromDesk() and signalFromDesk() at the second, so a name changed on one side must change on
// the other. DeskTest gives both processes the same set-up, while the windows, the recorded boxes
// and the temporary folder belong to one process.
constexpr const char *secondDesk = "druga";
// Compared whole with the text of a box, so the carriage return and the dots are part of the
// match.
const QString lockConflict = QStringLiteral("Blokada transakcji... \rSpróbój za chwilę....");

// One desk: a program folder of its own whose setup.ini names the shared database on the server, and
// the data module on it. The first desk makes the database; the second is handed it.
class DeskTest : public ::testing::Test
{
protected:
    // Declared before baza so that it is destroyed after it: the folder holds setup.ini and
    // error.txt and is deleted with this object.
    QTemporaryDir home;
    // Collects the message boxes instead of waiting for a click. The list grows through a test, so
    // a second box is checked as shown[1] with a size of 2.
    core::ScriptedMessages boxes;
    std::unique_ptr<core::TBaza> baza;
    QString path;

    static bool atSecondDesk() { return DeskProcess::role() == QLatin1String(secondDesk); }

    void SetUp() override
    {
        // A skip or a failed assertion here leaves baza empty. TearDown still runs then, and
        // resetting an empty pointer does nothing.
        KALVORA_SERVER_OR_SKIP(server);
        ASSERT_TRUE(home.isValid());
        // The second desk must take the path it was given. A database of its own would hold
        // neither the patient nor the changes the first desk made.
        path = atSecondDesk() ? DeskProcess::database() : server.createDatabase();
        server.makeProgramFolder(home.path(), path);
        baza = std::make_unique<core::TBaza>();
        // The global pointer only borrows the data module; baza stays the owner.
        core::Baza = baza.get();
    }
    void TearDown() override
    {
        // The global is cleared before the module is destroyed, so nothing can reach a dead object
        // through it. The program folder is then reset because home is about to delete the
        // directory.
        core::Baza = nullptr;
        baza.reset();
        core::setProgramFolder({});
    }

    // Statements on a connection of their own, committed at once.
    void sql(const QString &statement)
    {
        auto connection = testdb::FirebirdServer::instance().connect(path);
        testdb::exec(*connection, statement);
    }
    // A new connection for each call starts a new transaction, so the answer is what has been
    // committed by now, whatever older view an open window still holds.
    QVariant scalar(const QString &select)
    {
        auto connection = testdb::FirebirdServer::instance().connect(path);
        return testdb::scalar(*connection, select);
    }
    void addPatient(int id, const QString &pesel)
    {
        sql(QStringLiteral("INSERT INTO PACJENT (ID_PACJENT, NAZWISKO, IMIE, PESEL, GRUPA_KRWI_ID, "
                           "UBEZPIECZENIE_ID, UPRAWNIENIA_ID, KASA_CHORYCH, STAN) "
                           "VALUES (%1, 'KOWALSKI', 'JAN', '%2', 1, 1, 1, 1, 'OK')")
                .arg(id)
                .arg(pesel));
    }

    // Id 0 opens an empty record for a new patient. The wait for an active window matters because
    // the tests go on to set focus and send keys. EXPECT is used since gtest's ASSERT macros
    // cannot stand in a function that returns a value.
    static std::unique_ptr<TF_pacjent> openPatient(int id)
    {
        auto okno = std::make_unique<TF_pacjent>();
        EXPECT_TRUE(okno->zaladuj_dane(id));
        okno->show();
        QApplication::setActiveWindow(okno.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(okno.get()));
        return okno;
    }
    // Selecting everything first makes the typed text replace the old value instead of adding to
    // it. Callers type in lower case and expect capitals back, so "gdańsk" is later read as
    // "GDAŃSK".
    static void retype(QWidget *field, const QString &text)
    {
        field->setFocus();
        if (auto *edit = qobject_cast<QLineEdit *>(field))
            edit->selectAll();
        test::typeText(field, text);
    }
    static QString field(const TF_pacjent &okno, const char *name)
    {
        return okno.findChild<QLineEdit *>(QLatin1String(name))->text();
    }
    // Reads the committed row, where field() reads what the window shows. In SQL a NULL joined to
    // text gives NULL, so without COALESCE a patient with no city would come back empty; with it a
    // fresh addPatient() row reads "KOWALSKI JAN " with a trailing space.
    QString stored(int patient)
    {
        return scalar(QStringLiteral("SELECT NAZWISKO || ' ' || IMIE || ' ' || COALESCE(MIASTO, '') FROM "
                                     "PACJENT WHERE ID_PACJENT = %1")
                          .arg(patient))
            .toString();
    }
    // Empty when no error has been written yet, as the file cannot be opened then.
    QByteArray errorLog() const
    {
        QFile file(QDir(home.path()).filePath(QStringLiteral("error.txt")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TEST_F(DeskTest, AStaleSaveAtTheSecondDeskShowsTheOtherDesksChangesAndKeepsItsOwn)
{
    constexpr int patient = 501;
    if (atSecondDesk()) {
        // Opened while the first desk still has the record open, saved after the first desk's save.
        auto okno = openPatient(patient);
        // Sent only once the window has loaded KOWALSKI, JAN and RADOM. The first desk waits for
        // it before saving, which is what makes this copy stale.
        DeskProcess::signalFromDesk(QStringLiteral("otwarta"));
        ASSERT_TRUE(DeskProcess::waitFromDesk(QStringLiteral("zapisana")));
        // The edits cover three cases: the first name is changed at both desks, the city only
        // here, and the surname only at the other desk.
        retype(okno->findChild<QWidget *>(QStringLiteral("E_imie")), QStringLiteral("piotr"));
        retype(okno->findChild<QWidget *>(QStringLiteral("E_miasto")), QStringLiteral("gdańsk"));
        QTest::keyClick(okno->findChild<QWidget *>(QStringLiteral("E_imie")), Qt::Key_F9);

        // Nothing is written yet: the user is told first what the other desk saved.
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].caption, QStringLiteral("Komunikat"));
        const QString &tekst = boxes.shown[0].text;
        EXPECT_TRUE(tekst.contains(QStringLiteral("Nazwisko: KOWALCZYK"))) << tekst.toStdString();
        EXPECT_TRUE(tekst.contains(QStringLiteral("Imię: ADAM (w oknie zostaje Twoja zmiana: PIOTR)")))
            << tekst.toStdString();
        EXPECT_FALSE(tekst.contains(QStringLiteral("Miasto"))) << "the other desk left the city alone";
        EXPECT_TRUE(okno->isVisible());
        // The window now holds a merge: the surname comes from the other desk, while the first
        // name and city keep what was typed here. The database still has ADAM and RADOM.
        EXPECT_EQ(field(*okno, "E_nazwisko"), QStringLiteral("KOWALCZYK"));
        EXPECT_EQ(field(*okno, "E_imie"), QStringLiteral("PIOTR"));
        EXPECT_EQ(field(*okno, "E_miasto"), QStringLiteral("GDAŃSK"));
        EXPECT_EQ(stored(patient), QStringLiteral("KOWALCZYK ADAM RADOM"));

        // The differences have been shown once, so this second F9 writes the merged record and
        // brings up no further box.
        QTest::keyClick(okno->findChild<QWidget *>(QStringLiteral("E_imie")), Qt::Key_F9);
        EXPECT_EQ(okno->result(), QDialog::Accepted);
        EXPECT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(stored(patient), QStringLiteral("KOWALCZYK PIOTR GDAŃSK"));
        return;
    }

    addPatient(patient, QStringLiteral("85031512344"));
    sql(QStringLiteral("UPDATE PACJENT SET MIASTO = 'RADOM' WHERE ID_PACJENT = %1").arg(patient));
    auto okno = openPatient(patient);
    DeskProcess second(QString::fromLatin1(secondDesk), path);
    ASSERT_TRUE(second.waitFor(QStringLiteral("otwarta"))) << second.output().toStdString();
    retype(okno->findChild<QWidget *>(QStringLiteral("E_nazwisko")), QStringLiteral("kowalczyk"));
    retype(okno->findChild<QWidget *>(QStringLiteral("E_imie")), QStringLiteral("adam"));
    QTest::keyClick(okno->findChild<QWidget *>(QStringLiteral("E_nazwisko")), Qt::Key_F9);
    EXPECT_EQ(okno->result(), QDialog::Accepted);
    // Must follow the save. Sent earlier, it would let the second desk save first, and there would
    // be no foreign change to report.
    second.signal(QStringLiteral("zapisana"));
    ASSERT_TRUE(second.finish()) << second.output().toStdString();

    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(stored(patient), QStringLiteral("KOWALCZYK PIOTR GDAŃSK"));
}

TEST_F(DeskTest, AChangeSavedBetweenTheCheckAndTheWriteIsNeverWrittenOver)
{
    // The other desk saves after this desk's check has read the row but before its write: the engine
    // refuses the write, and the next save shows the change.
    constexpr int patient = 503;
    // This side opens no window; a plain committed UPDATE is enough to change the row under the
    // first desk.
    if (atSecondDesk()) {
        ASSERT_TRUE(DeskProcess::waitFromDesk(QStringLiteral("sprawdzony")));
        sql(QStringLiteral("UPDATE PACJENT SET TELEFON = '600100200' WHERE ID_PACJENT = %1").arg(patient));
        DeskProcess::signalFromDesk(QStringLiteral("zapisana"));
        return;
    }

    addPatient(patient, QStringLiteral("85031512344"));
    auto okno = openPatient(patient);
    DeskProcess second(QString::fromLatin1(secondDesk), path);
    retype(okno->findChild<QWidget *>(QStringLiteral("E_nazwisko")), QStringLiteral("nowak"));
    // The hook can run again on a later save, when the second process has already finished. The
    // flag keeps it from waiting for a signal a second time.
    bool czekano = false;
    // Holds the save just before its write until the other desk has committed. The ASSERT inside
    // leaves only the lambda, not the test.
    okno->findChild<db::DataSet *>(QStringLiteral("p_pacjent"))->setBeforePost([&](db::DataSet &) {
        if (czekano)
            return;
        czekano = true;
        second.signal(QStringLiteral("sprawdzony"));
        ASSERT_TRUE(second.waitFor(QStringLiteral("zapisana"))) << second.output().toStdString();
    });
    QTest::keyClick(okno->findChild<QWidget *>(QStringLiteral("E_nazwisko")), Qt::Key_F9);
    ASSERT_TRUE(second.finish()) << second.output().toStdString();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, lockConflict);
    // Firebird reports an update conflict under the heading "deadlock", even though the other
    // transaction has already committed and nobody is waiting.
    EXPECT_TRUE(errorLog().contains("[p_pacjent] deadlock"));
    EXPECT_TRUE(okno->isVisible());
    EXPECT_EQ(field(*okno, "E_nazwisko"), QStringLiteral("NOWAK"));

    // Three presses of F9 in all: the first is refused by the engine, this one stops to show the
    // new telephone number and takes it into the window, and the third writes NOWAK together with
    // 600100200.
    QTest::keyClick(okno->findChild<QWidget *>(QStringLiteral("E_nazwisko")), Qt::Key_F9);
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_TRUE(boxes.shown[1].text.contains(QStringLiteral("Telefon: 600100200")))
        << boxes.shown[1].text.toStdString();
    EXPECT_EQ(field(*okno, "E_telefon"), QStringLiteral("600100200"));
    QTest::keyClick(okno->findChild<QWidget *>(QStringLiteral("E_nazwisko")), Qt::Key_F9);
    EXPECT_EQ(okno->result(), QDialog::Accepted);
    EXPECT_EQ(scalar(QStringLiteral("SELECT NAZWISKO || ' ' || TELEFON FROM PACJENT WHERE ID_PACJENT = %1")
                         .arg(patient))
                  .toString(),
              QStringLiteral("NOWAK 600100200"));
}

TEST_F(DeskTest, PatientSavedAtOneDeskIsSeenByTheOthersPeselCheck)
{
    const QString pesel = QStringLiteral("02270803624");
    if (atSecondDesk()) {
        // Waits until the first desk's window is open; saving sooner would put this patient inside
        // that window's view from the start and the test would prove nothing.
        ASSERT_TRUE(DeskProcess::waitFromDesk(QStringLiteral("otwarta")));
        auto okno = openPatient(0);
        retype(named<widgets::BoundLineEdit>(*okno, "E_nazwisko"), QStringLiteral("nowak"));
        retype(named<widgets::BoundLineEdit>(*okno, "E_imie"), QStringLiteral("anna"));
        retype(named<widgets::BoundLineEdit>(*okno, "E_pesel"), pesel);
        QTest::keyClick(named<widgets::BoundLineEdit>(*okno, "E_nazwisko"), Qt::Key_F9);
        EXPECT_EQ(okno->result(), QDialog::Accepted);
        EXPECT_TRUE(boxes.shown.empty());
        DeskProcess::signalFromDesk(QStringLiteral("zapisana"));
        return;
    }

    // The first desk's record window is open before the other desk saves: its transaction is older.
    auto okno = openPatient(0);
    retype(named<widgets::BoundLineEdit>(*okno, "E_nazwisko"), QStringLiteral("nowakowska"));
    retype(named<widgets::BoundLineEdit>(*okno, "E_imie"), QStringLiteral("ewa"));
    DeskProcess second(QString::fromLatin1(secondDesk), path);
    second.signal(QStringLiteral("otwarta"));
    ASSERT_TRUE(second.waitFor(QStringLiteral("zapisana"))) << second.output().toStdString();
    ASSERT_TRUE(second.finish()) << second.output().toStdString();

    // Typed only after the other desk has committed. A check that read through the window's older
    // snapshot would miss the new row and let the duplicate in.
    retype(named<widgets::BoundLineEdit>(*okno, "E_pesel"), pesel);
    QTest::keyClick(named<widgets::BoundLineEdit>(*okno, "E_nazwisko"), Qt::Key_F9);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("PESEL już jest przypisany do innego pacjenta !"));
    EXPECT_TRUE(okno->isVisible());
    // The one row is the second desk's; the refused save added none.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM PACJENT WHERE PESEL = '%1'").arg(pesel)).toInt(),
              1);
}

TEST_F(DeskTest, VisitOpenedAtOneDeskIsListedAtTheOtherAfterARefresh)
{
    constexpr int patient = 502;
    if (atSecondDesk()) {
        // "Nowa wizyta": a key from GEN_WIZYTA and the visit row, committed at once.
        const int visit = baza->Nowe_ID(11);
        ASSERT_GT(visit, 0);
        ASSERT_TRUE(
            baza->zapisz_do_bazy(QStringLiteral("INSERT INTO WIZYTA (PACJENT_ID, STAN, PERSONEL_ID, "
                                                "ID_WIZYTA) VALUES (:PACJENT, 'NOWY', 1, :ID)"),
                                 {{QStringLiteral("PACJENT"), patient}, {QStringLiteral("ID"), visit}}));
        // The key travels with the signal as decimal text, so the first desk can compare the very
        // visit that was made here.
        DeskProcess::signalFromDesk(QStringLiteral("otwarta"), QByteArray::number(visit));
        return;
    }

    addPatient(patient, QStringLiteral("85031512344"));
    // The visit list of the visit window, in a transaction of its own.
    db::Transaction tr_wizyty(baza->IB_Baza);
    db::DataSet p_wizyty(tr_wizyty);
    p_wizyty.setObjectName(QStringLiteral("p_wizyty"));
    p_wizyty.setSelectSql(QStringLiteral(
        "SELECT a.ID_WIZYTA, a.OPIS_PERSONEL, a.DATA_START, a.OPIS_MIEJSCE_BADANIA, a.OPIS_PACJENT, a.PESEL, "
        "a.BADANIE,a.PACJENT_ID,a.NR_WIZYTY,a.PERSONEL_ID,A.STAN\nFROM V_WYDRUK_WIZYTA_NAG a\n"
        "where a.PACJENT_ID = :PACJENT\norder by a.ID_WIZYTA"));
    tr_wizyty.start();
    ASSERT_TRUE(core::otworz_z_parametrem(patient, p_wizyty));
    // Opening the empty list first fixes a view from before the visit exists, so the row found
    // later can only come from the second opening.
    EXPECT_TRUE(p_wizyty.isEmpty());

    DeskProcess second(QString::fromLatin1(secondDesk), path);
    ASSERT_TRUE(second.waitFor(QStringLiteral("otwarta"))) << second.output().toStdString();
    ASSERT_TRUE(second.finish()) << second.output().toStdString();
    const int visit = second.content(QStringLiteral("otwarta")).toInt();

    // Same dataset and same parameter as before; opening it again has to bring a fresh view of the
    // database.
    ASSERT_TRUE(core::otworz_z_parametrem(patient, p_wizyty));
    ASSERT_FALSE(p_wizyty.isEmpty());
    // Rows are ordered by ID_WIZYTA, so the newest key is last.
    p_wizyty.last();
    EXPECT_EQ(p_wizyty.field(QStringLiteral("ID_WIZYTA")).toInt(), visit);
    EXPECT_EQ(p_wizyty.field(QStringLiteral("STAN")).toString(), QStringLiteral("NOWY"));
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(DeskTest, ThePatientListShowsWhatTheOtherDeskSavedAtTheNextKeyAndAtTheNextOpening)
{
    // The number is padded to five digits after 850315, so id 601 gives 85031500601: eleven
    // characters and different for each id. Its check digit is not worked out, as the row goes
    // straight to the database.
    const auto addAt = [this](int id, const char *surname) {
        ASSERT_TRUE(baza->zapisz_do_bazy(
            QStringLiteral("INSERT INTO PACJENT (ID_PACJENT, NAZWISKO, IMIE, PESEL, GRUPA_KRWI_ID, "
                           "UBEZPIECZENIE_ID, UPRAWNIENIA_ID, KASA_CHORYCH, STAN) VALUES (:ID, :NAZWISKO, "
                           "'JAN', :PESEL, 1, 1, 1, 1, 'OK')"),
            {{QStringLiteral("ID"), id},
             {QStringLiteral("NAZWISKO"), QString::fromLatin1(surname)},
             {QStringLiteral("PESEL"), QStringLiteral("850315%1").arg(id, 5, 10, QLatin1Char('0'))}}));
    };
    if (atSecondDesk()) {
        // The same branch serves two runs of the second desk; the variable tells it which patient
        // to add.
        const QString step = QString::fromLocal8Bit(qgetenv("KALVORA_DESK_STEP"));
        if (step == QLatin1String("1"))
            addAt(601, "ZIELINSKI");
        else
            addAt(602, "ZAREMBA");
        DeskProcess::signalFromDesk(QStringLiteral("zapisany"), QByteArray());
        return;
    }
    addPatient(600, QStringLiteral("85031512344"));
    patients::TF_wizyta okno;
    ASSERT_TRUE(okno.zaladuj_dane(0));
    okno.show();
    auto *lista = named<db::DataSet>(okno, "p_lista_pacjentow");
    // fetchAll() comes first so that rowCount() covers the whole result and not just the rows read
    // so far.
    const auto surnames = [lista] {
        QStringList names;
        lista->fetchAll();
        for (int row = 0; row < lista->rowCount(); ++row)
            names << lista->value(row, lista->fieldIndex(QStringLiteral("NAZWISKO"))).toString();
        return names;
    };
    ASSERT_EQ(surnames(), QStringList{QStringLiteral("KOWALSKI")});

    for (const char *step : {"1", "2"}) {
        // Set before the process is started, because a child gets its environment at its start and
        // would not see a later change.
        qputenv("KALVORA_DESK_STEP", step);
        DeskProcess second(QString::fromLatin1(secondDesk), path);
        ASSERT_TRUE(second.waitFor(QStringLiteral("zapisany"))) << second.output().toStdString();
        ASSERT_TRUE(second.finish()) << second.output().toStdString();
        // In step 1 the key "z" narrows the list, so KOWALSKI drops out and ZIELINSKI, added a
        // moment ago, is found. In step 2 loading the window again drops that search: KOWALSKI
        // returns, and ZAREMBA stands before ZIELINSKI by name although it was saved later.
        if (QLatin1String(step) == QLatin1String("1")) {
            // The list stays open at this desk; the next key of the search reads the database again.
            QTest::keyClick(named<widgets::DataGrid>(okno, "S_01"), 'z');
            EXPECT_EQ(surnames(), QStringList{QStringLiteral("ZIELINSKI")});
        } else {
            ASSERT_TRUE(okno.zaladuj_dane(0));
            EXPECT_EQ(surnames(), (QStringList{QStringLiteral("KOWALSKI"), QStringLiteral("ZAREMBA"),
                                               QStringLiteral("ZIELINSKI")}));
        }
    }
    // The variable belongs to the whole process, so it is removed before other tests start desks
    // of their own.
    qunsetenv("KALVORA_DESK_STEP");
    EXPECT_TRUE(boxes.shown.empty());
}

} // namespace
