// The access and change log on a real database: what the triggers write for each table of a patient's
// record and for the staff, what they refuse, the read log, reading both back and the CSV job.
#include "audit/dziennik.h"
#include "audit/eksport_dziennika.h"
#include "audit/odczyt.h"
#include "core/hasla.h"
#include "database/support/sql.h"
#include "dziennik_fixture.h"
#include "platform/db/db_error.h"
#include "platform/db/transaction.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>

using namespace kalvora;

namespace
{

// The tests change a patient's record and compare the entries that appear in the log. write() runs
// on baza's connection, which carries the member of staff from loginAs(), while sql() and the
// connections from database->connect() have nobody logged in. changes() reads the change log back,
// usually limited to numbers above a lastChange() taken just before the write. Entries of the read
// log come from audit::zapisz_odczyt and its visit variant, and a test must call
// poczekaj_na_zapis_odczytow() before it counts on them. SetUp already leaves three entries for
// the patient: the patient added, the visit added and its description changed.
class AuditLog : public test::DziennikFixture
{
protected:
    int visit = 0;

    void SetUp() override
    {
        DziennikFixture::SetUp();
        if (HasFatalFailure())
            return;
        visit = addVisit(patient);
        // Gives the visit an old description, so that the first change a test makes to it has a
        // text to record.
        sql(QStringLiteral("UPDATE WIZYTA SET OPIS = 'stary opis' WHERE ID_WIZYTA = %1").arg(visit));
    }

    void loginAs(const char *login, const char *password)
    {
        // A later call replaces the person for the writes that follow. The fatal assertion needs a
        // method that returns void.
        ASSERT_TRUE(baza->autoryzacja(QString::fromLatin1(login), QString::fromLatin1(password)));
    }

    // Runs a statement on the program's connection, as a window would.
    void write(const QString &statement)
    {
        // The replacement works on a copy and looks for %P and %W alone, so the '100%' in the drug
        // statement stays as it is.
        ASSERT_TRUE(baza->zapisz_do_bazy(QString(statement)
                                             .replace(QLatin1String("%P"), QString::number(patient))
                                             .replace(QLatin1String("%W"), QString::number(visit))));
    }

