/*
 * Gives each patient test a program folder, a fixed clock, a fresh database and scripted message
 * boxes, and takes them down afterwards. The program reaches the database through core::Baza,
 * while sql, scalar and addPatient each open a connection of their own and commit before
 * returning, so a window can read their rows at once and they see nothing it has not committed.
 */
#include "patients_fixture.h"

#include "core/program_folder.h"
#include "database/support/fresh_database.h"
#include "platform/db/connection.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QFile>
#include <QTest>

namespace kalvora::test
{

void typeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        // Characters below 0x80 go as real key clicks, so "\b" acts as Backspace. Others, such as
        // "ł", fit no char, so press and release carry them as text.
        if (c.unicode() < 0x80) {
            QTest::keyClick(widget, char(c.unicode()));
        } else {
            QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
}

void PatientsTest::SetUp()
{
    ASSERT_TRUE(home.isValid());
    core::setProgramFolder(home.path());
    // The former clock is kept for TearDown to put back.
    previousClock = core::setClock([] { return QDateTime(today(), QTime(9, 30)); });
    database = std::make_unique<testdb::FreshDatabase>(166);
    baza = std::make_unique<core::TBaza>();
    testdb::configureConnection(baza->IB_Baza, database->path());
    core::Baza = baza.get();
    boxes = std::make_unique<core::ScriptedMessages>();
}

void PatientsTest::TearDown()
{
    // The global pointer is cleared before its object goes, and the connection goes before the
    // database it uses.
    boxes.reset();
    core::Baza = nullptr;
    baza.reset();
    database.reset();
    core::setClock(previousClock);
    core::setProgramFolder({});
}

void PatientsTest::sql(const QStringList &statements)
{
    auto connection = database->connect();
    db::Transaction t(*connection);
    t.start();
    // One transaction for the whole list: the statements are committed together.
    for (const QString &s : statements) {
        db::Statement st(t, s);
        st.execute();
    }
    t.commit();
}

QVariant PatientsTest::scalar(const QString &select)
{
    auto connection = database->connect();
    db::Transaction t(*connection);
    t.start();
    db::Statement st(t, select);
    st.open();
    // No row gives an invalid QVariant, which toInt() turns into 0.
    const QVariant value = st.fetch() ? st.field(0).toVariant() : QVariant();
    t.commit();
    return value;
}

int PatientsTest::addPatient(const QString &nazwisko, const QString &imie, const QString &pesel,
                             const QDate &urodzony, const QString &stan, const QString &info)
{
    auto connection = database->connect();
    db::Transaction t(*connection);
    t.start();
    db::Statement key(t, QStringLiteral("SELECT GEN_ID(GEN_PACJENT, 1) FROM RDB$DATABASE"));
    key.open();
    // RDB$DATABASE holds exactly one row, so the fetch yields one key.
    key.fetch();
    const int id = key.field(0).toInt();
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
    // An empty note is stored as NULL, not as empty text.
    if (info.isEmpty())
        st.param(QStringLiteral("INFO")).setNull();
    else
        st.param(QStringLiteral("INFO")).setString(info);
    st.execute();
    t.commit();
    return id;
}

QByteArray PatientsTest::fileBytes(const QString &name) const
{
    QFile f(home.filePath(name));
    // A missing file reads as empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace kalvora::test
