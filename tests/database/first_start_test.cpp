// The first start on an empty folder: the database is created from the delivered scripts, the first
// member of staff is asked for (or read from the environment), and the next login's upgrade run takes
// the new database to the current version. Also the command-line upgrade run.
#include "core/hasla.h"
#include "core/seams.h"
#include "database/aktualizacje.h"
#include "database/first_start.h"
#include "database/headless.h"
#include "database/pierwsze_konto.h"
#include "database/support/fresh_database.h"
#include "database/support/sql.h"
#include "database/upgrade_steps.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

using namespace kalvora;
using testdb::scalar;

namespace
{

// The fields are in the order surname, first name, login, password. The surname has a letter
// outside ASCII, so reading it back also tests the character set of the new database.
const database::FirstAccount anna{QStringLiteral("Wiśniewska"), QStringLiteral("Anna"),
                                  QStringLiteral("anna"), QStringLiteral("Tajne haslo 1")};

// Replaces the first-account question for one test.
struct PromptAnswer {
    // An empty optional plays the user who cancels. The installed function keeps a pointer to this
    // object, so the object has to stay in place until its destructor puts the previous prompt
    // back.
    explicit PromptAnswer(std::optional<database::FirstAccount> answer)
    {
        previous = database::setFirstAccountPrompt([this, answer](QWidget *) {
            ++asked;
            return answer;
        });
    }
    ~PromptAnswer() { database::setFirstAccountPrompt(previous); }
    database::FirstAccountPrompt previous;
    // Counts how often the question was put, which tells a start that asked from one that found
    // its database.
    int asked = 0;
};

// Goes through the whole path with one connection: no file yet, creation, a look at the first
// staff row, the upgrade run, and a second start that finds the file.
TEST(FirstStart, OnAnEmptyFolderCreatesTheDatabaseAndTheNextLoginUpgradesItToTheCurrentVersion)
{
    QTemporaryDir folder;
    db::Connection connection;
    testdb::configureConnection(connection, folder.filePath(QStringLiteral("BAZA_KALVORA.FDB")));
    ASSERT_TRUE(database::needsFirstStart(connection.databaseName()));

    PromptAnswer prompt(anna);
    ASSERT_TRUE(database::firstStart(connection));
    EXPECT_EQ(prompt.asked, 1);
    EXPECT_TRUE(QFileInfo::exists(connection.databaseName()));
    EXPECT_FALSE(database::needsFirstStart(connection.databaseName()));

    connection.open();
    // Compared twice, as the connection reports it and as the engine's own monitoring table does.
    EXPECT_EQ(connection.pageSize(), 4096);
    EXPECT_EQ(scalar(connection, QStringLiteral("SELECT MON$PAGE_SIZE FROM MON$DATABASE")).toInt(), 4096);
    EXPECT_EQ(scalar(connection, QStringLiteral("SELECT TRIM(RDB$CHARACTER_SET_NAME) FROM RDB$DATABASE"))
                  .toString(),
              QStringLiteral("WIN1250"));
    const auto staff =
        testdb::allRows(connection, QStringLiteral("SELECT NAZWISKO, IMIE, NAZWA, HASLO, STAN FROM "
                                                   "PERSONEL WHERE ID_PERSONEL = 1"));
    ASSERT_EQ(staff.size(), 1u);
    EXPECT_EQ(staff[0][0].toString(), anna.surname);
    EXPECT_EQ(staff[0][1].toString(), anna.firstName);
    EXPECT_EQ(staff[0][2].toString(), anna.login);
    // The password must not be readable in the column. Since its stored form is not known here, it
    // is tested through checkStaffPassword(), once with the right and once with a wrong password.
    const QString stored = staff[0][3].toString();
    EXPECT_FALSE(stored.contains(anna.password));
    EXPECT_LE(stored.size(), 100);
    EXPECT_TRUE(core::checkStaffPassword(stored, anna.password).matches);
    EXPECT_FALSE(core::checkStaffPassword(stored, QStringLiteral("inne")).matches);
    EXPECT_EQ(staff[0][4].toString(), QStringLiteral("OK"));

    database::TF_Aktualizacje window(connection);
    window.setPauseMilliseconds(0);
    core::ScriptedMessages boxes;
    EXPECT_TRUE(window.Spr_aktualizacje());
    // The delivered scripts make version 131 and there is one step for each later version, so the
    // bar's maximum is the difference. With a current version of 140 it would be 9.
    EXPECT_EQ(window.lastMaximum(), database::currentSchemaVersion - 131);
    EXPECT_EQ(window.progressBar()->maximum(), database::currentSchemaVersion - 131);
    EXPECT_EQ(window.progressBar()->value(), database::currentSchemaVersion - 131);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(scalar(connection, QStringLiteral("SELECT FIRST 1 NUMER_1 FROM WERSJA ORDER BY ID_WERSJA DESC"))
                  .toInt(),
              database::currentSchemaVersion);

    // With the database there, the next start asks nothing.
    connection.close();
    // Returns true as well when there was nothing to create, so a caller can go on to the login in
    // both cases. The unchanged count shows that the prompt was not used.
    EXPECT_TRUE(database::firstStart(connection));
    EXPECT_EQ(prompt.asked, 1);
}

// A file-size limit on this process stands in for a full disk: writes past it fail as they would.
struct FileSizeLimit {
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &previous);
        // By default SIGXFSZ ends the process. Ignored, it lets the write return an error that the
        // database engine can report.
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit is lowered. The hard one keeps its value, so the destructor may
        // raise the soft limit again without special rights.
        const rlimit limit{bytes, previous.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        // The limit goes back first. With the old handler restored before it, a write in between
        // could still end the process.
        setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, previousHandler);
    }
    rlimit previous{};
    void (*previousHandler)(int) = nullptr;
};

