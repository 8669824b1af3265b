// Logging in at a desk whose setup.ini names a database on a server that cannot be used: a wrong
// administrator password, a server that is not running, a host that does not answer. Each gives one clear
// message within the connection's time limit, the dialog stays, and setup.ini is left as it was.
#include "app/hooks.h"
#include "app/logowanie.h"
#include "core/baza.h"
#include "core/hasla.h"
#include "core/ustawienia.h"
#include "database/support/firebird_server.h"
#include "database/support/fresh_database.h"
#include "platform/text/ini.h"
#include "program_folder_fixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace kalvora;

namespace
{

// A loopback port that takes connections into its queue but never answers them: a host that is there
// and silent, as a server behind a stalled network looks to the client.
class SilentPort
{
public:
    SilentPort()
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_socket >= 0 && ::bind(m_socket, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
            ::listen(m_socket, 8) == 0 &&
            ::getsockname(m_socket, reinterpret_cast<sockaddr *>(&address), &length) == 0)
            m_port = ntohs(address.sin_port);
    }
    ~SilentPort()
    {
        if (m_socket >= 0)
            ::close(m_socket);
    }
    int port() const { return m_port; }

private:
    int m_socket = -1;
    int m_port = 0;
};

// A port nobody listens on: a server that is not running.
int closedPort()
{
    SilentPort taken;
    return taken.port(); // closed again when `taken` goes
}

struct Case {
    const char *name;
    enum { WrongPassword, NotRunning, Silent } kind;
    const char *engineSays;
};

class ServerLoginTest : public test::ProgramFolderTest, public ::testing::WithParamInterface<Case>
{
};

TEST_P(ServerLoginTest, FailsWithAClearMessageInTimeAndLeavesSetupIniAlone)
{
    KALVORA_SERVER_OR_SKIP(server);
    const Case c = GetParam();
    const QString path = server.createDatabase();
    server.makeProgramFolder(home.path(), path);
    const QString setup = core::sciezka_setup_ini();
    SilentPort silent;
    if (c.kind == Case::WrongPassword)
        text::writeIniBytes(setup, "POLACZENIE", "Haslo", core::szyfruj_bajty(QStringLiteral("zle-haslo")));
    else
        text::writeIniString(
            setup, "POLACZENIE", "Serwer",
            QStringLiteral("127.0.0.1/%1").arg(c.kind == Case::NotRunning ? closedPort() : silent.port()));
    const QByteArray before = bytesOf(QStringLiteral("setup.ini"));

    app::hooks() = {};
    core::TBaza baza;
    core::Baza = &baza;
    {
        app::TF_logowanie dialog;
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        QTest::keyClicks(dialog.E_login, QString::fromLatin1(testdb::testAdminLogin));
        QTest::keyClicks(dialog.E_haslo, QString::fromLatin1(testdb::testAdminPassword));
        QElapsedTimer clock;
        clock.start();
        QTest::keyClick(dialog.E_haslo, Qt::Key_F9);
        const qint64 elapsed = clock.elapsed();

        EXPECT_LT(elapsed, (db::Connection::defaultConnectTimeoutSeconds + 5) * 1000);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_TRUE(baza.Login.isEmpty());
        ASSERT_EQ(boxes.shown.size(), 1u);
        const QString text = boxes.shown.front().text;
        EXPECT_TRUE(
            text.startsWith(QStringLiteral("Brak połączenia z bazą danych ") + baza.IB_Baza.databaseName()))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.engineSays))) << text.toStdString();
        EXPECT_FALSE(text.contains(server.sysdbaPassword()));
    }
    core::Baza = nullptr;
    EXPECT_EQ(bytesOf(QStringLiteral("setup.ini")), before);
}

INSTANTIATE_TEST_SUITE_P(
    Desks, ServerLoginTest,
    ::testing::Values(Case{"WrongAdministratorPassword", Case::WrongPassword, "user name and password"},
                      Case{"ServerNotRunning", Case::NotRunning, "Unable to complete network request"},
                      Case{"HostDoesNotAnswer", Case::Silent, "Serwer nie odpowiedział w ciągu 10 s."}),
    [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

} // namespace