    // Each entry with its old values in one text (the description's old text after the rest), or
    // null when there are none.
    std::vector<std::vector<QVariant>> changes(const QString &where = QStringLiteral("1 = 1"))
    {
        auto c = database->connect();
        // The tests address these columns by position: 0 table, 1 operation, 2 changed columns, 3
        // old values, 4 patient, 5 staff, 6 key, 7 old description.
        auto rows = testdb::allRows(
            *c, QStringLiteral("SELECT TABELA, OPERACJA, KOLUMNY, STARE_WARTOSCI, PACJENT_ID, "
                               "PERSONEL_ID, KLUCZ, STARY_OPIS FROM DZIENNIK_ZMIAN WHERE ") +
                    where + QStringLiteral(" ORDER BY ID_DZIENNIK_ZMIAN"));
        for (auto &r : rows) {
            // The old description has a column of its own. With no other old values the result is
            // just "OPIS: stary opis"; for a deleted visit it follows the rest, as in "STAN:
            // OK\nOPIS: nowy opis". Latin-1 is enough for the plain ASCII descriptions used here.
            if (!r[7].isNull())
                r[3] = r[3].toString() + QStringLiteral("OPIS: ") + QString::fromLatin1(r[7].toByteArray());
        }
        return rows;
    }
    qint64 lastChange()
    {
        // Serves as a mark: read it before a write, then ask for greater numbers. Connections draw
        // numbers in blocks, so the mark holds only if the writing connection's next number lies
        // above the newest one. An empty log gives 0.
        return scalar(QStringLiteral("SELECT MAX(ID_DZIENNIK_ZMIAN) FROM DZIENNIK_ZMIAN")).toLongLong();
    }
};

// One statement and the single entry it must leave behind.
struct ChangeCase {
    const char *name;
    const char *statement; // %P the patient, %W the visit
    const char *table;
    const char *operation;
    const char *columns;     // null: none
    const char *oldValues;   // a part of the old values; null: none at all
    const char *neverStored; // a text the entry must not hold; null: no such text
};

// The rows run in this order on one database and build on each other. The cancellation updates the
// e-prescription added just before it, and the visit's removal comes after the rows that refer to
// the visit and expects "nowy opis", which the second row wrote. A column that held nothing is
// logged as "(brak)", and the old password is replaced by a fixed remark.
const ChangeCase changeCases[] = {
    {"patient's surname and town",
     "UPDATE PACJENT SET NAZWISKO = 'NOWAK', MIASTO = 'Krosno' WHERE ID_PACJENT = %P", "PACJENT", "U",
     "NAZWISKO, MIASTO", "NAZWISKO: KOWALSKI\nMIASTO: RZESZÓW\n", nullptr},
    {"visit's description", "UPDATE WIZYTA SET OPIS = 'nowy opis' WHERE ID_WIZYTA = %W", "WIZYTA", "U",
     "OPIS", "OPIS: stary opis", nullptr},
    {"diagnosis added",
     "INSERT INTO WIZYTA_ROZPOZNANIE (WIZYTA_ID, ROZPOZNANIE_ID, LP, KOD, OPIS) VALUES (%W, 1, 1, 'J06', "
     "'Ostre')",
     "WIZYTA_ROZPOZNANIE", "I", nullptr, nullptr, nullptr},
    {"drug added",
     "INSERT INTO WIZYTA_LEKI (ID_WIZYTA, ID_LEK, NAZWA, REFUNDACJA) VALUES (%W, 1, 'Apap', '100%')",
     "WIZYTA_LEKI", "I", nullptr, nullptr, nullptr},
    {"prescription added",
     "INSERT INTO WIZYTA_RECEPTA (WIZYTA_ID, RECEPTA_ID, UPRAWNIENIA, DATA_REALIZACJI) VALUES (%W, 1, 'X', "
     "'')",
     "WIZYTA_RECEPTA", "I", nullptr, nullptr, nullptr},
    {"referral added",
     "INSERT INTO WIZYTA_SKIEROWANIE (ID_WIZYTA_SKIEROWANIE, ID_WIZYTA, SL_SKIEROWANIE_ID, SKIEROWANIE_ID, "
     "CEL) "
     "VALUES (GEN_ID(GEN_WIZYTA_SKIEROWANIE, 1), %W, 1, 1, 'kontrola')",
     "WIZYTA_SKIEROWANIE", "I", nullptr, nullptr, nullptr},
    {"e-prescription issued",
     "INSERT INTO E_RECEPTA (ID_E_RECEPTA, ID_WIZYTA, ID_WIZYTA_LEKI, NUMER_DOKUMENTU) VALUES (1, %W, 1, 1)",
     "E_RECEPTA", "I", nullptr, nullptr, nullptr},
    {"e-prescription cancelled",
     "UPDATE E_RECEPTA SET STAN = 'ANULOWANA', POWOD_ANULOWANIA = 'pomyłka', NUMER_ANULOWANIA = 7, "
     "DOKUMENT_ANULOWANIA = 'TRESC-DOKUMENTU' WHERE ID_E_RECEPTA = 1",
     "E_RECEPTA", "U", "STAN, POWOD_ANULOWANIA, NUMER_ANULOWANIA, DOKUMENT_ANULOWANIA",
     "NUMER_ANULOWANIA: (brak)", "TRESC-DOKUMENTU"},
    {"visit removed", "DELETE FROM WIZYTA WHERE ID_WIZYTA = %W", "WIZYTA", "D", nullptr,
     "STAN: OK\nOPIS: nowy opis", nullptr},
    {"staff password", "UPDATE PERSONEL SET HASLO = 'inny' WHERE ID_PERSONEL = 2", "PERSONEL", "U", "HASLO",
     "HASLO: (nie zapisuje się)", "$"},
};

TEST_F(AuditLog, EveryTableOfTheRecordLogsWhoChangedWhatWithTheOldValues)
{
    loginAs("rejestracja", "druga");
    for (const ChangeCase &c : changeCases) {
        SCOPED_TRACE(c.name);
        // Taken anew for each row, so that the entries of earlier rows stay out of the result.
        const qint64 before = lastChange();
        write(QString::fromUtf8(c.statement));
        const auto rows = changes(QStringLiteral("ID_DZIENNIK_ZMIAN > %1").arg(before));
        // One statement makes one entry, however many columns it changes. This also holds for
        // removing the visit after a diagnosis, a drug and other rows were added to it.
        ASSERT_EQ(rows.size(), 1u);
        const auto &r = rows[0];
        EXPECT_EQ(r[0].toString(), QString::fromLatin1(c.table));
        EXPECT_EQ(r[1].toString(), QString::fromLatin1(c.operation));
        // Additions and deletions name no columns; the null in the log turns into an empty string
        // and equals QString().
        EXPECT_EQ(r[2].toString(), c.columns ? QString::fromUtf8(c.columns) : QString());
        // Only a part is compared, because the entry may hold further old values.
        if (c.oldValues) {
            EXPECT_TRUE(r[3].toString().contains(QString::fromUtf8(c.oldValues)))
                << r[3].toString().toStdString();
        } else {
            // The log must hold a real null here, not an empty text; changes() leaves it null when
            // there is no old description either.
            EXPECT_TRUE(r[3].isNull()) << r[3].toString().toStdString();
        }
        // For the password the forbidden text is "$": the stored hash begins with that character,
        // so finding none shows that no part starting at it reached the log.
        if (c.neverStored) {
            EXPECT_FALSE(r[3].toString().contains(QString::fromUtf8(c.neverStored)))
                << r[3].toString().toStdString();
        }
        // An entry about staff belongs to no patient, and its null is read as 0. The others carry
        // the patient even where the statement names only the visit, as when a drug is added.
        EXPECT_EQ(r[4].isNull() ? 0 : r[4].toInt(),
                  QLatin1String(c.table) == QLatin1String("PERSONEL") ? 0 : patient);
        EXPECT_EQ(r[5].toInt(), 2);
    }
}

TEST_F(AuditLog, AnUpdateThatChangesNothingLeavesNoEntryAndAWriteWithoutALoginIsLoggedAsNobody)
{
    loginAs("rejestracja", "druga");
    qint64 before = lastChange();
    // KOWALSKI is already the surname, so the statement touches the row without changing a value.
    write(QStringLiteral("UPDATE PACJENT SET NAZWISKO = 'KOWALSKI' WHERE ID_PACJENT = %P"));
    EXPECT_TRUE(changes(QStringLiteral("ID_DZIENNIK_ZMIAN > %1").arg(before)).empty());

    // Another program (or the command line) writing without the context is not refused.
    before = lastChange();
    sql(QStringLiteral("UPDATE PACJENT SET TELEFON = '123' WHERE ID_PACJENT = %1").arg(patient));
    const auto rows = changes(QStringLiteral("ID_DZIENNIK_ZMIAN > %1").arg(before));
    ASSERT_EQ(rows.size(), 1u);
    // Null is stored when nobody is logged in; the log's readers show such an entry as "nieznana".
    EXPECT_TRUE(rows[0][5].isNull());
    EXPECT_EQ(rows[0][2].toString(), QStringLiteral("TELEFON"));
}

TEST_F(AuditLog, TheLoggedInMemberOfStaffIsKeptAcrossAReconnect)
{
    loginAs("rejestracja", "druga");
    // Closing the connection ends the database session and what was set in it. No new login
    // follows, so the write below must reopen the connection and still be logged under number 2.
    baza->IB_Baza.close();
    const qint64 before = lastChange();
    write(QStringLiteral("UPDATE PACJENT SET MIASTO = 'Krosno' WHERE ID_PACJENT = %P"));
    const auto rows = changes(QStringLiteral("ID_DZIENNIK_ZMIAN > %1").arg(before));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][5].toInt(), 2);
}

