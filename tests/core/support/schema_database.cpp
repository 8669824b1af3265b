#include "support/schema_database.h"

#include "core/ustawienia.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/text/ini.h"

namespace kalvora::test
{

void SchemaDatabaseTest::SetUp()
{
    ProgramFolderTest::SetUp();
    database = std::make_unique<testdb::FreshDatabase>(schemaVersion());
    ASSERT_TRUE(core::utworz_setup_ini());
    ASSERT_TRUE(text::writeIniString(core::sciezka_setup_ini(), "POLACZENIE", "Baza_DB", database->path()));
    baza = std::make_unique<core::TBaza>();
    core::Baza = baza.get();
}

void SchemaDatabaseTest::TearDown()
{
    core::Baza = nullptr;
    baza.reset();
    database.reset();
    ProgramFolderTest::TearDown();
}

void SchemaDatabaseTest::sql(const QStringList &statements)
{
    auto c = database->connect();
    db::Transaction t(*c);
    t.start();
    for (const QString &s : statements) {
        db::Statement st(t, s);
        st.execute();
    }
    t.commit();
}

QVariant SchemaDatabaseTest::scalar(const QString &select)
{
    auto c = database->connect();
    db::Transaction t(*c);
    t.start();
    db::Statement st(t, select);
    st.open();
    const QVariant v = st.fetch() ? st.value(st.fieldDef(0).name) : QVariant();
    t.commit();
    return v;
}

void SchemaDatabaseTest::addPatient(int id, const QString &pesel, const QString &stan)
{
    sql(QStringLiteral(
            "INSERT INTO PACJENT (ID_PACJENT, NAZWISKO, IMIE, PESEL, GRUPA_KRWI_ID, UBEZPIECZENIE_ID, "
            "UPRAWNIENIA_ID, KASA_CHORYCH, STAN) VALUES (%1, 'NOWAK', 'ANNA', '%2', 1, 1, 1, 1, %3)")
            .arg(id)
            .arg(pesel,
                 stan.isNull() ? QStringLiteral("NULL") : QLatin1Char('\'') + stan + QLatin1Char('\'')));
}

} // namespace kalvora::test
