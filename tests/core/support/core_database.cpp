/*
 * Builds a small database from scratch for each test and connects the program's data module to it.
 * SetUp writes setup.ini, creates the database at the path named there, runs the schema statements
 * one by one and then publishes a TBaza through the global core::Baza. The sql and scalar helpers
 * work beside that module, each call on its own connection and in its own transaction, so they see
 * only what has been committed. TearDown undoes the setup in reverse order.
 */
#include "support/core_database.h"

#include "core/ustawienia.h"
#include "platform/db/connection.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "support/temp_database.h"

namespace kalvora::test
{

// The order matters: V_RECEPTY_PULA needs RECEPTA_PULA, and SP_SL_DOPISZ needs the three
// dictionary tables it inserts into. The procedure picks the table by ZADANIE, 1 to 3; another
// number inserts nothing.
QStringList coreSchemaStatements()
{
    return {
        "CREATE TABLE PERSONEL (ID_PERSONEL INTEGER NOT NULL PRIMARY KEY, ID_ZAKLAD_OPIEKI INTEGER NOT NULL, "
        "NAZWA VARCHAR(30), NAZWISKO VARCHAR(30) NOT NULL, IMIE VARCHAR(30) NOT NULL, HASLO VARCHAR(100), "
        "STAN VARCHAR(10))",
        "CREATE TABLE PACJENT (ID_PACJENT INTEGER NOT NULL PRIMARY KEY, NAZWISKO VARCHAR(30) NOT NULL, "
        "IMIE VARCHAR(30) NOT NULL, PESEL VARCHAR(30), STAN VARCHAR(10))",
        "CREATE TABLE WIZYTA (ID_WIZYTA INTEGER NOT NULL PRIMARY KEY, PACJENT_ID INTEGER, PERSONEL_ID "
        "INTEGER, "
        "DATA_START TIMESTAMP DEFAULT CURRENT_TIMESTAMP, DATA_STOP TIMESTAMP, STAN VARCHAR(10))",
        "CREATE TABLE KONFIGURACJA_RECEPTY (OBIEKT INTEGER, WARTOSC VARCHAR(1))",
        "CREATE TABLE SL_KASA_CHORYCH (ID_KASA_CHORYCH INTEGER NOT NULL PRIMARY KEY, KOD VARCHAR(10) NOT "
        "NULL, "
        "NAZWA VARCHAR(100) NOT NULL, STAN VARCHAR(10) DEFAULT 'OK' NOT NULL)",
        "CREATE TABLE EWUS_DANE (ID_EWUS_DANE INTEGER NOT NULL PRIMARY KEY, UZYTKOWNIK VARCHAR(255), "
        "HASLO VARCHAR(255), ZAKLAD_OPIEKI VARCHAR(255), CZY_LEKARZ SMALLINT, KASA_CHORYCH_ID INTEGER, "
        "AUTOMAT SMALLINT)",
        "CREATE TABLE RECEPTA_PULA (ID_RECEPTA_PULA INTEGER NOT NULL PRIMARY KEY, NAZWA VARCHAR(50), "
        "DOMYSLNY VARCHAR(1), ZABLOKOWANA VARCHAR(1), WOLNE INTEGER)",
        "CREATE VIEW V_RECEPTY_PULA (ID_RECEPTA_PULA, NAZWA, DOMYSLNY, ZABLOKOWANA, ILE) AS "
        "SELECT ID_RECEPTA_PULA, NAZWA, DOMYSLNY, ZABLOKOWANA, WOLNE FROM RECEPTA_PULA",
        "CREATE TABLE SL_PORADNIA (ID_PORADNIA INTEGER NOT NULL PRIMARY KEY, NAZWA VARCHAR(50), "
        "STAN VARCHAR(10) DEFAULT 'OK' NOT NULL, DOMYSLNY VARCHAR(1))",
        "CREATE TABLE SL_ODDZIAL (ID_ODDZIAL INTEGER NOT NULL PRIMARY KEY, NAZWA VARCHAR(50), "
        "STAN VARCHAR(10) DEFAULT 'OK' NOT NULL)",
        "CREATE TABLE SL_DIAGNOSTYKA (ID_DIAGNOSTYKA INTEGER NOT NULL PRIMARY KEY, NAZWA VARCHAR(50), "
        "STAN VARCHAR(10) DEFAULT 'OK' NOT NULL)",
        "CREATE PROCEDURE SP_SL_DOPISZ (ZADANIE SMALLINT, OPIS VARCHAR(50), ID INTEGER) AS BEGIN "
        "IF (ZADANIE = 1) THEN INSERT INTO SL_PORADNIA (ID_PORADNIA, NAZWA, STAN) VALUES (:ID, :OPIS, 'OK'); "
        "IF (ZADANIE = 2) THEN INSERT INTO SL_ODDZIAL (ID_ODDZIAL, NAZWA, STAN) VALUES (:ID, :OPIS, 'OK'); "
        "IF (ZADANIE = 3) THEN INSERT INTO SL_DIAGNOSTYKA (ID_DIAGNOSTYKA, NAZWA, STAN) VALUES (:ID, :OPIS, "
        "'OK'); "
        "END",
        "CREATE SEQUENCE GEN_FIRM_ID",
        "CREATE SEQUENCE GEN_FIRM_PRINTER_ID",
        "CREATE SEQUENCE GEN_PRINT_ID",
        "CREATE SEQUENCE GEN_PRINTER_MODEL",
        "CREATE SEQUENCE GEN_TONER_ID",
        "CREATE SEQUENCE GEN_RECEPTA",
        "CREATE SEQUENCE GEN_RECEPTA_PULA",
        "CREATE SEQUENCE GEN_SL_PORADNIA",
        "CREATE SEQUENCE GEN_SL_ODDZIAL",
        "CREATE SEQUENCE GEN_WIZYTA_SKIEROWANIE",
        "CREATE SEQUENCE GEN_WIZYTA",
    };
}

QString CoreDatabaseTest::databasePath() const
{
    // Read from setup.ini on each call, so it is of use only after utworz_setup_ini() has run.
    return core::wczytaj_ustawienia_polaczenia().baza_db;
}

void CoreDatabaseTest::SetUp()
{
    ProgramFolderTest::SetUp();
    // Comes before the first connection is opened.
    TempDatabase::useOwnLockFolder();
    // The file supplies the database path used just below, so SetUp stops here if it can't be
    // written.
    ASSERT_TRUE(core::utworz_setup_ini());
    {
        // The block ends this connection's life before the data module is created.
        db::Connection c;
        c.setDatabaseName(databasePath());
        c.setUserName(QStringLiteral("SYSDBA"));
        // This is the same default password that a new setup.ini carries in encrypted form.
        c.setPassword(core::defaultAdminPassword());
        c.setPageSize(4096);
        c.createDatabase();
        // Procedures refer to tables, so each statement is committed before the next.
        for (const QString &s : coreSchemaStatements()) {
            db::Transaction t(c);
            t.start();
            db::Statement st(t, s);
            st.execute();
            t.commit();
        }
        c.close();
    }
    baza = std::make_unique<core::TBaza>();
    // The global is a plain pointer to what the fixture owns, so it is valid only until TearDown.
    core::Baza = baza.get();
}

void CoreDatabaseTest::TearDown()
{
    // Cleared before the object is destroyed, so that nothing can reach a dead module through the
    // global. The program folder is reset last.
    core::Baza = nullptr;
    baza.reset();
    ProgramFolderTest::TearDown();
}

void CoreDatabaseTest::sql(const QStringList &statements)
{
    db::Connection c;
    c.setDatabaseName(databasePath());
    c.setUserName(QStringLiteral("SYSDBA"));
    c.open();
    db::Transaction t(c);
    t.start();
    // All the statements share one transaction, and the commit is reached only when every one of
    // them has run. A statement that needs a table created by an earlier one belongs in a call of
    // its own.
    for (const QString &s : statements) {
        db::Statement st(t, s);
        st.execute();
    }
    t.commit();
}

QVariant CoreDatabaseTest::scalar(const QString &select)
{
    db::Connection c;
    c.setDatabaseName(databasePath());
    c.setUserName(QStringLiteral("SYSDBA"));
    c.open();
    db::Transaction t(c);
    t.start();
    db::Statement st(t, select);
    st.open();
    // The value is copied out before the commit, because committing closes the cursor. A select
    // without rows gives a null QVariant, the same as a NULL in the column.
    const QVariant v = st.fetch() ? st.value(st.fieldDef(0).name) : QVariant();
    t.commit();
    return v;
}

} // namespace kalvora::test