TEST_F(AuditLog, NeitherLogCanBeChangedOrEmptied)
{
    loginAs(testdb::testAdminLogin, testdb::testAdminPassword);
    // Both logs need at least one row before the attempts: an UPDATE or DELETE that meets no row
    // would fire no row trigger and would pass without being refused.
    write(QStringLiteral("UPDATE PACJENT SET MIASTO = 'Krosno' WHERE ID_PACJENT = %P"));
    audit::zapisz_odczyt(patient, audit::co::kartaPacjenta);
    audit::poczekaj_na_zapis_odczytow();
    const QString refused = QStringLiteral("Wpisów dziennika nie można zmieniać ani usuwać.");
    for (const char *statement :
         {"UPDATE DZIENNIK_ZMIAN SET PERSONEL_ID = 2", "DELETE FROM DZIENNIK_ZMIAN",
          "UPDATE DZIENNIK_ODCZYTOW SET CO = 'nic'", "DELETE FROM DZIENNIK_ODCZYTOW"}) {
        SCOPED_TRACE(statement);
        // A new connection for each attempt keeps a refused statement from affecting the next one.
        auto c = database->connect();
        try {
            testdb::exec(*c, QString::fromLatin1(statement));
            // Reached only when the statement went through, as a refusal jumps to the handler.
            ADD_FAILURE() << "the statement was not refused";
        } catch (const db::DbError &e) {
            EXPECT_TRUE(e.message().contains(refused)) << e.message().toStdString();
        }
    }
    // The entries outlived the attempts, and the administrator's number 1 was not overwritten with
    // 2.
    EXPECT_GE(scalar(QStringLiteral("SELECT COUNT(*) FROM DZIENNIK_ZMIAN WHERE PERSONEL_ID = 1")).toInt(), 1);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT COUNT(*) FROM DZIENNIK_ODCZYTOW WHERE CO = 'Karta pacjenta'")).toInt(),
        1);
}

