// What the database does by itself for the windows: key triggers, the values a new visit, diagnosis
// and drug get, the patient snapshot of each visit, the copy of an earlier visit, the referral
// summaries, the list views and the rows it is delivered with.
#include "database/support/fresh_database.h"
#include "database/support/sql.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace kalvora;
using testdb::allRows;
using testdb::exec;
using testdb::scalar;

namespace
{

// GoogleTest builds a new fixture object for every test, so each one works on its own database and
// connection. Rows inserted by one test are not there for the next, which is why the tests can
// reuse keys such as patient 1 and visit 10.
class Behaviour : public ::testing::Test
{
protected:
    // The connection can be taken from the database here because the database member is declared
    // first and so is already built.
    Behaviour() : connection(database.connect()) {}

    // A null reads as 0 here and as an empty string in text(). Where a null has to be told apart,
    // the tests call isNull() on the value from scalar() or allRows() instead.
    int one(const QString &sql) { return scalar(*connection, sql).toInt(); }
    QString text(const QString &sql) { return scalar(*connection, sql).toString(); }
    void run(const QString &sql) { exec(*connection, sql); }

    // A patient pointing at the delivered dictionary rows.
    void addPatient(int id, const QString &surname, const QString &stan = QStringLiteral("OK"))
    {
        // Blood group 1 needs its dictionary row, or V_PACJENT leaves the patient out; fund 9
        // comes back from that view as code "09". Surname and state are filled in by one arg()
        // call, so a marker such as %3 inside the surname would stay as text. Both are pasted
        // between quotes and must not contain an apostrophe.
        run(QStringLiteral(
                "INSERT INTO PACJENT (ID_PACJENT, NAZWISKO, IMIE, PESEL, ULICA, KOD_POCZTOWY, MIASTO, "
                "GRUPA_KRWI_ID, UBEZPIECZENIE_ID, UPRAWNIENIA_ID, KASA_CHORYCH, STAN, TELEFON) VALUES "
                "(%1, '%2', 'JAN', '44051401458', 'Długa 1', '35-001', 'Rzeszów', 1, 1, 1, 9, '%3', "
                "'123456789')")
                .arg(id)
                .arg(surname, stan));
    }

    // A visit inserted as the visit window inserts it: key, patient, staff member and "NOWY" only.
    void addVisit(int id, int patient)
    {
        // Start, place and number are left out on purpose of the check: whatever the tests read in
        // those columns was put there by the database. Staff member 1 is one of the delivered
        // rows.
        run(QStringLiteral(
                "INSERT INTO WIZYTA (ID_WIZYTA, PACJENT_ID, PERSONEL_ID, STAN) VALUES (%1, %2, 1, 'NOWY')")
                .arg(id)
                .arg(patient));
    }

    // Adds to the dictionary of diagnoses, not to a visit. The rows of WIZYTA_ROZPOZNANIE point
    // here through ROZPOZNANIE_ID and take their code and name from it, so the entry has to be
    // added before them.
    void addDiagnosisEntry(int id, const QString &code, const QString &name)
    {
        run(QStringLiteral(
                "INSERT INTO ROZPOZNANIE (ID_ROZPOZNANIE, KOD, OPIS, STAN) VALUES (%1, '%2', '%3', 'OK')")
                .arg(id)
                .arg(code, name));
    }

    // Further columns and their values are passed as two matching lists, each starting with its
    // own comma: ", DRUK" goes with ", 1". Left empty, they vanish from the statement. Neither the
    // visit nor drug 1 has to exist, and some tests use visit 10 without opening it.
    void addVisitDrug(int visit, const QString &name, const QString &extra = QString(),
                      const QString &values = QString())
    {
        // arg() fills the lowest marker left, so the column list goes in first as %1, then the
        // visit as %2, then name and values together. The percent sign in '100%' is followed by a
        // quote, not a digit, and is left alone.
        run(QStringLiteral(
                "INSERT INTO WIZYTA_LEKI (ID_WIZYTA, ID_LEK, NAZWA, REFUNDACJA%1) VALUES (%2, 1, '%3', "
                "'100%'%4)")
                .arg(extra)
                .arg(visit)
                .arg(name, values));
    }