TEST(FirstStart, AFullDiskIsSaidToBeOneAndLeavesNoDatabaseBehind)
{
    QTemporaryDir folder;
    db::Connection connection;
    testdb::configureConnection(connection, folder.filePath(QStringLiteral("BAZA_KALVORA.FDB")));
    // The engine and its lock files start before the limit, as in a program that ran a while.
    testdb::FreshDatabase other(131);
    other.connect();
    PromptAnswer prompt(anna);
    core::ScriptedMessages boxes;
    {
        // 1100 * 1024 bytes is room for 275 pages of 4096 bytes, too little for the delivered
        // database, so creation breaks off part way. The block ends the limit before the checks
        // and the second attempt.
        FileSizeLimit limit(1100 * 1024);
        EXPECT_FALSE(database::firstStart(connection));
    }
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, QStringLiteral("BŁĄD"));
    EXPECT_TRUE(boxes.shown[0].text.startsWith(QStringLiteral("Brak miejsca na dysku")))
        << boxes.shown[0].text.toStdString();
    // Hidden files are included, so a leftover under a dotted name would be noticed too.
    EXPECT_TRUE(QDir(folder.path()).isEmpty(QDir::Files | QDir::Hidden));
    EXPECT_TRUE(database::needsFirstStart(connection.databaseName()));

    // The same connection and folder work once there is room again. The account is asked for anew,
    // which makes two questions in all.
    EXPECT_TRUE(database::firstStart(connection));
    EXPECT_TRUE(QFileInfo::exists(connection.databaseName()));
    EXPECT_EQ(prompt.asked, 2);
}

// The prompt returns no account, and firstStart() has to give up before a file appears.
TEST(FirstStart, CancellingTheQuestionCreatesNothing)
{
    QTemporaryDir folder;
    db::Connection connection;
    testdb::configureConnection(connection, folder.filePath(QStringLiteral("BAZA_KALVORA.FDB")));
    PromptAnswer prompt(std::nullopt);
    EXPECT_FALSE(database::firstStart(connection));
    EXPECT_FALSE(QFileInfo::exists(connection.databaseName()));
}

TEST(FirstStart, OnlyAMissingLocalFileIsCreated)
{
    testdb::FreshDatabase existing(131);
    EXPECT_FALSE(database::needsFirstStart(existing.path()));
    // A host name before the path means a database on a server, whose file cannot be looked for
    // here. An empty name is no reason to create one either.
    EXPECT_FALSE(database::needsFirstStart(QStringLiteral("serwer:/bazy/BAZA_KALVORA.FDB")));
    EXPECT_FALSE(database::needsFirstStart(QString()));
    QString error;
    // Creation checks for the file by itself, so an existing database is refused even when
    // needsFirstStart() was not asked first.
    EXPECT_FALSE(database::createDeliveredDatabase(existing.path(), anna, &error));
    EXPECT_FALSE(error.isEmpty());
}

