// Backup, check and restore of a database on a Firebird server reached over TCP, through the server's
// own services: the copy lands under its dated name, the checked copy replaces the working database, and
// the replaced one is kept as a copy beside the others.
#include "core/program_folder.h"
#include "core/ustawienia.h"
#include "database/kopia.h"
#include "database/support/firebird_server.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kalvora;

namespace
{

int patients(testdb::FirebirdServer &server, const QString &path)
{
    auto c = server.connect(path);
    db::Transaction t(*c);
    t.start();
    db::Statement st(t, QStringLiteral("SELECT COUNT(*) FROM PACJENT"));
    st.open();
    st.fetch();
    return st.field(0).toInt();
}

void addPatient(testdb::FirebirdServer &server, const QString &path, int id)
{
    auto c = server.connect(path);
    db::Transaction t(*c);
    t.start();
    db::Statement st(t,
                     QStringLiteral("INSERT INTO PACJENT (ID_PACJENT, NAZWISKO, IMIE, PESEL, GRUPA_KRWI_ID, "
                                    "UBEZPIECZENIE_ID, UPRAWNIENIA_ID, KASA_CHORYCH, STAN) "
                                    "VALUES (:ID, 'NOWAK', 'ANNA', '85031512344', 1, 1, 1, 1, 'OK')"));
    st.param(QStringLiteral("ID")).setInt(id);
    st.execute();
    t.commit();
}

TEST(KopiaNaSerwerze, BackupCheckAndRestoreOverTcp)
{
    KALVORA_SERVER_OR_SKIP(server);
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    core::setProgramFolder(home.path());
    const QString path = server.createDatabase();
    server.makeProgramFolder(home.path(), path);
    addPatient(server, path, 1);
    const core::UstawieniaPolaczenia u = core::wczytaj_ustawienia_polaczenia();
    ASSERT_FALSE(u.lokalne);

    QStringList log;
    database::DziennikKopii dziennik;
    dziennik.linia = [&](const QString &l) { log << l; };
    const QString copy = database::wykonaj_kopie(u, {}, dziennik);
    ASSERT_FALSE(copy.isEmpty()) << log.join('\n').toStdString();
    EXPECT_TRUE(copy.startsWith(QDir(home.path()).filePath(QStringLiteral("KOPIE/"))));
    EXPECT_FALSE(QFile::exists(copy + QStringLiteral(".tmp")));

    log.clear();
    EXPECT_TRUE(database::sprawdz_kopie(u, copy, dziennik)) << log.join('\n').toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("PACJENT: 1")));

    addPatient(server, path, 2);
    ASSERT_EQ(patients(server, path), 2);
    db::Connection program;
    server.configure(program, path);
    program.open();
    ASSERT_TRUE(database::odtworz_baze(program, u, copy, dziennik)) << log.join('\n').toStdString();
    EXPECT_EQ(patients(server, path), 1);
    const QStringList kept =
        QDir(home.filePath(QStringLiteral("KOPIE"))).entryList({QStringLiteral("*_przed_odtworzeniem.fdb")});
    ASSERT_EQ(kept.size(), 1);
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".odtwarzana"))) << "the checked copy is removed";

    // The kept database is a backup of the replaced one: checking it finds both patients.
    log.clear();
    EXPECT_TRUE(database::sprawdz_kopie(u, home.filePath(QStringLiteral("KOPIE/")) + kept[0], dziennik));
    EXPECT_TRUE(log.contains(QStringLiteral("PACJENT: 2"))) << log.join('\n').toStdString();
    core::setProgramFolder({});
}

} // namespace
