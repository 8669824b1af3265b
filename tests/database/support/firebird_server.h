// A private Firebird server for the tests of several desks: its own folder, configuration, loopback port,
// lock files and security database with a SYSDBA password made for the run, stopped by its own process id.
#pragma once

#include "database/upgrade_steps.h"
#include "platform/db/connection.h"

#include <QString>
#include <memory>
#include <sys/types.h>

namespace kalvora::testdb
{

// Started once per test process on first use of instance() and stopped when the process ends (and killed
// by the kernel should the test process die first). A second desk started by DeskProcess does not start a
// server of its own: it is handed the first desk's port and password through its environment.
//
// The machine's own Firebird service is neither needed nor touched: the server binary of the package is
// run directly with FIREBIRD, FIREBIRD_LOCK and FIREBIRD_TMP pointing into the temporary folder.
class FirebirdServer
{
public:
    static FirebirdServer &instance();

    ~FirebirdServer();
    FirebirdServer(const FirebirdServer &) = delete;
    FirebirdServer &operator=(const FirebirdServer &) = delete;

    bool isRunning() const { return m_running; }
    // This process was handed the server of another desk's process rather than starting its own.
    bool isAdopted() const { return m_adopted; }
    // Why the server could not start (empty when it runs).
    const QString &whyNot() const { return m_whyNot; }

    int port() const { return m_port; }
    const QString &sysdbaPassword() const { return m_password; }
    // "127.0.0.1/PORT": what setup.ini's Serwer holds for a desk of this server.
    QString host() const;
    // The folder the server keeps its databases in.
    const QString &dataFolder() const { return m_dataFolder; }

    // A new database at `version` in the server's folder, copied from the tests' template; returns its path
    // as the server sees it. Throws std::runtime_error when the server does not run or the copy fails.
    QString createDatabase(int version = database::currentSchemaVersion) const;

    // "127.0.0.1/PORT:path", SYSDBA with the run's password, WIN1250; the connection is not opened.
    void configure(db::Connection &connection, const QString &path) const;
    std::unique_ptr<db::Connection> connect(const QString &path) const;

    // Makes `folder` the program's folder with a setup.ini naming `path` on this server (Lokalne=0,
    // Serwer=host(), Baza_DB=path, Login SYSDBA, Haslo the enciphered password). Returns setup.ini's path.
    QString makeProgramFolder(const QString &folder, const QString &path) const;

    // Stops the server started by this process (SIGTERM, then SIGKILL), by its process id only.
    void stop();

    // Environment variables by which a desk process is handed a running server.
    static constexpr const char *portVariable = "KALVORA_TEST_SERVER_PORT";
    static constexpr const char *passwordVariable = "KALVORA_TEST_SERVER_PASSWORD";
    static constexpr const char *folderVariable = "KALVORA_TEST_SERVER_FOLDER";

private:
    FirebirdServer();
    bool adoptFromEnvironment();
    void start();
    bool prepareFolder(QString *error);
    bool makeSecurityDatabase(QString *error);
    bool launch(int port, QString *error);
    void killServer();

    bool m_running = false;
    bool m_owned = false;
    bool m_adopted = false;
    QString m_whyNot;
    int m_port = 0;
    QString m_password;
    QString m_root;
    QString m_dataFolder;
    pid_t m_pid = -1;
};

} // namespace kalvora::testdb

// Skips the current test with the reason when the private server cannot start here; yields the server.
#define KALVORA_SERVER_OR_SKIP(var)                                                                          \
    ::kalvora::testdb::FirebirdServer &var = ::kalvora::testdb::FirebirdServer::instance();                  \
    if (!var.isRunning())                                                                                    \
    GTEST_SKIP() << "no private Firebird server: " << var.whyNot().toStdString()
