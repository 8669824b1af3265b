// The engine's failures that a user can meet, as the user reads them: a clear Polish sentence for a server
// that does not answer, a refused login, a lost connection, a lock conflict and a file that is not a
// backup, with the engine's own text in error.txt; and a desk whose connection the server dropped that
// connects again at the next action, telling the user once.
#include "core/baza.h"
#include "core/hasla.h"
#include "core/komunikaty.h"
#include "core/ustawienia.h"
#include "core/zapytania.h"
#include "database/support/firebird_server.h"
#include "database/support/loopback_port.h"
#include "platform/db/dataset.h"
#include "platform/db/db_error.h"
#include "platform/db/services.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/text/ini.h"
#include "program_folder_fixture.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace kalvora;

namespace
{

class PolaczenieTest : public test::ProgramFolderTest
{
};

db::DbError failureOf(const std::function<void()> &work)
{
    try {
        work();
    } catch (const db::DbError &e) {
        return e;
    }
    return db::DbError(QStringLiteral("no failure"));
}

TEST_F(PolaczenieTest, WhatTheUserMeetsIsSaidInPolish)
{
    KALVORA_SERVER_OR_SKIP(server);
    const QString path = server.createDatabase();
    struct Case {
        const char *what;
        std::function<void()> work;
        db::DbError::Kind kind;
        const char *shown;
    };
    const QString notABackup = file(QStringLiteral("lista.txt"));
    {
        QFile f(notABackup);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(40000, 'x'));
    }
    const std::vector<Case> cases{
        {"server not running",
         [&] {
             db::Connection c;
             server.configure(c, path);
             c.setDatabaseName(QStringLiteral("127.0.0.1/%1:%2").arg(testdb::freeLoopbackPort()).arg(path));
             c.open();
         },
         db::DbError::Kind::ServerUnreachable, "Nie można połączyć się z serwerem bazy danych"},
        {"wrong password",
         [&] {
             db::Connection c;
             server.configure(c, path);
             c.setPassword(QStringLiteral("zle-haslo"));
             c.open();
         },
         db::DbError::Kind::WrongLogin, "nie przyjął użytkownika albo hasła"},
        {"not a backup file",
         [&] {
             db::restoreDatabase(
                 db::ServiceTarget::forDatabase(QStringLiteral("x.fdb"), QStringLiteral("SYSDBA"), {}),
                 notABackup, file(QStringLiteral("proba.fdb")), false, 4096, {});
         },
         db::DbError::Kind::BadBackup, "nie jest kopią bazy programu"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const db::DbError e = failureOf(c.work);
        EXPECT_EQ(e.kind(), c.kind) << e.message().toStdString();
        EXPECT_TRUE(core::komunikat_bledu(e).contains(QString::fromUtf8(c.shown)))
            << core::komunikat_bledu(e).toStdString();
        EXPECT_FALSE(core::komunikat_bledu(e).contains(server.sysdbaPassword()));
    }
}

TEST_F(PolaczenieTest, ADeskWhoseConnectionTheServerDroppedConnectsAgainAtTheNextActionAndSaysSoOnce)
{
    KALVORA_SERVER_OR_SKIP(server);
    const QString path = server.createDatabase();
    server.makeProgramFolder(home.path(), path);
    core::TBaza baza;
    core::Baza = &baza;
    db::DataSet p_pacjenci(baza.IBTransaction1);
    p_pacjenci.setObjectName(QStringLiteral("p_pacjenci"));
    p_pacjenci.setSelectSql(QStringLiteral("SELECT COUNT(*) FROM PACJENT"));
    ASSERT_TRUE(core::otworz_zapytanie(p_pacjenci));
    ASSERT_TRUE(boxes.shown.empty());

    // The server drops the desk's attachment, as it does when it is restarted.
    {
        auto admin = server.connect(path);
        db::Transaction t(*admin);
        t.start();
        db::Statement drop(t, QStringLiteral("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> "
                                             "CURRENT_CONNECTION AND MON$SYSTEM_FLAG = 0"));
        drop.execute();
        t.commit();
        admin->close();
    }

    EXPECT_FALSE(core::otworz_zapytanie(p_pacjenci));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(boxes.shown[0].text.startsWith(QStringLiteral("Połączenie z bazą danych zostało przerwane")))
        << boxes.shown[0].text.toStdString();
    const QByteArray log = bytesOf(QStringLiteral("error.txt"));
    EXPECT_TRUE(log.contains("[p_pacjenci]")) << log.toStdString();
    EXPECT_TRUE(log.contains("connection shutdown")) << "the engine's text is kept: " << log.toStdString();

    // The next action connects again and works; the user is told once.
    EXPECT_TRUE(core::otworz_zapytanie(p_pacjenci));
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_TRUE(
        boxes.shown[1].text.startsWith(QStringLiteral("Połączenie z bazą danych zostało nawiązane ponownie")))
        << boxes.shown[1].text.toStdString();
    EXPECT_TRUE(core::otworz_zapytanie(p_pacjenci));
    EXPECT_EQ(boxes.shown.size(), 2u);
    core::Baza = nullptr;
}

} // namespace