    // Must stay above the connection. Members are built in this order and destroyed in reverse, so
    // the connection is released before the database it belongs to.
    testdb::FreshDatabase database;
    std::unique_ptr<db::Connection> connection;
};

// One table whose key is filled from a generator. The texts are pasted into the statements as they
// are, so string values carry their own SQL quotes, and columns and values must list the same
// number of items in the same order.
struct KeyCase {
    const char *table;
    const char *key;
    const char *generator;
    const char *columns; // further columns and their values for an insert
    const char *values;
};

// Joins the database of the fixture with one KeyCase per run. Each case therefore starts from the
// delivered generator values, untouched by the other tables' cases.
class KeyTriggers : public Behaviour, public ::testing::WithParamInterface<KeyCase>
{
};

TEST_P(KeyTriggers, FillAMissingKeyAndKeepAGivenOne)
{
    const KeyCase &c = GetParam();
    // GEN_ID with a step of 0 reads the generator without advancing it, so the same query can be
    // repeated between the inserts.
    const QString generator = QStringLiteral("SELECT GEN_ID(%1, 0) FROM RDB$DATABASE").arg(c.generator);
    const int before = one(generator);

    // Without a key the trigger has to draw one. For SL_PORADNIA, whose generator is delivered at
    // 65, the new row gets 66 and the generator then reads 66.
    run(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(c.table, c.columns, c.values));
    EXPECT_EQ(one(generator), before + 1);
    // The new key can be found as the greatest one only while the row with 900000 is not there
    // yet, so this check has to come before the second insert.
    EXPECT_EQ(one(QStringLiteral("SELECT MAX(%1) FROM %2").arg(c.key, c.table)), before + 1) << c.table;

    // The given key lies far above the generator's value, so it cannot be mistaken for one that
    // was drawn.
    run(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (900000, %4)")
            .arg(c.table, c.key, c.columns, c.values));
    EXPECT_EQ(one(generator), before + 1) << "a given key must not advance " << c.generator;
    EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = 900000").arg(c.table, c.key)), 1);
}

// The table name becomes the end of the test's name, which works because the names are unique and
// hold only letters and underscores. The last three cases name visit 1 without opening it; the key
// trigger does not depend on it.
INSTANTIATE_TEST_SUITE_P(
    Tables, KeyTriggers,
    ::testing::Values(
        KeyCase{"SL_PORADNIA", "ID_PORADNIA", "GEN_SL_PORADNIA", "NAZWA", "'NOWA PORADNIA'"},
        KeyCase{"SL_ODDZIAL", "ID_ODDZIAL", "GEN_SL_ODDZIAL", "NAZWA", "'NOWY ODDZIAŁ'"},
        KeyCase{"SL_DIAGNOSTYKA", "ID_DIAGNOSTYKA", "GEN_SL_DIAGNOSTYKA", "NAZWA", "'NOWE BADANIE'"},
        KeyCase{"SL_KASA_CHORYCH", "ID_KASA_CHORYCH", "GEN_SL_KASA_CHORYCH", "KOD, NAZWA", "'XX', 'Inna'"},
        KeyCase{"SL_PACJENT_UPRAWNIENIA", "ID_PACJENT_UPRAWNIENIA", "GEN_SL_PACJENT_UPRAWNIENIA", "KOD, OPIS",
                "'Z', 'Inne'"},
        KeyCase{"WIZYTA_EWUS", "ID_WIZYTA_EWUS", "GEN_WIZYTA_EWUS", "WIZYTA_ID, PACJENT_ID, DATA_WAZNOSCI",
                "1, 1, CURRENT_DATE"},
        KeyCase{"WIZYTA_ROZPOZNANIE", "ID_WIZYTA_ROZPOZNANIE", "GEN_WIZYTA_ROZPOZNANIE",
                "WIZYTA_ID, ROZPOZNANIE_ID", "1, 1"},
        KeyCase{"WIZYTA_LEKI", "ID_WIZYTA_LEKI", "GEN_WIZYTA_LEKI", "ID_WIZYTA, ID_LEK, NAZWA, REFUNDACJA",
                "1, 1, 'Lek', '30%'"}),
    [](const ::testing::TestParamInfo<KeyCase> &info) { return std::string(info.param.table); });

// Opens two visits for one patient with the bare insert of addVisit(), then reads back what the
// database added. Two are needed because the visit number is checked only as a step from one to
// the next, not as a fixed value.
TEST_F(Behaviour, ANewVisitGetsItsStartPlaceNumberAndOneSnapshotOfThePatient)
{
    addPatient(1, QStringLiteral("NOWAK"));
    // Two seconds of slack at both ends keep the check true when the start is stored less finely
    // than Qt's milliseconds. A start at 10:00:00.700 kept as 10:00:00 still lies after a lower
    // bound of 09:59:58.600.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
    addVisit(10, 1);
    addVisit(11, 1);

    const auto visit =
        allRows(*connection, QStringLiteral("SELECT DATA_START, MIEJSCE_BADANIA_ID, NR_WIZYTY FROM "
                                            "WIZYTA ORDER BY ID_WIZYTA"));
    ASSERT_EQ(visit.size(), 2u);
    EXPECT_GE(visit[0][0].toDateTime(), before);
    EXPECT_LE(visit[0][0].toDateTime(), QDateTime::currentDateTime().addSecs(2));
    // The place is not compared with a fixed key. It is enough that the key written into the visit
    // leads to exactly one row of the dictionary.
    EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM SL_MIEJSCE_BADANIA WHERE ID_MIEJSCE_BADANIA = %1")
                      .arg(visit[0][1].toInt())),
              1);
    // Has to be checked apart from the next line, because a null would read as 0 there and a
    // following number 1 would look like a correct step.
    EXPECT_FALSE(visit[0][2].isNull());
    EXPECT_EQ(visit[1][2].toInt(), visit[0][2].toInt() + 1);

    const auto snapshot =
        allRows(*connection, QStringLiteral("SELECT NAZWISKO, IMIE, PESEL, ULICA, KOD_POCZTOWY, "
                                            "MIASTO, TELEFON, ID_PACJENT FROM WIZYTA_PACJENT "
                                            "WHERE WIZYTA_ID = 10"));
    // Exactly one row: a second snapshot for the same visit would fail here before the columns are
    // compared.
    ASSERT_EQ(snapshot.size(), 1u);
    EXPECT_EQ(snapshot[0][0].toString(), QStringLiteral("NOWAK"));
    EXPECT_EQ(snapshot[0][1].toString(), QStringLiteral("JAN"));
    EXPECT_EQ(snapshot[0][2].toString(), QStringLiteral("44051401458"));
    EXPECT_EQ(snapshot[0][3].toString(), QStringLiteral("Długa 1"));
    EXPECT_EQ(snapshot[0][4].toString(), QStringLiteral("35-001"));
    EXPECT_EQ(snapshot[0][5].toString(), QStringLiteral("Rzeszów"));
    EXPECT_EQ(snapshot[0][6].toString(), QStringLiteral("123456789"));
    EXPECT_EQ(snapshot[0][7].toInt(), 1);

    // The visit lists find it at once, with its number and start.
    EXPECT_EQ(text(QStringLiteral("SELECT OPIS_PACJENT FROM V_WYDRUK_WIZYTA_NAG WHERE ID_WIZYTA = 10")),
              QStringLiteral("NOWAK JAN"));
    // The name comes from the delivered staff row 1, which addVisit() puts into PERSONEL_ID.
    EXPECT_EQ(text(QStringLiteral("SELECT OPIS_PERSONEL FROM V_WYDRUK_WIZYTA_NAG WHERE ID_WIZYTA = 10")),
              QStringLiteral("KOWALSKI JAN"));
    // The patient was added today by the database.
    EXPECT_EQ(
        scalar(*connection, QStringLiteral("SELECT DATA_DODANIA FROM PACJENT WHERE ID_PACJENT = 1")).toDate(),
        QDate::currentDate());
}

