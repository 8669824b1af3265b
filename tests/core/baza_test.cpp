// The data module on a real embedded database: the login check with both password forms, the PESEL
// check, keys, dictionary additions, closing old visits and the shared read transaction.
#include "core/baza.h"
#include "core/hasla.h"
#include "core/komunikaty.h"
#include "core/seams.h"
#include "core/ustawienia.h"
#include "core/zapytania.h"
#include "platform/db/dataset.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/text/ini.h"
#include "support/schema_database.h"
#include "support/windows.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace kalvora::core;
using kalvora::db::DbError;
namespace db = kalvora::db;
using kalvora::test::SchemaDatabaseTest;
using DataModuleTest = SchemaDatabaseTest;

namespace
{

// The tests call the data module and then check what reached the database through scalar(), beside
// the value the call returned. This class adds staff rows for the login tests; the others use the
// plain schema database. Several tests leave a statement pending in the shared IBTransaction1 and
// then make a call: the login and the PESEL check must leave that work alone, while zapisz_do_bazy
// ends the transaction either way. Failures are looked for in boxes.shown and error.txt.
class AutoryzacjaTest : public SchemaDatabaseTest
{
protected:
    void SetUp() override
    {
        SchemaDatabaseTest::SetUp();
        // Each row stands for one kind of account: 11 has the old digest, 12 is marked as deleted,
        // 13 has a null STAN, 14 has an apostrophe in its login, 15 has the digest in lower case,
        // 16 has the new hash with Polish letters in the password, and 17 has no password at all.
        sql({QStringLiteral("INSERT INTO PERSONEL (ID_PERSONEL, ID_ZAKLAD_OPIEKI, NAZWA, NAZWISKO, IMIE, "
                            "HASLO, STAN) VALUES (11, 1, 'jan', 'Kowalski', 'Jan', '%1', 'OK')")
                 .arg(skrot_md5(QStringLiteral("abcd"))),
             QStringLiteral("INSERT INTO PERSONEL (ID_PERSONEL, ID_ZAKLAD_OPIEKI, NAZWA, NAZWISKO, IMIE, "
                            "HASLO, STAN) VALUES (12, 1, 'usuniety', 'U', 'U', '%1', 'USUN')")
                 .arg(skrot_md5(QStringLiteral("x"))),
             QStringLiteral("INSERT INTO PERSONEL (ID_PERSONEL, ID_ZAKLAD_OPIEKI, NAZWA, NAZWISKO, IMIE, "
                            "HASLO, STAN) VALUES (13, 1, 'bezstanu', 'B', 'B', '%1', NULL)")
                 .arg(skrot_md5(QStringLiteral("x"))),
             QStringLiteral("INSERT INTO PERSONEL (ID_PERSONEL, ID_ZAKLAD_OPIEKI, NAZWA, NAZWISKO, IMIE, "
                            "HASLO, STAN) VALUES (14, 1, 'o''brien', 'O', 'O', '%1', 'OK')")
                 .arg(skrot_md5(QStringLiteral("q"))),
             QStringLiteral("INSERT INTO PERSONEL (ID_PERSONEL, ID_ZAKLAD_OPIEKI, NAZWA, NAZWISKO, IMIE, "
                            "HASLO, STAN) VALUES (15, 1, 'male', 'M', 'M', '%1', 'OK')")
                 .arg(skrot_md5(QStringLiteral("x")).toLower()),
             QStringLiteral("INSERT INTO PERSONEL (ID_PERSONEL, ID_ZAKLAD_OPIEKI, NAZWA, NAZWISKO, IMIE, "
                            "HASLO, STAN) VALUES (16, 1, 'nowa', 'N', 'N', '%1', 'OK')")
                 .arg(hashStaffPassword(QStringLiteral("Zażółć"))),
             QStringLiteral("INSERT INTO PERSONEL (ID_PERSONEL, ID_ZAKLAD_OPIEKI, NAZWA, NAZWISKO, IMIE, "
                            "HASLO, STAN) VALUES (17, 1, 'pusty', 'P', 'P', NULL, 'OK')")});
    }
};

TEST_F(AutoryzacjaTest, AcceptsOnlyLiveStaffWithTheRightPassword)
{
    // The logins with quotes must be compared as plain text. "jan' --" is refused although "abcd"
    // is the right password for jan, while "o'brien" is found as an ordinary name.
    struct Case {
        QString login, password;
        int id; // 0: refused
    } cases[] = {
        {QStringLiteral("nowa"), QStringLiteral("Zażółć"), 16},
        {QStringLiteral("nowa"), QStringLiteral("Zazolc"), 0},
        {QStringLiteral("usuniety"), QStringLiteral("x"), 0},
        {QStringLiteral("bezstanu"), QStringLiteral("x"), 0}, // a null STAN never passes "<> 'USUN'"
        {QStringLiteral("male"), QStringLiteral("x"), 0},     // the digest comparison is case-sensitive
        {QStringLiteral("pusty"), QString(), 0},
        {QStringLiteral("' or '1'='1"), QStringLiteral("x"), 0},
        {QStringLiteral("jan' --"), QStringLiteral("abcd"), 0},
        {QStringLiteral("nikt"), QString(), 0},
        {QString(), QString(), 0},
        {QStringLiteral("o'brien"), QStringLiteral("q"), 14},
    };
    for (const Case &c : cases) {
        // Both fields get marker values before each attempt, since a refusal must leave them as
        // they were. For "usuniety" ID_login stays 99 and Login stays "before"; for "nowa" they
        // become 16 and "nowa".
        baza->Login = QStringLiteral("before");
        baza->ID_login = 99;
        const bool ok = baza->autoryzacja(c.login, c.password);
        EXPECT_EQ(ok, c.id != 0) << c.login.toStdString();
        EXPECT_EQ(baza->ID_login, c.id ? c.id : 99) << c.login.toStdString();
        EXPECT_EQ(baza->Login, c.id ? c.login : QStringLiteral("before")) << c.login.toStdString();
    }
}

TEST_F(AutoryzacjaTest, LegacyDigestIsReplacedAtTheFirstLogin)
{
    // The old digest covers half of the password: "abxy" shares it with "abcd".
    EXPECT_EQ(skrot_md5(QStringLiteral("abxy")),
              scalar(QStringLiteral("SELECT HASLO FROM PERSONEL WHERE ID_PERSONEL = 11")).toString());
    // The old digest is still accepted once, and this same call replaces it with the new hash.
    ASSERT_TRUE(baza->autoryzacja(QStringLiteral("jan"), QStringLiteral("abcd")));
    EXPECT_EQ(baza->Login, QStringLiteral("jan"));
    EXPECT_EQ(baza->ID_login, 11);

    const QString stored =
        scalar(QStringLiteral("SELECT HASLO FROM PERSONEL WHERE ID_PERSONEL = 11")).toString();
    EXPECT_TRUE(stored.startsWith(QLatin1String("$argon2id$"))) << stored.toStdString();
    // Now checked against the new hash, which covers the whole password, so "abxy" no longer
    // passes for "abcd".
    EXPECT_TRUE(baza->autoryzacja(QStringLiteral("jan"), QStringLiteral("abcd")));
    EXPECT_FALSE(baza->autoryzacja(QStringLiteral("jan"), QStringLiteral("abxy")));
    // Neither the successful nor the refused login wrote the hash again; a new one would differ
    // because of its random salt.
    EXPECT_EQ(scalar(QStringLiteral("SELECT HASLO FROM PERSONEL WHERE ID_PERSONEL = 11")).toString(), stored);
    // Nothing about the password went into the log.
    EXPECT_FALSE(QFile::exists(sciezka_error_txt()));
}

TEST_F(AutoryzacjaTest, PasswordUpgradeLeavesTheSharedWorkAloneAndNeverWaitsForALock)
{
    // A window's pending change in the shared write transaction is not the login's to commit.
    baza->IBTransaction1.start();
    {
        // The block ends the statement's life before the transaction it belongs to is rolled back.
        db::Statement pending(baza->IBTransaction1,
                              QStringLiteral("UPDATE PERSONEL SET IMIE = 'Oczekuje' WHERE ID_PERSONEL = 14"));
        pending.execute();
    }
    // Another desk is editing the row of the member of staff who logs in.
    const auto otherDesk = database->connect();
    // The uncommitted update keeps row 11 locked. It has to stay open during the login below, or
    // the password upgrade would meet no obstacle.
    db::Transaction held(*otherDesk);
    held.start();
    db::Statement editing(held, QStringLiteral("UPDATE PERSONEL SET IMIE = 'Inna' WHERE ID_PERSONEL = 11"));
    editing.execute();

    // The right password is enough to get in: the upgrade that cannot be written neither delays
    // nor fails the login.
    ASSERT_TRUE(baza->autoryzacja(QStringLiteral("jan"), QStringLiteral("abcd")));
    EXPECT_EQ(baza->ID_login, 11);
    EXPECT_TRUE(baza->IBTransaction1.isActive());
    // Had the login committed the shared transaction, the rollback would come too late and the
    // name would read "Oczekuje" instead of "O".
    baza->IBTransaction1.rollback();
    EXPECT_EQ(scalar(QStringLiteral("SELECT IMIE FROM PERSONEL WHERE ID_PERSONEL = 14")).toString(),
              QStringLiteral("O"));
    // The upgrade waits for the next login; only the log knows.
    EXPECT_EQ(scalar(QStringLiteral("SELECT HASLO FROM PERSONEL WHERE ID_PERSONEL = 11")).toString(),
              skrot_md5(QStringLiteral("abcd")));
    // The failed upgrade is noted in the log file, while the person logging in sees no message.
    EXPECT_TRUE(bytesOf(QStringLiteral("error.txt")).contains("[autoryzacja] ")) << "the log line";
    EXPECT_TRUE(boxes.shown.empty());

    // With the lock gone, the next login carries out the upgrade that was put off.
    held.rollback();
    ASSERT_TRUE(baza->autoryzacja(QStringLiteral("jan"), QStringLiteral("abcd")));
    EXPECT_TRUE(scalar(QStringLiteral("SELECT HASLO FROM PERSONEL WHERE ID_PERSONEL = 11"))
                    .toString()
                    .startsWith(QLatin1String("$argon2id$")));
}

TEST_F(DataModuleTest, UnreachableDatabaseErrorsEscapeTheLoginCheck)
{
    // The setting must be written before the second data module is used, so that its first
    // connection goes to a database that does not exist.
    ASSERT_TRUE(kalvora::text::writeIniString(sciezka_setup_ini(), "POLACZENIE", "Baza_DB",
                                              file(QStringLiteral("missing/NONE.FDB"))));
    TBaza other;
    // The error must not turn into false, which would look like a wrong password.
    EXPECT_THROW(other.autoryzacja(QStringLiteral("jan"), QStringLiteral("x")), DbError);
    EXPECT_TRUE(other.Login.isEmpty());
}

TEST_F(DataModuleTest, PeselIsTakenOnlyByAnotherLivePatient)
{
    // Four patients, one for each state that matters: deleted, live, null STAN and "NOWY", which
    // counts as live.
    addPatient(1, QStringLiteral("80010112345"), QStringLiteral("USUN"));
    addPatient(2, QStringLiteral("90020212345"), QStringLiteral("OK"));
    addPatient(3, QStringLiteral("70030312345"), QString());
    addPatient(4, QStringLiteral("60040412345"), QStringLiteral("NOWY"));
    // self is the patient to leave out of the search, 0 for none. The number 90020212345 is free
    // for patient 2, who owns it, and taken for patient 5.
    struct Case {
        const char *pesel;
        int self;
        bool taken;
    } cases[] = {
        {"80010112345", 0, false}, // only a deleted patient has it
        {"90020212345", 2, false}, // the patient itself
        {"90020212345", 0, true},  {"90020212345", 5, true},
        {"70030312345", 0, false}, // a null STAN is never "<> 'USUN'"
        {"60040412345", 0, true},  {"' or '1'='1", 0, false},
        {"00000000000", 0, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(baza->spr_pesel_baza(QString::fromLatin1(c.pesel), c.self), c.taken)
            << c.pesel << " " << c.self;
}

TEST_F(DataModuleTest, PeselCheckSeesWhatOtherDesksCommittedSince)
{
    // This first check finds nothing, and it must not leave behind a snapshot that would hide the
    // patient added next.
    EXPECT_FALSE(baza->spr_pesel_baza(QStringLiteral("85050512345"), 0));
    addPatient(8, QStringLiteral("85050512345"), QStringLiteral("OK")); // another connection, committed
    EXPECT_TRUE(baza->spr_pesel_baza(QStringLiteral("85050512345"), 0));

    // Work a window has pending in the shared transaction is neither committed nor lost by the check.
    baza->IBTransaction1.start();
    {
        kalvora::db::Statement pending(
            baza->IBTransaction1, QStringLiteral("UPDATE PACJENT SET IMIE = 'EWA' WHERE ID_PACJENT = 8"));
        pending.execute();
    }
    EXPECT_TRUE(baza->spr_pesel_baza(QStringLiteral("85050512345"), 0));
    // Still active means that the check used neither commit nor rollback on the shared
    // transaction.
    EXPECT_TRUE(baza->IBTransaction1.isActive());
    // The shared transaction's snapshot is older than another desk's patient: the check still sees it.
    addPatient(9, QStringLiteral("75070712345"), QStringLiteral("OK"));
    EXPECT_TRUE(baza->spr_pesel_baza(QStringLiteral("75070712345"), 0));
    // After the rollback the name is ANNA again; EWA would mean that the check had committed the
    // pending change.
    baza->IBTransaction1.rollback();
    EXPECT_EQ(scalar(QStringLiteral("SELECT IMIE FROM PACJENT WHERE ID_PACJENT = 8")).toString(),
              QStringLiteral("ANNA"));
}

TEST_F(DataModuleTest, OldOpenVisitsAreClosedAndTodaysStayOpen)
{
    addPatient(1, QStringLiteral("80010112345"), QStringLiteral("OK"));
    // Visits 1 and 2 are open and visit 3 is closed without an end time. Their start is then moved
    // to one day ago, to midnight today and to thirty days ago.
    sql({QStringLiteral(
             "INSERT INTO WIZYTA (ID_WIZYTA, PACJENT_ID, PERSONEL_ID, STAN) VALUES (1, 1, 1, 'NOWY')"),
         QStringLiteral(
             "INSERT INTO WIZYTA (ID_WIZYTA, PACJENT_ID, PERSONEL_ID, STAN) VALUES (2, 1, 1, 'NOWY')"),
         QStringLiteral(
             "INSERT INTO WIZYTA (ID_WIZYTA, PACJENT_ID, PERSONEL_ID, STAN) VALUES (3, 1, 1, 'OK')"),
         QStringLiteral("UPDATE WIZYTA SET DATA_START = CURRENT_TIMESTAMP - 1 WHERE ID_WIZYTA = 1"),
         // The first moment of today still counts as today.
         QStringLiteral("UPDATE WIZYTA SET DATA_START = CAST(CURRENT_DATE AS TIMESTAMP) WHERE ID_WIZYTA = 2"),
         QStringLiteral("UPDATE WIZYTA SET DATA_START = CURRENT_TIMESTAMP - 30 WHERE ID_WIZYTA = 3")});
    ASSERT_TRUE(baza->zapisz_stare_wizyty());
    EXPECT_EQ(scalar(QStringLiteral("SELECT STAN FROM WIZYTA WHERE ID_WIZYTA = 1")).toString(),
              QStringLiteral("OK"));
    // The visit is closed with today's date, not with the day it began, so the difference in days
    // is 0.
    EXPECT_EQ(scalar(QStringLiteral(
                         "SELECT CAST(DATA_STOP AS DATE) - CURRENT_DATE FROM WIZYTA WHERE ID_WIZYTA = 1"))
                  .toInt(),
              0);
    // Visit 2 began at midnight exactly, so the limit must leave out the start of today.
    EXPECT_EQ(scalar(QStringLiteral("SELECT STAN FROM WIZYTA WHERE ID_WIZYTA = 2")).toString(),
              QStringLiteral("NOWY"));
    EXPECT_TRUE(scalar(QStringLiteral("SELECT DATA_STOP FROM WIZYTA WHERE ID_WIZYTA = 2")).isNull());
    // Age alone is not enough: visit 3 is the oldest, but it was not open and so receives no end
    // time.
    EXPECT_TRUE(scalar(QStringLiteral("SELECT DATA_STOP FROM WIZYTA WHERE ID_WIZYTA = 3")).isNull());
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(DataModuleTest, NewKeysComeFromTheGeneratorOfEachCode)
{
    // The generator is left at 41 and a new key is one step beyond it, which makes 42 the first
    // result. Code 11 belongs to visits.
    sql(QStringLiteral("ALTER SEQUENCE GEN_WIZYTA RESTART WITH 41"));
    EXPECT_EQ(baza->Nowe_ID(11), 42);
    EXPECT_EQ(baza->Nowe_ID(11), 43);
    EXPECT_GT(baza->Nowe_ID(8), 62); // above the delivered clinics
    // Codes 1 to 5 name generators this schema no longer has: the engine's error escapes.
    for (int typ = 6; typ <= 11; ++typ)
        EXPECT_GT(baza->Nowe_ID(typ), 0) << typ;
    EXPECT_THROW(baza->Nowe_ID(1), DbError);
    // 0 and 12 lie just outside the known codes. They throw as well, so a caller never receives a
    // made-up key.
    EXPECT_THROW(baza->Nowe_ID(0), DbError);
    EXPECT_THROW(baza->Nowe_ID(12), DbError);
}

TEST_F(DataModuleTest, DictionaryNamesAreAddedOrReportedAsFailed)
{
    // Returns 0 when the name was added and 1 when it failed. The first argument picks the
    // dictionary, 1 for SL_PORADNIA and 2 for SL_ODDZIAL, and the last one is the key. The
    // apostrophe and "; --" must arrive in the table unchanged.
    EXPECT_EQ(baza->dopisz_sl_nazwa(1, QStringLiteral("Poradnia O'Neill; --"), 700), 0);
    EXPECT_EQ(baza->dopisz_sl_nazwa(2, QStringLiteral("Oddział ą"), 500), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT NAZWA FROM SL_PORADNIA WHERE ID_PORADNIA = 700")).toString(),
              QStringLiteral("Poradnia O'Neill; --"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT NAZWA FROM SL_ODDZIAL WHERE ID_ODDZIAL = 500")).toString(),
              QStringLiteral("Oddział ą"));
    // The text after << is evaluated only when the assertion fails, so shown[0] is not touched
    // while the list is empty.
    ASSERT_TRUE(boxes.shown.empty()) << boxes.shown[0].text.toStdString();

    EXPECT_EQ(baza->dopisz_sl_nazwa(1, QStringLiteral("again"), 700), 1); // the key is taken
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, QStringLiteral("BŁĄD"));
    EXPECT_NE(bytesOf(QStringLiteral("error.txt")).indexOf("[dopisz_sl_nazwa] "), -1);
    // A failed insertion must not leave the shared transaction open for the next user of it.
    EXPECT_FALSE(baza->IBTransaction1.isActive());
}

TEST_F(DataModuleTest, SelectBazaEndsTheReadTransactionAtEveryCall)
{
    addPatient(1, QStringLiteral("1"), QStringLiteral("OK"));
    addPatient(2, QStringLiteral("2"), QStringLiteral("OK"));
    // The result comes back open and already on its first row, so a field can be read at once.
    auto first = baza->select_baza(QStringLiteral("SELECT ID_PACJENT FROM PACJENT ORDER BY 1"));
    ASSERT_TRUE(first->isOpen());
    EXPECT_EQ(first->field(0).toInt(), 1);

    // Work committed elsewhere in between is seen by the next call.
    addPatient(3, QStringLiteral("3"), QStringLiteral("OK"));
    // This call ends the transaction that the first result was reading in and closes that result.
    // A caller has to take what it needs from one result before asking for the next.
    auto second = baza->select_baza(QStringLiteral("SELECT COUNT(*) FROM PACJENT WHERE STAN = :STAN"),
                                    {{QStringLiteral("STAN"), QStringLiteral("OK")}});
    EXPECT_FALSE(first->isOpen());
    // Patient 3 was committed after the first query; the count includes it because the second
    // query reads in a new transaction.
    EXPECT_EQ(second->field(0).toInt(), 3);
    // A bad query throws, unlike zapisz_do_bazy, which reports its failure by returning false.
    EXPECT_THROW(baza->select_baza(QStringLiteral("SELECT NOPE FROM PACJENT")), DbError);
}

TEST_F(DataModuleTest, ZapiszDoBazyCommitsOrRollsBackTheSharedTransaction)
{
    // Values are passed as parameters, so the apostrophe in x'y needs no doubling.
    ASSERT_TRUE(baza->zapisz_do_bazy(
        QStringLiteral("INSERT INTO SL_ODDZIAL (ID_ODDZIAL, NAZWA) VALUES (:ID, :NAZWA)"),
        {{QStringLiteral("ID"), 901}, {QStringLiteral("NAZWA"), QStringLiteral("x'y")}}));
    EXPECT_EQ(scalar(QStringLiteral("SELECT NAZWA FROM SL_ODDZIAL WHERE ID_ODDZIAL = 901")).toString(),
              QStringLiteral("x'y"));
    // Counted after 901 is stored and before 902 is pending, so an equal count later shows that
    // 902 was undone.
    const int before = scalar(QStringLiteral("SELECT COUNT(*) FROM SL_ODDZIAL")).toInt();

    // Work pending in the shared transaction goes with the failed statement.
    baza->IBTransaction1.start();
    {
        kalvora::db::Statement pending(
            baza->IBTransaction1,
            QStringLiteral("INSERT INTO SL_ODDZIAL (ID_ODDZIAL, NAZWA) VALUES (902, 'b')"));
        pending.execute();
    }
    // Key 901 is already taken. The failure rolls back the whole shared transaction, including the
    // row 902 that was waiting in it.
    EXPECT_FALSE(
        baza->zapisz_do_bazy(QStringLiteral("INSERT INTO SL_ODDZIAL (ID_ODDZIAL, NAZWA) VALUES (901, 'a')")));
    EXPECT_FALSE(baza->IBTransaction1.isActive());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM SL_ODDZIAL")).toInt(), before);
    ASSERT_EQ(boxes.shown.size(), 1u);
    const QByteArray log = bytesOf(QStringLiteral("error.txt"));
    EXPECT_TRUE(log.contains("[zapisz_do_bazy] ")) << log.toStdString();
    EXPECT_TRUE(log.endsWith("\r\n"));
    // Together with the check of the ending, a single line break means that the failure wrote
    // exactly one line.
    EXPECT_EQ(log.count("\r\n"), 1);
}

TEST_F(DataModuleTest, IndexStatisticsStatementRuns)
{
    // Runs the statement text held in the data module, to see that the engine accepts it on this
    // schema.
    ASSERT_TRUE(wykonaj_polecenie(baza->u_133, QStringLiteral("u_133"))) << boxes.shown.size();
    EXPECT_FALSE(baza->IBTransaction1.isActive());
}

TEST_F(DataModuleTest, BackupHookDecidesTheResult)
{
    // Until the test supplies a backup function the call reports false.
    EXPECT_FALSE(baza->wykonaj_kopie_fb(0));
    int asked = -1;
    kalvora::test::KeptWindows kept;
    // Keeps the argument it receives, to show that the caller's number is passed on: asked goes
    // from -1 to 1.
    okna().kopiaBazy = [&](int co) {
        asked = co;
        return true;
    };
    // The function's own answer becomes the result.
    EXPECT_TRUE(baza->wykonaj_kopie_fb(1));
    EXPECT_EQ(asked, 1);
}

} // namespace
