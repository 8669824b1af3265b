/*
 * Gives each test a fresh database at the schema version its class asks for, along with the data
 * module on top and helpers that insert rows. SetUp fixes the clock, creates the database, points
 * setup.ini at it and then publishes a TBaza through core::Baza. The helpers open their own
 * connection from the database object and commit before returning, so the module under test can
 * see their rows. TearDown releases everything in reverse.
 */
#include "support/schema_database.h"

#include "core/ustawienia.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/text/ini.h"

namespace kalvora::test
{
namespace
{

// GEN_ID with step 1 advances the generator and returns the new value; RDB$DATABASE has a single
// row, so one fetch is enough. The name is pasted into the SQL because a generator can't be passed
// as a parameter, so hand in only fixed names. A number once taken is not given back by a
// rollback.
int nextValue(db::Transaction &t, const char *generator)
{
    db::Statement key(t,
                      QStringLiteral("SELECT GEN_ID(%1, 1) FROM RDB$DATABASE").arg(QLatin1String(generator)));
    key.open();
    key.fetch();
    return key.field(0).toInt();
}

} // namespace

void SchemaDatabaseTest::SetUp()
{
    ProgramFolderTest::SetUp();
    // The clock is process-wide, so the previous handler is kept for TearDown.
    previousClock = core::setClock([] { return now(); });
    database = std::make_unique<testdb::FreshDatabase>(schemaVersion());
    ASSERT_TRUE(core::utworz_setup_ini());
    // utworz_setup_ini() has written its default path; this replaces it with the fresh database
    // before the module is built.
    ASSERT_TRUE(text::writeIniString(core::sciezka_setup_ini(), "POLACZENIE", "Baza_DB", database->path()));
    baza = std::make_unique<core::TBaza>();
    core::Baza = baza.get();
}

void SchemaDatabaseTest::TearDown()
{
    // The global goes first, then the module, and only then the database the module works on.
    core::Baza = nullptr;
    baza.reset();
    database.reset();
    core::setClock(previousClock);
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
    // Read before the commit closes the cursor; no row gives a null QVariant.
    const QVariant v = st.fetch() ? st.field(0).toVariant() : QVariant();
    t.commit();
    return v;
}

// The caller picks the id and GEN_PACJENT is not advanced, so a patient added later through the
// other overload may draw the same number.
void SchemaDatabaseTest::addPatient(int id, const QString &pesel, const QString &stan)
{
    auto c = database->connect();
    db::Transaction t(*c);
    t.start();
    db::Statement st(t,
                     QStringLiteral("INSERT INTO PACJENT (ID_PACJENT, NAZWISKO, IMIE, PESEL, GRUPA_KRWI_ID, "
                                    "UBEZPIECZENIE_ID, UPRAWNIENIA_ID, KASA_CHORYCH, STAN) "
                                    "VALUES (:ID, 'NOWAK', 'ANNA', :PESEL, 1, 1, 1, 1, :STAN)"));
    st.param(QStringLiteral("ID")).setInt(id);
    st.param(QStringLiteral("PESEL")).setString(pesel);
    // Only a null QString is stored as NULL; an empty but non-null one is stored as empty text.
    if (stan.isNull())
        st.param(QStringLiteral("STAN")).setNull();
    else
        st.param(QStringLiteral("STAN")).setString(stan);
    st.execute();
    t.commit();
}

// Draws the id from GEN_PACJENT in the same transaction as the insert and returns it for use in
// addVisit. The columns without a parameter get fixed values.
int SchemaDatabaseTest::addPatient(const QString &nazwisko, const QString &imie, const QString &pesel,
                                   const QDate &urodzony, const QString &stan, const QString &info)
{
    auto connection = database->connect();
    db::Transaction t(*connection);
    t.start();
    const int id = nextValue(t, "GEN_PACJENT");
    db::Statement st(
        t,
        QStringLiteral("INSERT INTO PACJENT (ID_PACJENT, NAZWISKO, IMIE, PESEL, DATA_URODZENIA, PLEC, ULICA, "
                       "KOD_POCZTOWY, MIASTO, GRUPA_KRWI_ID, UBEZPIECZENIE_ID, UPRAWNIENIA_ID, KASA_CHORYCH, "
                       "NR_KARTY, STAN, INFO) VALUES (:ID, :NAZWISKO, :IMIE, :PESEL, :DATA, 0, 'DŁUGA 1', "
                       "'35-001', 'RZESZÓW', 1, 1, 1, 9, 'BRAK', :STAN, :INFO)"));
    st.param(QStringLiteral("ID")).setInt(id);
    st.param(QStringLiteral("NAZWISKO")).setString(nazwisko);
    st.param(QStringLiteral("IMIE")).setString(imie);
    st.param(QStringLiteral("PESEL")).setString(pesel);
    st.param(QStringLiteral("DATA")).setDate(urodzony);
    st.param(QStringLiteral("STAN")).setString(stan);
    // Empty text counts as no value here, unlike stan in the other overload, where only a null
    // string does.
    if (info.isEmpty())
        st.param(QStringLiteral("INFO")).setNull();
    else
        st.param(QStringLiteral("INFO")).setString(info);
    st.execute();
    t.commit();
    return id;
}

// Every visit is entered for PERSONEL_ID 1.
int SchemaDatabaseTest::addVisit(int pacjentId, const QString &stan, const QDateTime &start)
{
    auto connection = database->connect();
    db::Transaction t(*connection);
    t.start();
    const int id = nextValue(t, "GEN_WIZYTA");
    db::Statement st(
        t, QStringLiteral("INSERT INTO WIZYTA (ID_WIZYTA, PACJENT_ID, PERSONEL_ID, STAN, DATA_START) "
                          "VALUES (:ID, :PACJENT, 1, :STAN, :START)"));
    st.param(QStringLiteral("ID")).setInt(id);
    st.param(QStringLiteral("PACJENT")).setInt(pacjentId);
    st.param(QStringLiteral("STAN")).setString(stan);
    // An invalid QDateTime stands for a visit without a start. Writing NULL explicitly also keeps
    // a column default from filling the field in.
    if (start.isValid())
        st.param(QStringLiteral("START")).setDateTime(start);
    else
        st.param(QStringLiteral("START")).setNull();
    st.execute();
    t.commit();
    return id;
}

} // namespace kalvora::test
