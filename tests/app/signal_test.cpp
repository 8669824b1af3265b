// SIGTERM and SIGINT end the program cleanly in both forms, once it has touched the database: what was
// being edited is rolled back, the connection is detached (the database opens and reads whole) and the
// process ends as the signal ends a program. The window form runs in a child copy of this test.
#include "app/mg.h"
#include "app/program_process.h"
#include "app/sygnaly.h"
#include "app/upgrade_data.h"
#include "core/baza.h"
#include "database/support/fresh_database.h"
#include "database/support/schema_text.h"
#include "database/support/sql.h"
#include "database/upgrade_steps.h"
#include "platform/db/statement.h"

#include <QApplication>
#include <QCoreApplication>
#include <QThread>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>

using namespace kalvora;

namespace
{

const char *const childDatabase = "KALVORA_TEST_SIGNAL_DATABASE";

// The window form in the child: the main window up, a patient's change posted in the shared write
// transaction but not committed, as a window holds it while the user edits.
TEST(SignalChild, WindowWithAnEditInProgress)
{
    if (qEnvironmentVariableIsEmpty(childDatabase))
        GTEST_SKIP() << "run by the signal tests in a child process";
    app::zakoncz_przy_sygnalach();
    core::TBaza baza;
    baza.IB_Baza.close();
    testdb::configureConnection(baza.IB_Baza, qEnvironmentVariable(childDatabase));
    baza.IB_Baza.open();
    baza.IBTransaction1.start();
    db::Statement edit(baza.IBTransaction1,
                       QStringLiteral("UPDATE PACJENT SET NAZWISKO = 'ZMIENIONY' WHERE ID_PACJENT = 1"));
    edit.execute();
    app::TF_MG window;
    window.show();
    std::printf("GOTOWE\n");
    std::fflush(stdout);
    QApplication::exec();
    ADD_FAILURE() << "the event loop ended without the signal";
}

class Signals : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        auto connection = database.connect();
        test::fillVersion131(*connection, 20);
    }
    testdb::FreshDatabase database{131};
};

TEST_P(Signals, EndTheWindowFormAndRollBackItsEdit)
{
    QProcess child;
    child.setProgram(QCoreApplication::applicationFilePath());
    child.setArguments({QStringLiteral("--gtest_filter=SignalChild.WindowWithAnEditInProgress")});
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(childDatabase), database.path());
    child.setProcessEnvironment(env);
    child.start();
    ASSERT_TRUE(child.waitForStarted(30000));
    QString out;
    while (!out.contains(QStringLiteral("GOTOWE")) && child.waitForReadyRead(30000))
        out += QString::fromLocal8Bit(child.readAllStandardOutput());
    ASSERT_TRUE(out.contains(QStringLiteral("GOTOWE"))) << out.toStdString();
    ::kill(pid_t(child.processId()), GetParam());
    const test::ProgramResult result = test::finishProgram(child, 30000);
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.status, QProcess::CrashExit);
    EXPECT_EQ(result.exitCode, GetParam()) << result.out.toStdString() << result.err.toStdString();

    auto connection = database.connect();
    EXPECT_EQ(testdb::scalar(*connection, QStringLiteral("SELECT NAZWISKO FROM PACJENT WHERE ID_PACJENT = 1"))
                  .toString(),
              QStringLiteral("żółkiewska1"));
    EXPECT_EQ(testdb::scalar(*connection, QStringLiteral("SELECT COUNT(*) FROM PACJENT")).toInt(), 20);
}

TEST_P(Signals, EndTheCommandLineUpgradeWhichResumesAfterwards)
{
    database.makeProgramFolder();
    const QStringList upgrade{QStringLiteral("--home"), database.folder(),
                              QStringLiteral("--upgrade-database")};
    const int signalNumber = GetParam();
    const test::ProgramResult stopped =
        test::watchProgram(upgrade, [signalNumber](QProcess &process, const QString &line) {
            if (line.startsWith(QStringLiteral("Krok 137: OK")))
                ::kill(pid_t(process.processId()), signalNumber);
        });
    ASSERT_TRUE(stopped.finished);
    EXPECT_EQ(stopped.status, QProcess::CrashExit);
    EXPECT_EQ(stopped.exitCode, signalNumber);
    EXPECT_FALSE(stopped.out.contains(QStringLiteral("Krok %1: OK").arg(database::currentSchemaVersion)));
    // Ended, not broken off: the engine's "connection shutdown" never reaches the user.
    EXPECT_FALSE(stopped.err.contains(QStringLiteral("shutdown"))) << stopped.err.toStdString();

    const test::ProgramResult rerun = test::runProgram(upgrade);
    EXPECT_EQ(rerun.exitCode, 0) << rerun.err.toStdString();
    EXPECT_FALSE(rerun.out.contains(QStringLiteral("Krok 137: OK")));
    auto connection = database.connect();
    const QString difference =
        testdb::schemaDifference(testdb::expectedSchema(), testdb::describeSchema(*connection));
    EXPECT_TRUE(difference.isEmpty()) << difference.toStdString();
}

INSTANTIATE_TEST_SUITE_P(TermAndInt, Signals, ::testing::Values(SIGTERM, SIGINT),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return info.param == SIGTERM ? std::string("SIGTERM") : std::string("SIGINT");
                         });

} // namespace
