// A private Firebird server for the tests; see firebird_server.h.
#include "database/support/firebird_server.h"

#include "core/hasla.h"
#include "core/program_folder.h"
#include "core/ustawienia.h"
#include "database/support/fresh_database.h"
#include "database/support/loopback_port.h"
#include "platform/text/ini.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QThread>
#include <arpa/inet.h>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace kalvora::testdb
{

namespace
{

// The package's server binary; KALVORA_FIREBIRD_SERVER names another one.
QString serverBinary()
{
    // The setting is returned unchecked. prepareFolder() tests that the file exists, so a wrong
    // path ends as "not installed" and never falls back to the package's binary.
    const QString configured = qEnvironmentVariable("KALVORA_FIREBIRD_SERVER");
    if (!configured.isEmpty())
        return configured;
    for (const char *candidate : {"/usr/sbin/firebird", "/opt/firebird/bin/firebird"})
        if (QFile::exists(QString::fromLatin1(candidate)))
            return QString::fromLatin1(candidate);
    // A folder list given to findExecutable() replaces PATH, so only /usr/sbin is searched here.
    // The result is empty when nothing is found.
    return QStandardPaths::findExecutable(QStringLiteral("firebird"), {QStringLiteral("/usr/sbin")});
}

QString isqlBinary()
{
    // isql-fb comes first because plain isql is also the name of the unixODBC tool.
    for (const char *name : {"isql-fb", "isql"}) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!found.isEmpty())
            return found;
    }
    return {};
}

// The folder holding firebird.msg, which the engine looks up under FIREBIRD unless told otherwise.
QString messageFolder()
{
    for (const char *candidate : {"/usr/lib/x86_64-linux-gnu/firebird/3.0", "/usr/lib/firebird/3.0",
                                  "/usr/share/firebird/3.0", "/opt/firebird"})
        if (QFile::exists(QString::fromLatin1(candidate) + QStringLiteral("/firebird.msg")))
            return QString::fromLatin1(candidate);
    // Empty is allowed: serverEnvironment() then leaves FIREBIRD_MSG as it was inherited.
    return {};
}

QString securitySql()
{
    for (const char *candidate : {"/usr/share/firebird/3.0/security.sql", "/opt/firebird/misc/security.sql"})
        if (QFile::exists(QString::fromLatin1(candidate)))
            return QString::fromLatin1(candidate);
    // Empty is no error either: makeSecurityDatabase() then skips the script and goes on to the
    // password.
    return {};
}

// True when anything at all accepts a TCP connection on the loopback port. It does not tell who
// answered, so launch() also checks that its own child is still alive.
bool answersOn(int port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(quint16(port));
    const bool ok = ::connect(s, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    ::close(s);
    return ok;
}

QString randomPassword()
{
    // Look-alikes (l, I, O, 0, 1) are left out, and there is no quote or other sign with a meaning
    // in SQL. The array holds 57 characters and a closing zero: sizeof gives 58, less 1 is 57, and
    // bounded(57) draws an index from 0 to 56.
    static const char letters[] = "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QString password;
    for (int i = 0; i < 20; ++i)
        password += QLatin1Char(letters[QRandomGenerator::system()->bounded(int(sizeof letters - 1))]);
    return password;
}

QString readAll(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty. The text only fills out a failure message.
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()).trimmed() : QString();
}

} // namespace

FirebirdServer &FirebirdServer::instance()
{
    // Built at the first call and destroyed when the process exits normally, so the tests of one
    // process share one server.
    static FirebirdServer server;
    return server;
}

FirebirdServer::FirebirdServer()
{
    // Adoption is tried first because a second desk must reach the first desk's databases, not a
    // server of its own. Neither way throws on failure: the outcome is left in m_running and
    // m_whyNot.
    if (!adoptFromEnvironment())
        start();
}

FirebirdServer::~FirebirdServer()
{
    stop();
}

QString FirebirdServer::host() const
{
    return QStringLiteral("127.0.0.1/%1").arg(m_port);
}

bool FirebirdServer::adoptFromEnvironment()
{
    // An unset variable and one that is not a number both read as 0, and the process then starts
    // its own server.
    const int port = qEnvironmentVariableIntValue(portVariable);
    if (port <= 0)
        return false;
    m_adopted = true;
    m_port = port;
    m_password = qEnvironmentVariable(passwordVariable);
    m_dataFolder = qEnvironmentVariable(folderVariable);
    m_running = answersOn(port);
    if (!m_running)
        m_whyNot = QStringLiteral("the first desk's server on port %1 does not answer").arg(port);
    // True even when the server does not answer: the desk is still an adopting one and must not
    // start a second server. The failure shows in m_running.
    return true;
}