// The order of the steps is the test: visit 10 is closed before the patient changes, visit 11 is
// still open at that moment. The same UPDATE thus meets one snapshot of each kind, and only the
// one of visit 11 may change.
TEST_F(Behaviour, OnlyOpenVisitsFollowAChangeOfThePatient)
{
    addPatient(1, QStringLiteral("NOWAK"));
    addVisit(10, 1);
    // End time and state are set together, so the test does not tell which of the two makes the
    // visit count as closed.
    run(QStringLiteral("UPDATE WIZYTA SET DATA_STOP = CURRENT_TIMESTAMP, STAN = 'OK' WHERE ID_WIZYTA = 10"));
    addVisit(11, 1);
    // The telephone changes in the same statement as surname and town, so that its old value in
    // the open visit below shows it is left out, not merely unchanged.
    run(QStringLiteral("UPDATE PACJENT SET NAZWISKO = 'NOWAK-KOWALSKA', MIASTO = 'Łódź', TELEFON = '999' "
                       "WHERE ID_PACJENT = 1"));

    EXPECT_EQ(text(QStringLiteral("SELECT NAZWISKO FROM WIZYTA_PACJENT WHERE WIZYTA_ID = 10")),
              QStringLiteral("NOWAK"));
    EXPECT_EQ(text(QStringLiteral("SELECT MIASTO FROM WIZYTA_PACJENT WHERE WIZYTA_ID = 10")),
              QStringLiteral("Rzeszów"));
    EXPECT_EQ(text(QStringLiteral("SELECT NAZWISKO FROM WIZYTA_PACJENT WHERE WIZYTA_ID = 11")),
              QStringLiteral("NOWAK-KOWALSKA"));
    EXPECT_EQ(text(QStringLiteral("SELECT MIASTO FROM WIZYTA_PACJENT WHERE WIZYTA_ID = 11")),
              QStringLiteral("Łódź"));
    // The telephone is taken when the visit opens and not followed afterwards.
    EXPECT_EQ(text(QStringLiteral("SELECT TELEFON FROM WIZYTA_PACJENT WHERE WIZYTA_ID = 11")),
              QStringLiteral("123456789"));
}