// Each connection draws the change log's numbers from the generator in blocks of its own: two desks
// writing in turn, and a connection whose context holds numbers the generator never gave out, still
// never share a number, and each desk's entries keep the order it wrote them in.
TEST_F(AuditLog, EntryNumbersAreNeverHandedOutTwiceAndKeepEachDesksOrder)
{
    // A patient for each connection: the two never update the same row, and their entries can be
    // told apart by PACJENT_ID later.
    const int second = addPatient(QStringLiteral("NOWAK"), QStringLiteral("ADAM"),
                                  QStringLiteral("02271409862"), QDate(2002, 7, 14));
    auto first = database->connect();
    auto other = database->connect();
    // Set before this connection's first write, so the numbering meets a text that is no number
    // where it keeps its next one. The writes below must succeed all the same.
    testdb::scalar(*other,
                   QStringLiteral("SELECT RDB$SET_CONTEXT('USER_SESSION', 'KALVORA_DZIENNIK_NASTEPNY', "
                                  "'nie liczba') FROM RDB$DATABASE"));
    constexpr int writes = 150; // more than two blocks on each side
    // The telephone gets a new value in each round, because an update that changes nothing would
    // leave no entry and the counts below would fall short.
    for (int i = 0; i < writes; ++i) {
        testdb::exec(
            *first,
            QStringLiteral("UPDATE PACJENT SET TELEFON = '%1' WHERE ID_PACJENT = %2").arg(i).arg(patient));
        testdb::exec(
            *other,
            QStringLiteral("UPDATE PACJENT SET TELEFON = '%1' WHERE ID_PACJENT = %2").arg(i).arg(second));
        // After round 75 the first connection is told that its block reaches up to 9000000000. Its
        // 74 remaining writes must not use numbers on the strength of that.
        if (i == writes / 2)
            testdb::scalar(*first,
                           QStringLiteral("SELECT RDB$SET_CONTEXT('USER_SESSION', "
                                          "'KALVORA_DZIENNIK_OSTATNI', '9000000000') FROM RDB$DATABASE"));
    }
    // The difference is zero only if no number occurs twice in the whole table, entries from SetUp
    // included.
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT COUNT(*) - COUNT(DISTINCT ID_DZIENNIK_ZMIAN) FROM DZIENNIK_ZMIAN"))
            .toInt(),
        0);
    for (int who : {patient, second}) {
        SCOPED_TRACE(who);
        const auto rows = changes(QStringLiteral("TABELA = 'PACJENT' AND OPERACJA = 'U' AND PACJENT_ID = %1 "
                                                 "AND KOLUMNY = 'TELEFON'")
                                      .arg(who));
        // One entry for each round. Entry 0 is left out of the comparison below, since its old
        // telephone is whatever addPatient stored; entry 5, for example, must hold "TELEFON: 4".
        ASSERT_EQ(rows.size(), std::size_t(writes));
        // Ordered by number, the old values follow the order of the writes.
        for (int i = 1; i < writes; ++i)
            EXPECT_EQ(rows[std::size_t(i)][3].toString(), QStringLiteral("TELEFON: %1\n").arg(i - 1)) << i;
    }
}