void FirebirdServer::start()
{
    QString error;
    // The order matters: prepareFolder() makes the folder and the password that
    // makeSecurityDatabase() uses, and a failure of the first skips the second.
    if (!prepareFolder(&error) || !makeSecurityDatabase(&error)) {
        m_whyNot = error;
        return;
    }
    // The port is free when chosen but another process may take it before the server does: try again.
    for (int attempt = 0; attempt < 3 && !m_running; ++attempt) {
        const int port = freeLoopbackPort();
        if (port == 0) {
            m_whyNot = QStringLiteral("no free loopback port");
            return;
        }
        m_running = launch(port, &error);
    }
    // Each failed launch() overwrites the error, so the reason kept is that of the last attempt.
    if (!m_running)
        m_whyNot = error;
}

bool FirebirdServer::prepareFolder(QString *error)
{
    // Both programs are looked for before the folder is made, so a machine without the packages is
    // left with nothing to clean up.
    if (serverBinary().isEmpty() || !QFile::exists(serverBinary())) {
        *error = QStringLiteral("the Firebird server binary is not installed (package firebird3.0-server)");
        return false;
    }
    if (isqlBinary().isEmpty()) {
        *error = QStringLiteral("isql-fb is not installed (package firebird3.0-utils)");
        return false;
    }
    // mkdtemp() replaces the six X in place, so the pattern must be a writable buffer. Afterwards
    // it holds the real folder name.
    QByteArray pattern = QFile::encodeName(QDir::tempPath() + QStringLiteral("/kalvora-server-XXXXXX"));
    if (!::mkdtemp(pattern.data())) {
        *error = QStringLiteral("cannot make a temporary folder for the server");
        return false;
    }
    m_root = QFile::decodeName(pattern);
    // Set as soon as the folder exists, so that stop() removes it even when a later step here
    // fails.
    m_owned = true;
    m_dataFolder = m_root + QStringLiteral("/data");
    m_password = randomPassword();
    QDir root(m_root);
    if (!root.mkdir(QStringLiteral("data")) || !root.mkdir(QStringLiteral("lock")) ||
        !root.mkdir(QStringLiteral("tmp"))) {
        *error = QStringLiteral("cannot make the server's folders in %1").arg(m_root);
        return false;
    }
    // databases.conf stays empty so that no alias of the machine's own server (its security database
    // among them) is seen here.
    QFile databases(root.filePath(QStringLiteral("databases.conf")));
    QFile plugins(root.filePath(QStringLiteral("plugins.conf")));
    // Opening for writing is enough to create both files; nothing is written to them.
    if (!databases.open(QIODevice::WriteOnly) || !plugins.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("cannot write the server's configuration in %1").arg(m_root);
        return false;
    }
    // The character sets are loaded from intl/ under the root the server is given; the engine does not
    // take a link to the package's module for it, so the module is copied.
    const QString intl = messageFolder() + QStringLiteral("/intl/libfbintl.so");
    // A missing module is passed over; only a failed mkdir or copy is an error. The folder comes
    // first because QFile::copy() does not create one.
    if (QFile::exists(intl) && (!root.mkdir(QStringLiteral("intl")) ||
                                !QFile::copy(intl, root.filePath(QStringLiteral("intl/libfbintl.so"))))) {
        *error = QStringLiteral("cannot copy the character sets into %1").arg(m_root);
        return false;
    }
    return true;
}