// Keys 101 to 103 are given by hand so that sorting by key returns the rows in the order they were
// inserted. Code, name, position and state are not in the inserts and come from the database.
TEST_F(Behaviour, ADiagnosisNamingOnlyItsKeysGetsCodeNameAndTheNextPosition)
{
    addPatient(1, QStringLiteral("NOWAK"));
    addVisit(10, 1);
    addVisit(11, 1);
    addDiagnosisEntry(1, QStringLiteral("J06"), QStringLiteral("Ostre zakażenie górnych dróg oddechowych"));
    addDiagnosisEntry(2, QStringLiteral("I10"), QStringLiteral("Samoistne nadciśnienie"));
    run(QStringLiteral("INSERT INTO WIZYTA_ROZPOZNANIE (ID_WIZYTA_ROZPOZNANIE, ROZPOZNANIE_ID, WIZYTA_ID) "
                       "VALUES (101, 1, 10)"));
    run(QStringLiteral("INSERT INTO WIZYTA_ROZPOZNANIE (ID_WIZYTA_ROZPOZNANIE, ROZPOZNANIE_ID, WIZYTA_ID) "
                       "VALUES (102, 2, 10)"));
    // Uses the same dictionary entry as the row before but another visit. A count over the whole
    // table would give 3 here, a count per visit gives 1.
    run(QStringLiteral("INSERT INTO WIZYTA_ROZPOZNANIE (ID_WIZYTA_ROZPOZNANIE, ROZPOZNANIE_ID, WIZYTA_ID) "
                       "VALUES (103, 2, 11)"));

    const auto rows =
        allRows(*connection, QStringLiteral("SELECT KOD, OPIS, LP, STAN FROM WIZYTA_ROZPOZNANIE "
                                            "ORDER BY ID_WIZYTA_ROZPOZNANIE"));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][0].toString(), QStringLiteral("J06"));
    EXPECT_EQ(rows[0][1].toString(), QStringLiteral("Ostre zakażenie górnych dróg oddechowych"));
    EXPECT_EQ(rows[0][2].toInt(), 1);
    EXPECT_EQ(rows[1][2].toInt(), 2);
    EXPECT_EQ(rows[2][2].toInt(), 1) << "positions are counted per visit";
    EXPECT_EQ(rows[0][3].toString(), QStringLiteral("OK"));

    // Positions go on after the greatest one, also after two rows were swapped.
    run(QStringLiteral("UPDATE WIZYTA_ROZPOZNANIE SET LP = 5 WHERE ID_WIZYTA_ROZPOZNANIE = 101"));
    // Visit 10 now holds positions 5 and 2. The next one is 5 + 1 = 6, whereas counting the rows
    // would give 3. The key is left out this time and is drawn by the trigger.
    run(QStringLiteral("INSERT INTO WIZYTA_ROZPOZNANIE (ROZPOZNANIE_ID, WIZYTA_ID) VALUES (1, 10)"));
    EXPECT_EQ(one(QStringLiteral("SELECT MAX(LP) FROM WIZYTA_ROZPOZNANIE WHERE WIZYTA_ID = 10")), 6);
}

// The drugs go in without keys, and the generator hands out rising ones, so sorting by key gives
// the order of insertion. Apap and Ibuprom get positions 1 and 2 in visit 10, and Rutinoscorbin
// starts at 1 again in visit 11.
TEST_F(Behaviour, VisitDrugsAreNumberedPerVisitAndStartUnmarked)
{
    addVisitDrug(10, QStringLiteral("Apap"));
    addVisitDrug(10, QStringLiteral("Ibuprom"));
    addVisitDrug(11, QStringLiteral("Rutinoscorbin"));
    const auto rows = allRows(*connection, QStringLiteral("SELECT ID_WIZYTA, LP, DRUK, STAN FROM WIZYTA_LEKI "
                                                          "ORDER BY ID_WIZYTA_LEKI"));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][1].toInt(), 1);
    EXPECT_EQ(rows[1][1].toInt(), 2);
    EXPECT_EQ(rows[2][1].toInt(), 1);
    for (const auto &row : rows) {
        EXPECT_EQ(row[2].toInt(), 0);
        EXPECT_EQ(row[3].toString(), QStringLiteral("OK"));
    }
}