TEST_F(AuditLog, BothLogsReadBackInTimeOrderNarrowedByStaffAndDays)
{
    loginAs("rejestracja", "druga");
    write(QStringLiteral("UPDATE PACJENT SET MIASTO = 'Krosno' WHERE ID_PACJENT = %P"));
    audit::zapisz_odczyt(patient, audit::co::kartaPacjenta);
    loginAs(testdb::testAdminLogin, testdb::testAdminPassword);
    // Only the visit is given, yet the entry must turn up in the log of the visit's patient.
    audit::zapisz_odczyt_wizyty(visit, audit::co::wydrukRecepty, QStringLiteral("numer 1"));
    const int other = addPatient(QStringLiteral("ZIELIŃSKA"), QStringLiteral("EWA"),
                                 QStringLiteral("02270803628"), QDate(2002, 7, 8));
    // A read of somebody else's record, which the patient filter has to leave out.
    audit::zapisz_odczyt(other, audit::co::oknoWizyty);
    audit::poczekaj_na_zapis_odczytow();

    // The caller starts and ends the transaction; every reading below runs inside it.
    db::Transaction t(baza->IB_Baza);
    t.start();
    audit::FiltrDziennika f;
    f.idPacjenta = patient;
    auto all = audit::czytaj_dziennik(t, f);
    // The patient's and the visit's rows written by the test itself (nobody logged in on that
    // connection), the change and the two reads, oldest first.
    ASSERT_EQ(all.size(), 6u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(all[i].zmiana);
        EXPECT_EQ(all[i].osoba, QStringLiteral("nieznana"));
    }
    EXPECT_EQ(all[0].tabela, QStringLiteral("PACJENT"));
    EXPECT_EQ(all[0].co, QStringLiteral("Dodanie"));
    EXPECT_EQ(all[3].co, QStringLiteral("Zmiana"));
    EXPECT_EQ(all[3].kolumny, QStringLiteral("MIASTO"));
    EXPECT_EQ(all[3].osoba, QStringLiteral("NOWAK ANNA (rejestracja)"));
    EXPECT_EQ(all[4].co, QStringLiteral("Karta pacjenta"));
    EXPECT_FALSE(all[4].zmiana);
    EXPECT_EQ(all[5].co, QStringLiteral("Wydruk recepty"));
    // For a read, this field carries the extra text given with it instead of old values.
    EXPECT_EQ(all[5].stare, QStringLiteral("numer 1"));
    EXPECT_EQ(all[5].idPersonelu, 1);
    for (std::size_t i = 1; i < all.size(); ++i)
        EXPECT_LE(all[i - 1].czas, all[i].czas);

    // Leaves the change of the town and the read of the card.
    f.idPersonelu = 2;
    EXPECT_EQ(audit::czytaj_dziennik(t, f).size(), 2u);
    // -1 selects the entries made with nobody logged in, here the three from SetUp. 0, set further
    // down, lifts the narrowing by staff.
    f.idPersonelu = -1;
    EXPECT_EQ(audit::czytaj_dziennik(t, f).size(), 3u);
    f.idPersonelu = 0;
    const QDate today = QDate::currentDate();
    // A first day of tomorrow with no last day shuts out everything written today.
    f.od = today.addDays(1);
    EXPECT_TRUE(audit::czytaj_dziennik(t, f).empty());
    f.od = today;
    // Both days are inclusive: the same day at both ends still returns all six entries.
    f.do_ = today;
    EXPECT_EQ(audit::czytaj_dziennik(t, f).size(), 6u);
    t.commit();
}

