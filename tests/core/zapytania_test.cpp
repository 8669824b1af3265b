// The query routines on a real embedded database: success paths, and failures that roll back, write
// error.txt and show "BŁĄD" (the retry notice for a lock conflict between two connections).
#include "core/baza.h"
#include "core/komunikaty.h"
#include "core/seams.h"
#include "core/zapytania.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "support/schema_database.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace kalvora::core;
namespace db = kalvora::db;
using kalvora::test::SchemaDatabaseTest;

namespace
{

// Runs the query routines on a dictionary of four rows with the keys 3, 5, 7 and 9. A test binds a
// data set or statement to a transaction, hands it to a routine, and then checks whether the
// transaction has ended, what another connection reads back through scalar, and what reached the
// boxes and error.txt. Some transactions belong to the test itself, while others are the data
// module's shared IBTransaction1. The clock and the default locale are process-wide, so they are
// replaced after the base SetUp and put back before the base TearDown.
class QueryRoutinesTest : public SchemaDatabaseTest
{
protected:
    // Distinct from the base fixture's private member of the same name: this one holds the handler
    // in force once the base SetUp has run.
    ClockHandler previousClock;
    void SetUp() override
    {
        SchemaDatabaseTest::SetUp();
        QLocale::setDefault(QLocale(QLocale::Swedish, QLocale::Sweden));
        // Log lines are expected to begin with exactly this moment, written 2021-03-03 14:05:09.
        previousClock = setClock([] { return QDateTime(QDate(2021, 3, 3), QTime(14, 5, 9)); });
        // A dictionary of our own beside the delivered kinds of referral.
        sql({QStringLiteral("DELETE FROM SL_SKIEROWANIE"),
             QStringLiteral("INSERT INTO SL_SKIEROWANIE (ID_SL_SKIEROWANIE, OPIS, STAN, DOMYSLNY) VALUES (7, "
                            "'Pierwsza', 'OK', 'N')"),
             QStringLiteral("INSERT INTO SL_SKIEROWANIE (ID_SL_SKIEROWANIE, OPIS, STAN, DOMYSLNY) VALUES (3, "
                            "'Druga', 'OK', 'T')"),
             QStringLiteral("INSERT INTO SL_SKIEROWANIE (ID_SL_SKIEROWANIE, OPIS, STAN, DOMYSLNY) VALUES (5, "
                            "'Trzecia', 'OK', 'T')"),
             QStringLiteral("INSERT INTO SL_SKIEROWANIE (ID_SL_SKIEROWANIE, OPIS, STAN, DOMYSLNY) VALUES (9, "
                            "'Czwarta', 'OK', 'N')")});
    }
    void TearDown() override
    {
        // Undone before the base TearDown, so that the base class finds the clock handler it left
        // in place.
        setClock(previousClock);
        QLocale::setDefault(QLocale::system());
        SchemaDatabaseTest::TearDown();
    }
    QByteArray log() { return bytesOf(QStringLiteral("error.txt")); }