// Visit 10 is the source, 11 the target and 12 a source without a description. The kinds run one
// after another on the same target, so each check builds on what the earlier calls left there.
TEST_F(Behaviour, CopyingFromAnEarlierVisitByKind)
{
    addPatient(1, QStringLiteral("NOWAK"));
    addVisit(10, 1);
    addVisit(11, 1);
    addVisit(12, 1);
    // Written as raw bytes and compared as bytes below, so no character conversion takes part in
    // the result.
    run(QStringLiteral("UPDATE WIZYTA SET OPIS = x'7B5C727466317D' WHERE ID_WIZYTA = 10"));
    addDiagnosisEntry(1, QStringLiteral("J06"), QStringLiteral("Zakażenie"));
    addDiagnosisEntry(2, QStringLiteral("I10"), QStringLiteral("Nadciśnienie"));
    run(QStringLiteral("INSERT INTO WIZYTA_ROZPOZNANIE (ROZPOZNANIE_ID, WIZYTA_ID, LP) VALUES (2, 10, 1)"));
    // The removed state is set so that the copy can show two things: the row is taken along, and
    // it arrives with state OK.
    run(QStringLiteral(
        "INSERT INTO WIZYTA_ROZPOZNANIE (ROZPOZNANIE_ID, WIZYTA_ID, LP, STAN) VALUES (1, 10, 2, 'USUN')"));
    // A drug as it stands after printing, with a prescription and the print mark set. The copy has
    // to drop both but keep the dosage.
    addVisitDrug(10, QStringLiteral("Apap"), QStringLiteral(", RECEPTA_ID, DRUK, DAWKOWANIE"),
                 QStringLiteral(", 7, 1, '3 x 1'"));
    addVisitDrug(10, QStringLiteral("Ibuprom"));

    // The order of the arguments is target visit, source visit, kind: 0 copies the description, 1
    // the diagnoses, 2 the drugs.
    const QString copy = QStringLiteral("EXECUTE PROCEDURE PRZENIES_DO_WIZYTY(%1, %2, %3)");
    run(copy.arg(11).arg(10).arg(0));
    EXPECT_EQ(
        scalar(*connection, QStringLiteral("SELECT OPIS FROM WIZYTA WHERE ID_WIZYTA = 11")).toByteArray(),
        QByteArray("{\\rtf1}"));
    // From a visit without a description the new description is emptied.
    run(copy.arg(11).arg(12).arg(0));
    // The target held a description from the call before, so the null proves that it was
    // overwritten and not simply never filled.
    EXPECT_TRUE(scalar(*connection, QStringLiteral("SELECT OPIS FROM WIZYTA WHERE ID_WIZYTA = 11")).isNull());

    run(copy.arg(11).arg(10).arg(1));
    const auto diagnoses =
        allRows(*connection, QStringLiteral("SELECT ROZPOZNANIE_ID, KOD, LP, STAN FROM "
                                            "WIZYTA_ROZPOZNANIE WHERE WIZYTA_ID = 11 ORDER BY LP"));
    ASSERT_EQ(diagnoses.size(), 2u) << "every row is copied, whatever its state";
    EXPECT_EQ(diagnoses[0][0].toInt(), 2);
    EXPECT_EQ(diagnoses[0][1].toString(), QStringLiteral("I10"));
    EXPECT_EQ(diagnoses[1][0].toInt(), 1);
    EXPECT_EQ(diagnoses[1][3].toString(), QStringLiteral("OK"));

    // Visit 11 had no drugs until now, so the two rows read back are the copies, in the positions
    // they had in visit 10.
    run(copy.arg(11).arg(10).arg(2));
    const auto drugs =
        allRows(*connection, QStringLiteral("SELECT NAZWA, LP, RECEPTA_ID, DRUK, DAWKOWANIE, TYP_LEKU "
                                            "FROM WIZYTA_LEKI WHERE ID_WIZYTA = 11 ORDER BY LP"));
    ASSERT_EQ(drugs.size(), 2u);
    EXPECT_EQ(drugs[0][0].toString(), QStringLiteral("Apap"));
    EXPECT_EQ(drugs[0][1].toInt(), 1);
    EXPECT_TRUE(drugs[0][2].isNull()) << "a printed drug is copied as an unprinted one";
    EXPECT_EQ(drugs[0][3].toInt(), 0);
    EXPECT_EQ(drugs[0][4].toString(), QStringLiteral("3 x 1"));
    EXPECT_TRUE(drugs[0][5].isNull());

    // Both tables are counted over all visits: four drugs and four diagnoses, 8 rows. Kind 3 must
    // leave that sum as it is, whichever visit it might have written to.
    const int rowsBefore = one(QStringLiteral("SELECT COUNT(*) FROM WIZYTA_LEKI")) +
                           one(QStringLiteral("SELECT COUNT(*) FROM WIZYTA_ROZPOZNANIE"));
    run(copy.arg(11).arg(10).arg(3));
    EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM WIZYTA_LEKI")) +
                  one(QStringLiteral("SELECT COUNT(*) FROM WIZYTA_ROZPOZNANIE")),
              rowsBefore);
}

