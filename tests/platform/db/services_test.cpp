// The backup and restore services on the embedded engine: a copy restores into a database with the
// same rows, a failing service raises the engine's error, and a broken backup file restores nothing.
#include "platform/db/db_error.h"
#include "platform/db/services.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "support/temp_database.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <gtest/gtest.h>

using namespace kalvora::db;
using kalvora::test::TempDatabase;

namespace
{

class ServicesTest : public ::testing::Test
{
protected:
    TempDatabase db;
    QStringList lines;
    // Collects what the services print. It captures this, so it must not be used after the fixture
    // is gone.
    ServiceOutput log = [this](const QString &line) { lines << line; };

    void SetUp() override
    {
        // The second name has Polish letters only, so a character set lost on the way through the
        // backup would show.
        db.exec({"create table p (id integer not null primary key, nazwisko varchar(30))",
                 "insert into p values (1, 'KOWALSKI')", "insert into p values (2, 'ŻÓŁĆ')"});
    }
    ServiceTarget target()
    {
        return ServiceTarget::forDatabase(db.path(), db.connection().userName(), db.connection().password());
    }
    QString file(const QString &name) const { return db.folder() + QLatin1Char('/') + name; }
};

TEST_F(ServicesTest, BackupThenRestoreGivesTheSameRows)
{
    backupDatabase(target(), db.path(), file("kopia.fbk"), {}, log);
    EXPECT_GT(QFileInfo(file("kopia.fbk")).size(), 0);
    EXPECT_FALSE(lines.isEmpty()) << "the verbose service prints what it does";

    // The false means that an existing file is not replaced; the target name is new, so the
    // restore goes ahead.
    restoreDatabase(target(), file("kopia.fbk"), file("odtworzona.fdb"), false, 4096, log);
    Connection restored;
    db.configure(restored);
    // configure also sets the name of the temporary database, so the restored file is named after
    // it; the other way round the rows would come from the source and prove nothing.
    restored.setDatabaseName(file("odtworzona.fdb"));
    restored.open();
    Transaction t(restored);
    Statement st(t, "select nazwisko from p order by id");
    st.open();
    QStringList names;
    while (st.fetch())
        names << st.field(0).toString();
    EXPECT_EQ(names, (QStringList{"KOWALSKI", "ŻÓŁĆ"}));
}

TEST_F(ServicesTest, FailuresRaiseTheEnginesError)
{
    // The first call has no folder to write to, the second no database to read.
    EXPECT_THROW(backupDatabase(target(), db.path(), "/nonexistent-folder/kopia.fbk", {}, log), DbError);
    EXPECT_THROW(backupDatabase(target(), file("brak.fdb"), file("k.fbk"), {}, log), DbError);

    backupDatabase(target(), db.path(), file("kopia.fbk"), {}, log);
    QFile whole(file("kopia.fbk"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    QFile cut(file("ucieta.fbk"));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(bytes.left(bytes.size() / 2));
    // Closing writes out what is still buffered, so the restore finds the whole half and not less.
    cut.close();
    // A file that ends early is an error even where the engine restores part of it in silence.
    EXPECT_THROW(restoreDatabase(target(), file("ucieta.fbk"), file("nowa.fdb"), false, 4096, log), DbError);
    // Restoring onto an existing file without replace is refused.
    EXPECT_THROW(restoreDatabase(target(), file("kopia.fbk"), db.path(), false, 4096, log), DbError);
}

TEST(ServiceTargetTest, ServerNamesGoToTheServersServiceManager)
{
    // Without a host the plain name of the service manager is enough and the target counts as
    // local.
    const auto local = ServiceTarget::forDatabase("/data/baza.fdb", "SYSDBA", "x");
    EXPECT_TRUE(local.local);
    EXPECT_EQ(local.serviceName, "service_mgr");
    // Everything before the colon, port included, goes in front of service_mgr; what follows the
    // colon is the path that pathOnServer returns.
    const auto remote = ServiceTarget::forDatabase("127.0.0.1/3051:/srv/baza.fdb", "SYSDBA", "x");
    EXPECT_FALSE(remote.local);
    EXPECT_EQ(remote.serviceName, "127.0.0.1/3051:service_mgr");
    EXPECT_EQ(ServiceTarget::pathOnServer("serwer:/srv/baza.fdb"), "/srv/baza.fdb");
    EXPECT_EQ(ServiceTarget::pathOnServer("/data/baza.fdb"), "/data/baza.fdb");
}

} // namespace