    // Opens referral kind `id` through `q` (named `name` in the log) and changes its OPIS, ready to post.
    static bool editOpis(db::DataSet &q, const QString &name, int id, const QString &opis)
    {
        q.setObjectName(name);
        q.setSelectSql(QStringLiteral(
            "SELECT ID_SL_SKIEROWANIE, OPIS FROM SL_SKIEROWANIE WHERE ID_SL_SKIEROWANIE = :ID"));
        q.setModifySql(QStringLiteral(
            "UPDATE SL_SKIEROWANIE SET OPIS = :OPIS WHERE ID_SL_SKIEROWANIE = :OLD_ID_SL_SKIEROWANIE"));
        // The open comes first because there must be a row to edit; when it fails, the caller gets
        // false and nothing has been changed.
        if (!otworz_z_parametrem(id, q))
            return false;
        // Only the data set changes here. The new text goes to the database when zapisz_rekord or
        // zapisz_rekord_wlasny posts it, so a refused text or a locked row shows up there and not
        // in this helper.
        q.edit();
        q.setValue(QStringLiteral("OPIS"), opis);
        return true;
    }
};

TEST_F(QueryRoutinesTest, OpenRefreshAndParameterisedOpen)
{
    db::Transaction t(baza->IB_Baza);
    db::DataSet p_poradnie(t);
    p_poradnie.setObjectName(QStringLiteral("p_poradnie"));
    // By OPIS the rows run Czwarta 9, Druga 3, Pierwsza 7, Trzecia 5. Both 3 and 5 are marked T,
    // so the default found below depends on this order.
    p_poradnie.setSelectSql(
        QStringLiteral("SELECT ID_SL_SKIEROWANIE, OPIS, DOMYSLNY FROM SL_SKIEROWANIE ORDER BY OPIS"));
    ASSERT_TRUE(otworz_zapytanie(p_poradnie));
    EXPECT_TRUE(p_poradnie.isOpen());
    EXPECT_EQ(p_poradnie.field(0).toInt(), 9); // Czwarta
    EXPECT_EQ(podaj_domyslny(p_poradnie), 3);  // the first marked row in the query's order

    // The first argument is the key to stand on after the refresh: 5 moves the cursor from the
    // first row to the last, Trzecia.
    ASSERT_TRUE(odswiez_zapytanie(5, p_poradnie));
    EXPECT_EQ(p_poradnie.field(QStringLiteral("OPIS")).toString(), QStringLiteral("Trzecia"));
    ASSERT_TRUE(odswiez_zapytanie(12345, p_poradnie)); // no such row: stays on the first
    EXPECT_EQ(p_poradnie.field(0).toInt(), 9);

    db::DataSet p_jedna(t);
    p_jedna.setObjectName(QStringLiteral("p_jedna"));
    p_jedna.setSelectSql(
        QStringLiteral("SELECT ID_SL_SKIEROWANIE, OPIS FROM SL_SKIEROWANIE WHERE ID_SL_SKIEROWANIE = :ID"));
    ASSERT_TRUE(otworz_z_parametrem(7, p_jedna));
    EXPECT_EQ(p_jedna.field(QStringLiteral("OPIS")).toString(), QStringLiteral("Pierwsza"));
    // The set still holds row 7 from the open above, so this also shows that a new key replaces
    // the old result.
    ASSERT_TRUE(otworz_z_parametrem_w_transakcji(3, p_jedna));
    EXPECT_EQ(p_jedna.field(QStringLiteral("OPIS")).toString(), QStringLiteral("Druga"));
    // No log file at all means that none of the opens counted as a failure, not even the refresh
    // with the unknown key 12345.
    EXPECT_FALSE(QFile::exists(sciezka_error_txt()));
}

TEST_F(QueryRoutinesTest, ParameterisedOpenInTransactionKeepsPendingWork)
{
    db::Transaction t(baza->IB_Baza);
    // Started by hand, so that there is uncommitted work in the transaction before the routine
    // under test gets it.
    t.start();
    {
        db::Statement pending(
            t, QStringLiteral("UPDATE SL_SKIEROWANIE SET OPIS = 'Zmieniona' WHERE ID_SL_SKIEROWANIE = 7"));
        pending.execute();
    }
    db::DataSet p_jedna(t);
    p_jedna.setObjectName(QStringLiteral("p_jedna"));
    p_jedna.setSelectSql(
        QStringLiteral("SELECT ID_SL_SKIEROWANIE, OPIS FROM SL_SKIEROWANIE WHERE ID_SL_SKIEROWANIE = :ID"));
    ASSERT_TRUE(otworz_z_parametrem_w_transakcji(7, p_jedna));
    // Only t can see its uncommitted update, so reading Zmieniona shows that the routine did not
    // roll the transaction back first.
    EXPECT_EQ(p_jedna.field(QStringLiteral("OPIS")).toString(), QStringLiteral("Zmieniona"));
    // Had the routine committed the update, this rollback could not bring Pierwsza back.
    t.rollback();
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT OPIS FROM SL_SKIEROWANIE WHERE ID_SL_SKIEROWANIE = 7")).toString(),
        QStringLiteral("Pierwsza"));
}