TEST_F(Behaviour, TheReferralSummaryOfAVisitCard)
{
    // The values for %3 to %6 bring their own quotes, so that a bare NULL can be passed in the
    // same place as a text. SL_SKIEROWANIE_ID, as %2, is the kind of referral and decides whether
    // PORADNIA_ID is looked up among the clinics or the wards.
    const QString insert = QStringLiteral("INSERT INTO WIZYTA_SKIEROWANIE (ID_WIZYTA_SKIEROWANIE, ID_WIZYTA, "
                                          "SL_SKIEROWANIE_ID, SKIEROWANIE_ID, PORADNIA_ID, KOD_ICD10, UWAGI, "
                                          "NAZWA_PORADNI, DRUK) VALUES (%1, 10, %2, 1, %3, %4, %5, %6, %7)");
    run(insert.arg(1).arg(1).arg(34).arg("'I10'", "NULL", "NULL").arg(0)); // clinic 34: KARDIOLOGICZNEJ
    run(insert.arg(2).arg(1).arg(34).arg("'I10'", "NULL", "NULL").arg(0)); // the same line again
    run(insert.arg(3).arg(2).arg(18).arg("'J18'", "NULL", "'Szpital Miejski'").arg(1)); // ward 18
    run(insert.arg(4).arg(3).arg("NULL").arg("NULL", "'USG jamy brzusznej'", "'Pracownia'").arg(0));
    run(insert.arg(5).arg(1).arg(999).arg("'K29'", "NULL", "NULL").arg(0)); // no such clinic

    // Five referrals give three lines: the two equal ones fall together, the ward gives its own,
    // the laboratory one gives a null, and the one to clinic 999 does not appear.
    const auto lines =
        allRows(*connection, QStringLiteral("SELECT p.LISTA, p.DRUK FROM SP_LISTA_SK_DRUK(10) p"));
    QStringList texts;
    int nulls = 0;
    // Nulls are counted apart because toString() would turn them into empty texts that look like
    // ordinary lines.
    for (const auto &line : lines) {
        if (line[0].isNull())
            ++nulls;
        else
            texts << line[0].toString() + QStringLiteral(" | ") + line[1].toString();
    }
    // Sorting makes the comparison independent of the order in which the procedure returns its
    // lines.
    texts.sort();
    EXPECT_EQ(texts,
              QStringList({QStringLiteral("SKIEROWANIE DO PORADNI: KARDIOLOGICZNEJ; I10 | 0"),
                           QStringLiteral("SKIEROWANIE DO SZPITALA ODDZIAŁ: CHORÓB WEWNĘTRZNYCH; J18 | 1")}));
    EXPECT_EQ(nulls, 1) << "a laboratory referral without a code gives a null line";

    const auto list =
        allRows(*connection, QStringLiteral("SELECT LISTA, WYDRUK FROM V_LISTA_SKIEROWANIA_WIZYTY "
                                            "WHERE ID_WIZYTA = 10"));
    ASSERT_EQ(list.size(), 5u) << "every referral is listed, also kind 3 and one without its clinic";
    // The indexes follow the order of the inserts: 0 is the unprinted clinic referral, 2 the
    // printed ward, 3 the laboratory without a code. WYDRUK is filled only for the printed one of
    // the two that are checked.
    EXPECT_EQ(list[2][0].toString(),
              QStringLiteral("SKIEROWANIE DO SZPITALA ODDZIAŁ: CHORÓB WEWNĘTRZNYCH; J18"));
    EXPECT_FALSE(list[2][1].isNull());
    EXPECT_TRUE(list[0][1].isNull());
    EXPECT_TRUE(list[3][0].isNull());
}

// The first two referrals are equal, so a suggestion list that did not fold duplicates would show
// the hospital twice. The third is of kind 3 and must appear only in the list of task 4, although
// all three share one address.
TEST_F(Behaviour, TheSuggestionListsOfTheReferralEditors)
{
    const QString insert = QStringLiteral("INSERT INTO WIZYTA_SKIEROWANIE (ID_WIZYTA_SKIEROWANIE, ID_WIZYTA, "
                                          "SL_SKIEROWANIE_ID, SKIEROWANIE_ID, NAZWA_PORADNI, ADRES) VALUES "
                                          "(%1, 10, %2, 1, '%3', 'ul. Szpitalna 1')");
    run(insert.arg(1).arg(2).arg(QStringLiteral("Szpital Wojewódzki")));
    run(insert.arg(2).arg(2).arg(QStringLiteral("Szpital Wojewódzki")));
    run(insert.arg(3).arg(3).arg(QStringLiteral("Pracownia RTG")));
    // The number passed to the procedure selects the list: 1 gives hospital names, 2 addresses, 4
    // laboratory names, 5 examinations. An unused number such as 6 gives no rows.
    const auto list = [&](int task) {
        QStringList out;
        for (const auto &row :
             allRows(*connection, QStringLiteral("SELECT p.LISTA FROM SP_LISTA_SK_SZPITAL(%1) p").arg(task)))
            out << row[0].toString();
        return out;
    };
    EXPECT_EQ(list(1), QStringList{QStringLiteral("Szpital Wojewódzki")});
    EXPECT_EQ(list(2), QStringList{QStringLiteral("ul. Szpitalna 1")});
    EXPECT_EQ(list(4), QStringList{QStringLiteral("Pracownia RTG")});
    // Not taken from the referrals above: the examinations are delivered rows, as many as
    // SL_DIAGNOSTYKA holds.
    EXPECT_EQ(list(5).size(), 64);
    EXPECT_EQ(list(5).front(), QStringLiteral("CT brzucha"));
    EXPECT_TRUE(list(6).isEmpty());
}

