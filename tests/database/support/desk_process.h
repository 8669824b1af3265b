// A second desk as a real process: the running test binary started again for the one case that is
// running now, told its role, its database and the private server through its environment.
#pragma once

#include <QProcess>
#include <QString>
#include <memory>

namespace kalvora::testdb
{

// How a test of two desks reads:
//
//   TEST(Desks, Something)
//   {
//       KALVORA_SERVER_OR_SKIP(server);
//       if (DeskProcess::role() == "druga") {       // the second desk, run by the first below
//           auto connection = server.connect(DeskProcess::database());
//           DeskProcess::signal("gotowe");            // a file the other desk can wait for
//           ...                                      // gtest assertions: a failure is the exit code
//           return;
//       }
//       const QString path = server.createDatabase();
//       DeskProcess second("druga", path);           // runs this same case with --gtest_filter
//       ASSERT_TRUE(second.waitFor("gotowe"));
//       ...
//       ASSERT_TRUE(second.finish()) << second.output().toStdString();
//   }
//
// The second desk uses the first desk's server (FirebirdServer::instance() adopts it); both desks share a
// folder for signals, made by the first desk and removed with it.
class DeskProcess
{
public:
    // Starts the current test case again as `role` on the database `path` (a path on the private server).
    DeskProcess(const QString &role, const QString &path);
    ~DeskProcess();
    DeskProcess(const DeskProcess &) = delete;
    DeskProcess &operator=(const DeskProcess &) = delete;

    // Waits for the process to end: true when it ended by itself with exit code 0 (its case passed).
    // A process still running after `timeoutMs` is killed.
    bool finish(int timeoutMs = 120000);
    // What it printed on standard output and error, for the failure message.
    QString output() const { return m_output; }

    // The process's signals, seen from this desk.
    bool waitFor(const QString &name, int timeoutMs = 60000) const;
    void signal(const QString &name, const QByteArray &content = {}) const;
    // What the other desk wrote with its signal (empty when there is none).
    QByteArray content(const QString &name) const;

    // In the process started by a DeskProcess: its role; empty in the test as the runner started it.
    static QString role();
    static QString database();
    // Signals between the desks: a file of that name appears in the shared folder.
    static void signalFromDesk(const QString &name, const QByteArray &content = {});
    static QByteArray contentFromDesk(const QString &name);
    static bool waitFromDesk(const QString &name, int timeoutMs = 60000);

    static constexpr const char *roleVariable = "KALVORA_DESK_ROLE";
    static constexpr const char *databaseVariable = "KALVORA_DESK_DATABASE";
    static constexpr const char *signalsVariable = "KALVORA_DESK_SIGNALS";

private:
    QString m_signals;
    std::unique_ptr<QProcess> m_process;
    QString m_output;
    bool m_finished = false;
};

} // namespace kalvora::testdb