TEST_F(QueryRoutinesTest, DefaultRowOfADictionary)
{
    sql(QStringLiteral("UPDATE SL_SKIEROWANIE SET DOMYSLNY = 'N'"));
    db::Transaction t(baza->IB_Baza);
    db::DataSet q(t);
    // Descending keys give 9, 7, 5, 3. The dictionary has no key 1, so the 1 expected below cannot
    // have come from a row.
    q.setSelectSql(QStringLiteral(
        "SELECT ID_SL_SKIEROWANIE, DOMYSLNY FROM SL_SKIEROWANIE ORDER BY ID_SL_SKIEROWANIE DESC"));
    ASSERT_TRUE(otworz_zapytanie(q));
    q.last();
    EXPECT_EQ(podaj_domyslny(q), 1); // none marked: 1, whatever the first key is
    sql(QStringLiteral("UPDATE SL_SKIEROWANIE SET DOMYSLNY = 'T' WHERE ID_SL_SKIEROWANIE = 3"));
    // Opened again to read the mark that sql has just committed on another connection; the rows
    // fetched earlier do not hold it.
    ASSERT_TRUE(otworz_zapytanie(q));
    q.last();
    EXPECT_EQ(podaj_domyslny(q), 3); // found from the first row on, wherever the cursor was
}

TEST_F(QueryRoutinesTest, FailedOpenRollsBackLogsAndShows)
{
    db::Transaction t(baza->IB_Baza);
    db::DataSet p_wizyty(t);
    p_wizyty.setObjectName(QStringLiteral("p_wizyty"));
    p_wizyty.setSelectSql(QStringLiteral("SELECT NO_SUCH_COLUMN FROM WIZYTA"));
    EXPECT_FALSE(otworz_zapytanie(p_wizyty));
    // The caller never started or ended t itself: the routine must not leave it active after a
    // failure.
    EXPECT_FALSE(t.isActive());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, QStringLiteral("BŁĄD"));
    EXPECT_EQ(boxes.shown[0].icon, QMessageBox::Critical);
    EXPECT_TRUE(boxes.shown[0].text.contains(QLatin1String("NO_SUCH_COLUMN")));
    const QByteArray line = log();
    // A log line is the date and time, the data set's object name in brackets, a space and the
    // message, closed by CR LF.
    EXPECT_TRUE(line.startsWith("2021-03-03 14:05:09[p_wizyty] ")) << line.toStdString();
    EXPECT_TRUE(line.contains("NO_SUCH_COLUMN"));
    EXPECT_TRUE(line.endsWith("\r\n"));

    db::DataSet p_bez(t);
    p_bez.setObjectName(QStringLiteral("p_bez"));
    p_bez.setSelectSql(QStringLiteral("SELECT ID_SL_SKIEROWANIE FROM SL_SKIEROWANIE"));
    // The value 1 has no parameter to go to. The routine reports this like a failed select, by
    // returning false and logging under the set's name.
    EXPECT_FALSE(otworz_z_parametrem(1, p_bez)); // a select without a parameter
    EXPECT_TRUE(log().contains("[p_bez] "));
}

TEST_F(QueryRoutinesTest, PostingCommitsTheRightTransaction)
{
    db::Transaction own(baza->IB_Baza);
    db::DataSet p_poradnia(own);
    ASSERT_TRUE(editOpis(p_poradnia, QStringLiteral("p_poradnia"), 7, QStringLiteral("Własna")));
    ASSERT_TRUE(zapisz_rekord_wlasny(p_poradnia)) << log().toStdString();
    // The data set's own transaction was committed, not the shared one. The value is then read on
    // another connection, which sees only committed work.
    EXPECT_FALSE(own.isActive());
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT OPIS FROM SL_SKIEROWANIE WHERE ID_SL_SKIEROWANIE = 7")).toString(),
        QStringLiteral("Własna"));

    // A query bound to the shared write transaction is committed by zapisz_rekord.
    db::DataSet p_wspolna(baza->IBTransaction1);
    ASSERT_TRUE(editOpis(p_wspolna, QStringLiteral("p_wspolna"), 3, QStringLiteral("Wspólna")));
    ASSERT_TRUE(zapisz_rekord(p_wspolna));
    EXPECT_FALSE(baza->IBTransaction1.isActive());
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT OPIS FROM SL_SKIEROWANIE WHERE ID_SL_SKIEROWANIE = 3")).toString(),
        QStringLiteral("Wspólna"));

    db::Statement polecenie(baza->IBTransaction1,
                            QStringLiteral("DELETE FROM SL_SKIEROWANIE WHERE ID_SL_SKIEROWANIE = 9"));
    // A statement is logged under the name given here as the second argument, where the data sets
    // above use their object name.
    ASSERT_TRUE(wykonaj_polecenie(polecenie, QStringLiteral("u_usun")));
    // Four rows less the deleted 9 leave 3, and the count comes from another connection, so the
    // routine must have committed.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM SL_SKIEROWANIE")).toInt(), 3);
    EXPECT_FALSE(QFile::exists(sciezka_error_txt()));
}