// One dialog is taken through a missing login, two different passwords and a correct entry. F9
// confirms; after a refusal the window stays open with the other fields as they were, so each
// stage only mends what was wrong.
TEST(FirstAccountDialog, AsksForThePasswordTwiceAndRefusesEmptyFields)
{
    core::ScriptedMessages boxes;
    database::TF_pierwsze_konto dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    dialog.E_nazwisko->setText(QStringLiteral("Wiśniewska")); // the key simulator types ASCII only
    QTest::keyClicks(dialog.E_imie, QStringLiteral("Anna"));
    QTest::keyClicks(dialog.E_haslo, QStringLiteral("Tajne haslo 1"));
    QTest::keyClicks(dialog.E_haslo2, QStringLiteral("Tajne haslo 1"));

    QTest::keyClick(&dialog, Qt::Key_F9); // no login yet
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(boxes.shown[0].text.contains(QStringLiteral("login")));
    EXPECT_TRUE(dialog.isVisible());

    QTest::keyClicks(dialog.E_login, QStringLiteral("anna"));
    dialog.E_haslo2->setText(QStringLiteral("Tajne haslo 2"));
    QTest::keyClick(&dialog, Qt::Key_F9);
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[1].text, QStringLiteral("Hasła nie są zgodne."));
    // The repeated password is cleared after a mismatch. The typing below relies on that, since
    // keyClicks() adds to what is in the field.
    EXPECT_TRUE(dialog.E_haslo2->text().isEmpty());
    EXPECT_TRUE(dialog.isVisible());

    QTest::keyClicks(dialog.E_haslo2, QStringLiteral("Tajne haslo 1"));
    QTest::keyClick(&dialog, Qt::Key_F9);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(boxes.shown.size(), 2u);
    const database::FirstAccount account = dialog.konto();
    EXPECT_EQ(account.surname, anna.surname);
    EXPECT_EQ(account.login, anna.login);
    EXPECT_EQ(account.password, QStringLiteral("Tajne haslo 1"));
}