TEST_F(Behaviour, DictionaryNamesAddedWithAGivenKeyKeepIt)
{
    // The delivered generator stands at 65, above the 62 delivered clinics, so key 66 used below
    // is still free.
    EXPECT_EQ(one(QStringLiteral("SELECT GEN_ID(GEN_SL_PORADNIA, 0) FROM RDB$DATABASE")), 65);
    // The first argument picks the dictionary: 1 clinics, 2 wards, 3 examinations. Number 4 is
    // called as well, but nothing is read back for it.
    run(QStringLiteral("EXECUTE PROCEDURE SP_SL_DOPISZ(1, 'PORADNIA BÓLU GŁOWY', 66)"));
    run(QStringLiteral("EXECUTE PROCEDURE SP_SL_DOPISZ(2, 'ODDZIAŁ NOWY', 101)"));
    run(QStringLiteral("EXECUTE PROCEDURE SP_SL_DOPISZ(3, 'Badanie nowe', 501)"));
    run(QStringLiteral("EXECUTE PROCEDURE SP_SL_DOPISZ(4, 'nic', 1)"));
    EXPECT_EQ(text(QStringLiteral("SELECT NAZWA FROM SL_PORADNIA WHERE ID_PORADNIA = 66")),
              QStringLiteral("PORADNIA BÓLU GŁOWY"));
    EXPECT_EQ(text(QStringLiteral("SELECT STAN FROM SL_ODDZIAL WHERE ID_ODDZIAL = 101")),
              QStringLiteral("OK"));
    EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM SL_DIAGNOSTYKA WHERE ID_DIAGNOSTYKA = 501")), 1);
}

// Each row that must be missing differs from a visible one in a single respect, so that it shows
// which condition removes it.
TEST_F(Behaviour, TheListViewsLeaveOutRemovedRowsAndPatientsWithoutDictionaryRows)
{
    addPatient(1, QStringLiteral("NOWAK"));
    addPatient(2, QStringLiteral("USUNIETY"), QStringLiteral("USUN"));
    addPatient(3, QStringLiteral("NIEZAPISANY"), QStringLiteral("NOWY"));
    addPatient(4, QStringLiteral("BEZGRUPY"));
    // No blood group has key 77. The patient's state is still OK, so it is the failed lookup alone
    // that keeps him out of V_PACJENT.
    run(QStringLiteral("UPDATE PACJENT SET GRUPA_KRWI_ID = 77 WHERE ID_PACJENT = 4"));
    run(QStringLiteral("UPDATE PACJENT SET UPRAWNIENIA_ID = 8 WHERE ID_PACJENT = 1")); // "S", added in 154

    const auto patients =
        allRows(*connection, QStringLiteral("SELECT ID_PACJENT, OPIS_K_CH, KOD_K_CH, KOD_P_UPR, "
                                            "OPIS_P_UPR, OPIS_GK FROM V_PACJENT"));
    ASSERT_EQ(patients.size(), 1u);
    EXPECT_EQ(patients[0][0].toInt(), 1);
    EXPECT_EQ(patients[0][1].toString(), QStringLiteral("[09]Podkarpacki Oddział Wojewódzki NFZ"));
    EXPECT_EQ(patients[0][2].toString(), QStringLiteral("09"));
    EXPECT_EQ(patients[0][3].toString(), QStringLiteral("S"));
    EXPECT_EQ(patients[0][4].toString(), QStringLiteral("Senior"));

    addDiagnosisEntry(1, QStringLiteral("A00"), QStringLiteral("Cholera"));
    addDiagnosisEntry(2, QStringLiteral("A01"), QStringLiteral("Dur"));
    run(QStringLiteral("UPDATE ROZPOZNANIE SET STAN = 'USUN' WHERE ID_ROZPOZNANIE = 1"));
    // LIST joins all values with commas, so the bare "A01" also proves that the removed A00 is not
    // in the view.
    EXPECT_EQ(text(QStringLiteral("SELECT LIST(KOD) FROM V_ROZPOZNANIE")), QStringLiteral("A01"));

    run(QStringLiteral(
        "INSERT INTO LEKI (ID_LEK, NAZWA, REFUNDACJA, STAN) VALUES (1, 'Apap', '100%', 'OK')"));
    run(QStringLiteral(
        "INSERT INTO LEKI (ID_LEK, NAZWA, REFUNDACJA, STAN) VALUES (2, 'Stary', '100%', 'OK')"));
    run(QStringLiteral("UPDATE LEKI SET STAN = 'USUN', OSOBA_ID = 100 WHERE ID_LEK = 2"));
    EXPECT_EQ(text(QStringLiteral("SELECT LIST(NAZWA) FROM V_LEKI")), QStringLiteral("Apap"));

    // Three drugs separate the conditions: one has a prescription, one only the print mark, one is
    // removed. The view shows the first two, and its printed column follows RECEPTA_ID, not DRUK.
    addVisitDrug(10, QStringLiteral("Apap"), QStringLiteral(", RECEPTA_ID"), QStringLiteral(", 5"));
    addVisitDrug(10, QStringLiteral("Ibuprom"), QStringLiteral(", DRUK"), QStringLiteral(", 1"));
    addVisitDrug(10, QStringLiteral("Usunięty"), QStringLiteral(", STAN"), QStringLiteral(", 'USUN'"));
    const auto drugs = allRows(*connection, QStringLiteral("SELECT NAZWA, WYDRUK FROM V_LISTA_LEKI_WIZYTY "
                                                           "WHERE ID_WIZYTA = 10 ORDER BY LP"));
    ASSERT_EQ(drugs.size(), 2u);
    EXPECT_FALSE(drugs[0][1].isNull()) << "the printed drug shows the mark";
    EXPECT_TRUE(drugs[1][1].isNull()) << "a drug only marked for printing does not";
}