TEST_F(QueryRoutinesTest, ATextTheDatabaseCannotHoldIsRefusedShownAndLoggedAndNothingIsSaved)
{
    db::DataSet p_wspolna(baza->IBTransaction1);
    // The edit itself succeeds even with the emoji in the text, because the refusal comes only at
    // posting.
    ASSERT_TRUE(editOpis(p_wspolna, QStringLiteral("p_wspolna"), 3, QString::fromUtf8("Poradnia 😀")));
    EXPECT_FALSE(zapisz_rekord(p_wspolna));
    EXPECT_FALSE(baza->IBTransaction1.isActive());
    // Stops the test when no box was shown, since back() on an empty list is undefined.
    ASSERT_FALSE(boxes.shown.empty());
    EXPECT_EQ(boxes.shown.back().caption, QStringLiteral("BŁĄD"));
    EXPECT_TRUE(boxes.shown.back().text.contains(QString::fromUtf8("„😀”")))
        << boxes.shown.back().text.toStdString();
    EXPECT_TRUE(log().contains("[p_wspolna]")) << log().toStdString();
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT OPIS FROM SL_SKIEROWANIE WHERE ID_SL_SKIEROWANIE = 3")).toString(),
        QStringLiteral("Druga"));
}

TEST_F(QueryRoutinesTest, LockConflictShowsTheRetryNoticeAndLogsTheEngineText)
{
    // Another desk holds an uncommitted change of the same row.
    const auto otherDesk = database->connect();
    // Kept open on a second connection: as long as it neither commits nor rolls back, its update
    // holds row 7.
    db::Transaction held(*otherDesk);
    held.start();
    db::Statement change(
        held, QStringLiteral("UPDATE SL_SKIEROWANIE SET OPIS = 'Inna' WHERE ID_SL_SKIEROWANIE = 7"));
    change.execute();

    db::Transaction own(baza->IB_Baza);
    // With nowait the engine reports the conflict at once. A waiting transaction would block on
    // held, which this same thread ends only further down. It is set before editOpis, because
    // opening the data set puts the transaction to use.
    own.setParams({QStringLiteral("nowait")});
    db::DataSet p_poradnia(own);
    // Row 7 can still be read and edited while the other desk holds it; the conflict is met when
    // the change is posted.
    ASSERT_TRUE(editOpis(p_poradnia, QStringLiteral("p_poradnia"), 7, QStringLiteral("Moja")));
    EXPECT_FALSE(zapisz_rekord_wlasny(p_poradnia));
    EXPECT_FALSE(own.isActive());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("Blokada transakcji... \rSpróbój za chwilę...."));
    // The box gives only the notice, so the engine's words, deadlock and concurrent, are looked
    // for in the log.
    const QByteArray line = log();
    EXPECT_TRUE(line.startsWith("2021-03-03 14:05:09[p_poradnia] deadlock")) << line.toStdString();
    EXPECT_TRUE(line.contains("concurrent")) << line.toStdString();
    held.rollback();

    // The same conflict through zapisz_rekord names the error's class before the message.
    held.start();
    // The rollback released row 7, so the same statement is run again in the restarted transaction
    // to hold it once more.
    change.execute();
    db::DataSet p_wspolna(baza->IBTransaction1);
    baza->IBTransaction1.setParams({QStringLiteral("nowait")});
    ASSERT_TRUE(editOpis(p_wspolna, QStringLiteral("p_wspolna"), 7, QStringLiteral("Moja")));
    EXPECT_FALSE(zapisz_rekord(p_wspolna));
    EXPECT_FALSE(baza->IBTransaction1.isActive());
    EXPECT_TRUE(log().contains("[p_wspolna] DbError...deadlock")) << log().toStdString();
    // The user reads the retry notice here too; the class and the engine's text stay in error.txt.
    EXPECT_EQ(boxes.shown.back().text, QStringLiteral("Blokada transakcji... \rSpróbój za chwilę...."));
    held.rollback();
}