namespace
{

// Shared by isql and the server, so both work with the same root, configuration and lock folder,
// apart from those of a Firebird installed on the machine.
QProcessEnvironment serverEnvironment(const QString &root)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FIREBIRD"), root);
    env.insert(QStringLiteral("FIREBIRD_LOCK"), root + QStringLiteral("/lock"));
    env.insert(QStringLiteral("FIREBIRD_TMP"), root + QStringLiteral("/tmp"));
    const QString messages = messageFolder();
    if (!messages.isEmpty())
        env.insert(QStringLiteral("FIREBIRD_MSG"), messages);
    // Firebird clients take these two as the default login. Values from the user's shell would
    // otherwise reach the isql run that names no user.
    env.remove(QStringLiteral("ISC_USER"));
    env.remove(QStringLiteral("ISC_PASSWORD"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C"));
    return env;
}

// Runs isql on the embedded engine of the server's own configuration, `input` on its standard input.
bool runIsql(const QString &root, const QStringList &arguments, const QByteArray &input, QString *error)
{
    QProcess isql;
    isql.setProcessEnvironment(serverEnvironment(root));
    isql.setProcessChannelMode(QProcess::MergedChannels);
    isql.start(isqlBinary(), QStringList{QStringLiteral("-q")} + arguments);
    if (!isql.waitForStarted(10000)) {
        *error = QStringLiteral("isql does not start: %1").arg(isql.errorString());
        return false;
    }
    isql.write(input);
    // The end of input is what makes isql leave after the last statement. With the channel open it
    // would wait for more until the timeout below.
    isql.closeWriteChannel();
    if (!isql.waitForFinished(60000)) {
        isql.kill();
        isql.waitForFinished(5000);
        *error = QStringLiteral("isql did not finish within a minute");
        return false;
    }
    const QString output = QString::fromLocal8Bit(isql.readAll()).trimmed();
    // isql carries on after a failing statement unless told to bail out, so the exit code alone is
    // not enough and the output is searched too. Merged channels bring the error text into it.
    if (isql.exitStatus() != QProcess::NormalExit || isql.exitCode() != 0 ||
        output.contains(QLatin1String("Statement failed"))) {
        *error = QStringLiteral("isql failed: %1").arg(output);
        return false;
    }
    return true;
}

} // namespace

// Three isql runs, each needing the one before: create the file, load the security script if there
// is one, set the SYSDBA password. All come before launch(), as the server checks logins against
// this database.
bool FirebirdServer::makeSecurityDatabase(QString *error)
{
    const QString security = m_root + QStringLiteral("/security3.fdb");
    QFile conf(m_root + QStringLiteral("/firebird.conf"));
    if (!conf.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("cannot write firebird.conf in %1").arg(m_root);
        return false;
    }
    conf.write(QStringLiteral("SecurityDatabase = %1\n").arg(security).toLocal8Bit());
    // Closed before isql starts, so that the line is on disk when the engine reads its
    // configuration.
    conf.close();
    QString quoted = m_password;
    // A quote inside an SQL literal is doubled: a'b becomes a''b. The letters of randomPassword()
    // include none, so this matters only if that set changes.
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    if (!runIsql(m_root, {}, "create database '" + security.toLocal8Bit() + "';\n", error))
        return false;
    const QString script = securitySql();
    if (!script.isEmpty() &&
        !runIsql(m_root,
                 {QStringLiteral("-user"), QStringLiteral("SYSDBA"), QStringLiteral("-i"), script, security},
                 {}, error))
        return false;
    // The password goes through standard input, never the command line other users can read.
    return runIsql(m_root, {QStringLiteral("-user"), QStringLiteral("SYSDBA"), security},
                   "create or alter user SYSDBA password '" + quoted.toUtf8() + "' using plugin Srp;\n" +
                       "commit;\n",
                   error);
}

// One attempt on one port. On success the child runs on under m_pid and m_port is set; on failure
// no child is left, so start() can try again.
bool FirebirdServer::launch(int port, QString *error)
{
    QFile conf(m_root + QStringLiteral("/firebird.conf"));
    if (!conf.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *error = QStringLiteral("cannot write firebird.conf in %1").arg(m_root);
        return false;
    }
    // The whole file is written anew for each attempt because the port changes, so the
    // SecurityDatabase line must be repeated. Full database access lets clients open files by
    // path, as createDatabase() hands them out.
    conf.write(QStringLiteral("SecurityDatabase = %1/security3.fdb\n"
                              "RemoteServicePort = %2\n"
                              "RemoteBindAddress = 127.0.0.1\n"
                              "ServerMode = Super\n"
                              "DatabaseAccess = Full\n")
                   .arg(m_root)
                   .arg(port)
                   .toLocal8Bit());
    conf.close();

    // Everything the child needs is made before fork: between fork and exec only async-signal-safe calls.
    const QByteArray binary = QFile::encodeName(serverBinary());
    const QByteArray log = QFile::encodeName(m_root + QStringLiteral("/server.log"));
    std::vector<QByteArray> envStrings;
    for (const QString &item : serverEnvironment(m_root).toStringList())
        envStrings.push_back(item.toLocal8Bit());
    // envp only points into the buffers of envStrings, so that vector is filled first and must
    // stay unchanged until execve(). The closing null pointer marks the end of the list.
    std::vector<char *> envp;
    for (QByteArray &item : envStrings)
        envp.push_back(item.data());
    envp.push_back(nullptr);
    char *argv[] = {const_cast<char *>(binary.constData()), nullptr};
    const pid_t parent = ::getpid();

    const pid_t pid = ::fork();
    if (pid < 0) {
        *error = QStringLiteral("cannot start the server: fork failed");
        return false;
    }
    if (pid == 0) {
        // The server ends with the test process even when that one dies without stopping it.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The death signal covers only a parent that dies after prctl(). If it died between fork
        // and that call, the parent id has already changed and the child leaves by itself.
        if (::getppid() != parent)
            ::_exit(127);
        // The log is emptied at each attempt, so a message quoting it shows this start only.
        const int fd = ::open(log.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0) {
            ::dup2(fd, 1);
            ::dup2(fd, 2);
            ::close(fd);
        }
        const int null = ::open("/dev/null", O_RDONLY);
        if (null >= 0) {
            ::dup2(null, 0);
            ::close(null);
        }
        ::setpgid(0, 0);
        ::execve(binary.constData(), argv, envp.data());
        ::_exit(127);
    }
    m_pid = pid;
    // Only the pauses are counted: 15000 / 50 gives at most 300 rounds.
    for (int waited = 0; waited < 15000; waited += 50) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            // waitpid() has reaped the child, so its number may be given to another process.
            // Clearing it keeps killServer() from signalling that one.
            m_pid = -1;
            *error = QStringLiteral("the server stopped at once: %1")
                         .arg(readAll(m_root + QStringLiteral("/server.log")));
            return false;
        }
        if (answersOn(port)) {
            // Another process that took the port meanwhile would answer too, and this server would end
            // for want of it: it must still be running a moment later.
            QThread::msleep(100);
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                m_pid = -1;
                *error = QStringLiteral("port %1 was taken by another process").arg(port);
                return false;
            }
            m_port = port;
            return true;
        }
        QThread::msleep(50);
    }
    killServer();
    *error = QStringLiteral("the server did not listen on port %1 within 15 seconds").arg(port);
    return false;
}