// Pins the content of the delivered dictionaries by counts and single samples. A change to the
// delivered rows has to be made here too.
TEST_F(Behaviour, TheRowsTheDatabaseIsDeliveredWith)
{
    // The inner query sorts before LIST joins the codes; LIST has no order of its own to rely on.
    EXPECT_EQ(
        text(QStringLiteral("SELECT LIST(KOD, ',') FROM (SELECT KOD FROM SL_KASA_CHORYCH WHERE KRAJOWY = 1 "
                            "ORDER BY ID_KASA_CHORYCH)")),
        QStringLiteral("01,02,03,04,05,06,07,08,09,10,11,12,13,14,15,16"));
    EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM SL_KASA_CHORYCH WHERE KRAJOWY = 0")), 29);
    EXPECT_EQ(text(QStringLiteral("SELECT NAZWA FROM SL_KASA_CHORYCH WHERE KOD = 'LV'")),
              QStringLiteral("Łotwa"));
    EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM SL_PORADNIA")), 62);
    EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM SL_ODDZIAL")), 59);
    EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM SL_DIAGNOSTYKA")), 64);
    EXPECT_EQ(text(QStringLiteral("SELECT NAZWA FROM SL_DIAGNOSTYKA WHERE ID_DIAGNOSTYKA = 41")),
              QStringLiteral("USG jamy brzusznej"));
    EXPECT_EQ(text(QStringLiteral("SELECT NAZWA FROM SL_PORADNIA WHERE ID_PORADNIA = 62")),
              QStringLiteral("WAD POSTAWY"));
    EXPECT_EQ(text(QStringLiteral("SELECT NAZWA FROM SL_ODDZIAL WHERE ID_ODDZIAL = 59")),
              QStringLiteral("RATUNKOWY"));
    EXPECT_EQ(text(QStringLiteral("SELECT LIST(OBIEKT || '=' || WARTOSC) FROM KONFIGURACJA_RECEPTY")),
              QStringLiteral("0=T,3=N"));
    EXPECT_EQ(text(QStringLiteral("SELECT LIST(TYP) FROM (SELECT TYP FROM KALVORA_WYDRUKI ORDER BY 1)")),
              QStringLiteral("KALVORA,RECEPTA,SKIER"));
    // Three columns in one text: state OK, fund 9 and the doctor mark 1 give "OK91". A null in one
    // of them would make the whole text null, so that is ruled out as well.
    EXPECT_EQ(text(QStringLiteral(
                  "SELECT STAN || KASA_CHORYCH_ID || CZY_LEKARZ FROM EWUS_DANE WHERE ID_EWUS_DANE = 1")),
              QStringLiteral("OK91"));
    EXPECT_EQ(text(QStringLiteral("SELECT LIST(OPIS) FROM SL_SKIEROWANIE")),
              QStringLiteral("SKIEROWANIE DO PORADNI SPECJALISTYCZNEJ,SKIEROWANIE DO SZPITALA"));
    // Looks only at the first four bytes, the start of the PNG signature. The escape ends after 89
    // because P is not a hex digit.
    EXPECT_TRUE(scalar(*connection, QStringLiteral("SELECT OBRAZEK FROM RYSUNKI WHERE ID_RYSUNEK = 2"))
                    .toByteArray()
                    .startsWith("\x89PNG"));
    // A new patient gets blood group and insurance kind 1, a new visit a place that exists.
    EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM SL_GRUPA_KRWI WHERE ID_SL_GRUPA_KRWI = 1")), 1);
    EXPECT_EQ(one(QStringLiteral(
                  "SELECT COUNT(*) FROM SL_PACJENT_UBEZPIECZENIE WHERE ID_PACJENT_UBEZPIECZENIE = 1")),
              1);
    EXPECT_GT(one(QStringLiteral("SELECT COUNT(*) FROM SL_MIEJSCE_BADANIA")), 0);
    EXPECT_EQ(text(QStringLiteral("SELECT NAZWA FROM PERSONEL WHERE ID_PERSONEL = 1")),
              QStringLiteral("ADMIN"));
}

} // namespace