TEST_F(QueryRoutinesTest, SettingsKeptInTheDatabase)
{
    struct Case {
        const char *wartosc;
        bool numbered;
    } cases[] = {{"T", true}, {"N", false}, {"t", false}, {nullptr, false}};
    // Only a capital T counts as numbered: N, a small t and a missing row all give false.
    for (const Case &c : cases) {
        sql(QStringLiteral("DELETE FROM KONFIGURACJA_RECEPTY"));
        if (c.wartosc)
            sql(QStringLiteral("INSERT INTO KONFIGURACJA_RECEPTY VALUES (3, '%1')")
                    .arg(QLatin1String(c.wartosc)));
        // This row says T in every round, so the false results come out only if the routine reads
        // the row for 3 and not just any row.
        sql(QStringLiteral("INSERT INTO KONFIGURACJA_RECEPTY VALUES (0, 'T')"));
        EXPECT_EQ(czy_recepty_numerowane(), c.numbered) << (c.wartosc ? c.wartosc : "none");
    }
    // Four states are tried in turn: no row, NULL, 1 and 2. Only 1 turns the check on, so another
    // non-zero number is not enough.
    sql(QStringLiteral("DELETE FROM EWUS_DANE"));
    EXPECT_FALSE(czy_weryfikacja_ewus()); // no row
    sql(QStringLiteral("INSERT INTO EWUS_DANE (ID_EWUS_DANE, AUTOMAT) VALUES (1, NULL)"));
    EXPECT_FALSE(czy_weryfikacja_ewus());
    sql(QStringLiteral("UPDATE EWUS_DANE SET AUTOMAT = 1"));
    EXPECT_TRUE(czy_weryfikacja_ewus());
    sql(QStringLiteral("UPDATE EWUS_DANE SET AUTOMAT = 2"));
    EXPECT_FALSE(czy_weryfikacja_ewus());
}

// A window's destructor commits every transaction still active; one the engine refuses is logged under
// its name and the next is committed even so.
TEST_F(QueryRoutinesTest, ClosingCommitLogsARefusedCommitAndGoesOn)
{
    // Both patients are named JAN, which is the repeated value that the unique index on IMIE
    // cannot accept.
    addKowalski();
    addPatient(QStringLiteral("NOWAK"), QStringLiteral("JAN"), QStringLiteral("90010112345"),
               QDate(1990, 1, 1));
    db::Transaction refused(baza->IB_Baza);
    db::Transaction next(baza->IB_Baza);
    refused.start();
    next.start();
    {
        // A unique index over repeated values is built, and refused, only at commit.
        db::Statement st(refused, QStringLiteral("CREATE UNIQUE INDEX IX_TEST_IMIE ON PACJENT (IMIE)"));
        st.execute();
        db::Statement insert(next,
                             QStringLiteral("INSERT INTO SL_SKIEROWANIE (ID_SL_SKIEROWANIE, OPIS, STAN, "
                                            "DOMYSLNY) VALUES (11, 'Piąta', 'OK', 'N')"));
        // Both statements go out of scope right after this, before their transactions are ended.
        insert.execute();
    }
    // The refused transaction stands first on purpose of the check: if its failure stopped the
    // routine, next would stay active and row 11 would not be found.
    zatwierdz_przy_zamknieciu({{"refused", &refused}, {"next", &next}});
    EXPECT_TRUE(log().contains("[refused] ")) << log().toStdString();
    EXPECT_FALSE(log().contains("[next] "));
    EXPECT_FALSE(next.isActive());
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT OPIS FROM SL_SKIEROWANIE WHERE ID_SL_SKIEROWANIE = 11")).toString(),
        QStringLiteral("Piąta"));
    // Ends the transaction if the refused commit left it active, so that it is not still open when
    // the fixture takes the database down.
    if (refused.isActive())
        refused.rollback();
}

} // namespace