TEST(FirstAccountDialog, F10Cancels)
{
    database::TF_pierwsze_konto dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QTest::keyClick(&dialog, Qt::Key_F10);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

// The administrator's settings for one test.
struct AdminEnvironment {
    // Passing a null pointer leaves that variable unset, which is how a test plays a forgotten
    // setting. The variables belong to the whole process, so the object should live only as long
    // as the calls that read them.
    AdminEnvironment(const char *surname, const char *firstName, const char *login, const char *password)
    {
        set("KALVORA_ADMIN_SURNAME", surname);
        set("KALVORA_ADMIN_FIRSTNAME", firstName);
        set("KALVORA_ADMIN_LOGIN", login);
        set("KALVORA_ADMIN_PASSWORD", password);
    }
    ~AdminEnvironment()
    {
        for (const char *name : {"KALVORA_ADMIN_SURNAME", "KALVORA_ADMIN_FIRSTNAME", "KALVORA_ADMIN_LOGIN",
                                 "KALVORA_ADMIN_PASSWORD"})
            qunsetenv(name);
    }
    static void set(const char *name, const char *value)
    {
        if (value)
            qputenv(name, QByteArray(value));
        else
            qunsetenv(name);
    }
};

// Runs creation three times, without a password, complete, and with the file already there, and
// then the upgrade twice. Code 2 stands for a refused creation, 0 for success.
TEST(CommandLine, CreatesTheDatabaseFromTheEnvironmentAndUpgradesIt)
{
    QTemporaryDir folder;
    db::Connection connection;
    testdb::configureConnection(connection, folder.filePath(QStringLiteral("BAZA_KALVORA.FDB")));
    QString output;
    QString errors;
    QTextStream out(&output);
    QTextStream err(&errors);

    {
        AdminEnvironment missingPassword("Nowak", "Jan", "jan", nullptr);
        EXPECT_EQ(database::createDatabaseHeadless(connection, out, err), 2);
        EXPECT_FALSE(QFileInfo::exists(connection.databaseName()));
    }
    {
        AdminEnvironment admin("Nowak", "Jan", "jan", "sekret-administratora");
        EXPECT_EQ(database::createDatabaseHeadless(connection, out, err), 0);
        EXPECT_TRUE(QFileInfo::exists(connection.databaseName()));
        EXPECT_EQ(database::createDatabaseHeadless(connection, out, err), 2) << "an existing file is kept";
    }
    // Checked before the output is cleared, so the password is looked for in the words of all
    // three creation runs.
    EXPECT_FALSE(output.contains(QStringLiteral("sekret")));
    EXPECT_FALSE(errors.contains(QStringLiteral("sekret")));

    // The stream goes on writing to the same string, so emptying it leaves only the next run's
    // words to compare.
    output.clear();
    EXPECT_EQ(database::runUpgradeHeadless(connection, out, err), 0);
    EXPECT_TRUE(output.contains(QStringLiteral("Krok 132: OK")));
    EXPECT_TRUE(output.contains(QStringLiteral("Krok %1: OK").arg(database::currentSchemaVersion)));
    output.clear();
    EXPECT_EQ(database::runUpgradeHeadless(connection, out, err), 0);
    EXPECT_TRUE(output.contains(QStringLiteral("aktualna (wersja %1)").arg(database::currentSchemaVersion)))
        << output.toStdString();
}

// The login cannot be stored in the database's character set. The message names the login and its
// first unusable character, and code 2 comes back with no file made.
TEST(CommandLine, AFirstAccountOutsideWindows1250IsRefusedBeforeTheDatabaseIsMade)
{
    QTemporaryDir folder;
    db::Connection connection;
    testdb::configureConnection(connection, folder.filePath(QStringLiteral("BAZA_KALVORA.FDB")));
    QString output;
    QString errors;
    QTextStream out(&output);
    QTextStream err(&errors);
    AdminEnvironment admin("Kowalski", "Jan", "用户", "sekret");
    EXPECT_EQ(database::createDatabaseHeadless(connection, out, err), 2);
    EXPECT_TRUE(errors.contains(QString::fromUtf8("Login „用户” zawiera znak „用”"))) << errors.toStdString();
    EXPECT_FALSE(QFileInfo::exists(connection.databaseName()));
}

TEST(CommandLine, AFailedStepStopsTheUpgradeWithANonZeroExitAndTheNextRunResumesThere)
{
    // The variable has the name of the namespace, yet database::runUpgradeHeadless still works,
    // because a name before :: is looked up only among namespaces and types.
    testdb::FreshDatabase database(131);
    auto connection = database.connect();
    // Takes the index name that step 135 needs, which makes exactly that step fail. Steps 132 to
    // 134 stay done, so the version is left at 134.
    testdb::exec(*connection, QStringLiteral("CREATE INDEX IDX_WIZYTA_R_LP ON WIZYTA_ROZPOZNANIE (LP)"));
    QString output;
    QString errors;
    QTextStream out(&output);
    QTextStream err(&errors);
    EXPECT_EQ(database::runUpgradeHeadless(*connection, out, err), 1);
    EXPECT_TRUE(output.contains(QStringLiteral("Krok 135: BŁĄD")));
    EXPECT_FALSE(output.contains(QStringLiteral("Krok 136"))) << output.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("IDX_WIZYTA_R_LP")));
    EXPECT_TRUE(errors.contains(QStringLiteral("zatrzymana na kroku 135"))) << errors.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("po aktualizacji: 134")));

    testdb::exec(*connection, QStringLiteral("DROP INDEX IDX_WIZYTA_R_LP"));
    output.clear();
    // With the index gone the run starts from the stored version 134, repeats step 135 and goes on
    // to the end.
    EXPECT_EQ(database::runUpgradeHeadless(*connection, out, err), 0);
    EXPECT_TRUE(output.contains(QStringLiteral("Wersja bazy: 134")));
    EXPECT_TRUE(output.contains(QStringLiteral("Krok 135: OK")));
    EXPECT_TRUE(output.contains(QStringLiteral("po aktualizacji: %1").arg(database::currentSchemaVersion)));
}

} // namespace