// The arguments of one run with the exit status and message expected from it; status 2 stands for
// refused arguments.
struct JobCase {
    const char *name;
    QStringList arguments;
    int status;
    const char *error; // a part of what the job says on its error stream
};

TEST_F(AuditLog, TheCommandLineJobWritesTheChosenPatientsLogAsCsvAndRefusesBadArguments)
{
    loginAs("rejestracja", "druga");
    // A comma, quotation marks and a letter outside ASCII in one surname make the export quote the
    // field and encode it properly.
    write(QStringLiteral("UPDATE PACJENT SET NAZWISKO = 'NOWAK, \"Ś\"' WHERE ID_PACJENT = %P"));
    audit::zapisz_odczyt(patient, audit::co::kartaPacjenta);
    const int other = addPatient(QStringLiteral("ZIELIŃSKA"), QStringLiteral("EWA"),
                                 QStringLiteral("02270803628"), QDate(2002, 7, 8));
    audit::zapisz_odczyt(other, audit::co::oknoWizyty);
    audit::poczekaj_na_zapis_odczytow();

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("dziennik.csv"));
    // The first four rows must be refused. Only the last one writes the file that is read after
    // the loop.
    const JobCase cases[] = {
        {"bad date", {QStringLiteral("--from"), QStringLiteral("2027-13-01")}, 2, "nie jest datą"},
        {"no value", {QStringLiteral("--pesel")}, 2, "wymaga wartości"},
        {"two files", {QStringLiteral("a.csv"), QStringLiteral("b.csv")}, 2, "nadmiarowy"},
        {"reversed days",
         {QStringLiteral("--from"), QStringLiteral("2027-01-02"), QStringLiteral("--to"),
          QStringLiteral("2027-01-01")},
         2,
         "wcześniej"},
        {"one patient", {QStringLiteral("--pesel"), QStringLiteral("44051401458"), file}, 0, nullptr},
    };
    for (const JobCase &c : cases) {
        SCOPED_TRACE(c.name);
        QString out, err;
        QTextStream o(&out), e(&err);
        // Each run gets a connection of its own, so nothing carries over from a refused run.
        db::Connection connection;
        database->configure(connection);
        EXPECT_EQ(audit::eksport_dziennika_polecenie(connection, c.arguments, o, e), c.status);
        // QTextStream buffers its output, and without the flush err could still be empty when it
        // is searched.
        e.flush();
        if (c.error) {
            EXPECT_TRUE(err.contains(QString::fromUtf8(c.error))) << err.toStdString();
        }
    }
    QFile csv(file);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(csv.readAll());
    const QStringList lines = text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // value(0) gives an empty string for an empty file, so the comparison fails cleanly instead of
    // reading past the end.
    EXPECT_EQ(lines.value(0),
              QStringLiteral("czas,rodzaj,osoba,id_personelu,stanowisko,adres,pesel,pacjent,co,tabela,"
                             "klucz,kolumny,stare_wartosci"));
    // The field is enclosed in quotation marks because of its comma, and each mark inside it is
    // doubled.
    EXPECT_TRUE(text.contains(QStringLiteral("\"NOWAK, \"\"Ś\"\" JAN\""))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Karta pacjenta")));
    EXPECT_FALSE(text.contains(QStringLiteral("ZIELIŃSKA")));
}

} // namespace