void FirebirdServer::stop()
{
    // The server goes first, since it may still hold files open in the folder removed below. Only
    // the process that made the folder deletes it, and clearing m_root and m_owned makes a second
    // call harmless.
    killServer();
    m_running = false;
    if (m_owned && !m_root.isEmpty()) {
        QDir(m_root).removeRecursively();
        m_root.clear();
        m_owned = false;
    }
}

void FirebirdServer::killServer()
{
    // The test matters beyond skipping work: kill() with 0 or -1 addresses a whole process group
    // or every process the user may signal.
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        int status = 0;
        bool ended = false;
        for (int waited = 0; waited < 10000 && !ended; waited += 20) {
            ended = ::waitpid(m_pid, &status, WNOHANG) == m_pid;
            if (!ended)
                QThread::msleep(20);
        }
        // After about ten seconds of polling (500 rounds of 20 ms) the server is forced to end.
        // SIGKILL cannot be ignored, so the wait here may block.
        if (!ended) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, &status, 0);
        }
        m_pid = -1;
    }
}

QString FirebirdServer::createDatabase(int version) const
{
    if (!m_running)
        throw std::runtime_error("the private Firebird server does not run: " + m_whyNot.toStdString());
    static std::atomic<int> counter{0};
    // Desks share the data folder, so the name holds the process id beside the counter: process
    // 4711 makes baza_4711_0.fdb, then baza_4711_1.fdb. QFile::copy() refuses to overwrite an
    // existing file.
    const QString path =
        QStringLiteral("%1/baza_%2_%3.fdb").arg(m_dataFolder).arg(::getpid()).arg(counter.fetch_add(1));
    if (!QFile::copy(templateDatabase(version), path))
        throw std::runtime_error("cannot copy a test database into the server's folder");
    // The copy takes over the template's permissions; the server needs to write to it whatever
    // those were.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

void FirebirdServer::configure(db::Connection &connection, const QString &path) const
{
    // Gives Firebird's host/port:path form: with port 40123, the part after the host reads
    // /40123:/folder/baza.fdb. The connection is only set up here; connect() opens it.
    connection.setDatabaseName(host() + QLatin1Char(':') + path);
    connection.setUserName(QStringLiteral("SYSDBA"));
    connection.setPassword(m_password);
    connection.setCharacterSet(QStringLiteral("WIN1250"));
}

std::unique_ptr<db::Connection> FirebirdServer::connect(const QString &path) const
{
    auto connection = std::make_unique<db::Connection>();
    configure(*connection, path);
    connection->open();
    return connection;
}

QString FirebirdServer::makeProgramFolder(const QString &folder, const QString &path) const
{
    // This changes the folder for the whole process and does not put it back, so a caller that
    // needs the earlier one must save it first.
    core::setProgramFolder(folder);
    const QString setup = core::sciezka_setup_ini();
    // The file is created before its keys are written, and the first failure ends the chain. The
    // password is stored as the bytes szyfruj_bajty() returns, not as text like the other keys.
    if (!core::utworz_setup_ini() || !text::writeIniBool(setup, "POLACZENIE", "Lokalne", false) ||
        !text::writeIniString(setup, "POLACZENIE", "Serwer", host()) ||
        !text::writeIniString(setup, "POLACZENIE", "Baza_DB", path) ||
        !text::writeIniString(setup, "POLACZENIE", "Login", QStringLiteral("SYSDBA")) ||
        !text::writeIniBytes(setup, "POLACZENIE", "Haslo", core::szyfruj_bajty(m_password)))
        throw std::runtime_error("cannot write setup.ini for a database on the test server");
    return setup;
}

} // namespace kalvora::testdb
