// The ICD-10 import on a real database: one transaction, entries marked as imported, the practice's
// own entries never touched, no code twice, long descriptions cut and counted, a second run of the
// same file changing nothing, a later edition updating only what an import wrote, and any failure
// leaving the dictionary as it was; and the command-line form with its counts and exit codes.
#include "visits/diagnoses_fixture.h"

#include "core/baza.h"
#include "platform/db/connection.h"
#include "visits/import_icd10.h"

#include <QFile>
#include <QTextStream>

namespace kalvora::test
{
namespace
{

using visits::WynikImportu;

// Adds to the dictionary fixture a way to run an import and a way to write an edition file, so
// that a test can snapshot dictionaryRows, import, and compare.
class ImportIcd10Test : public DiagnosesTest
{
protected:
    WynikImportu import(const QString &path)
    {
        // Each run gets a fresh connection, and dictionaryRows reads through another one, so a
        // test sees what the import committed and not merely what it had pending.
        auto c = database->connect();
        return visits::importuj_icd10(*c, path);
    }

    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        QFile f(file(name));
        // EXPECT is used because gtest's ASSERT macros return without a value and so cannot stand
        // in a function that returns one.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        // The path is copied out before f is destroyed, and that destruction closes the file, so
        // the bytes are on disk by the time the caller imports it.
        return f.fileName();
    }
};

TEST_F(ImportIcd10Test, AddsTheEditionBesideThePracticesOwnEntries)
{
    addEntry(QStringLiteral("J45"), QStringLiteral("Astma - wpis gabinetu"));
    addEntry(QStringLiteral("i10"), QStringLiteral("Nadciśnienie"));

    const WynikImportu w = import(icd10File(QStringLiteral("probka.claml.xml")));
    ASSERT_TRUE(w.udany) << w.blad.toStdString();
    EXPECT_EQ(w.przeczytane, 7);
    // J45 is in the edition and already typed by the practice, so of the seven codes read it
    // counts as typed and the other six are added. With the two typed rows that gives the eight
    // checked below.
    EXPECT_EQ(w.dodane, 6);
    EXPECT_EQ(w.wpisane_recznie, 1);
    EXPECT_EQ(w.skrocone, 1);
    EXPECT_EQ(w.pominiete, 2);

    const QStringList rows = dictionaryRows();
    ASSERT_EQ(rows.size(), 8);
    // Rows come in key order, so the two typed entries stay in front and the edition follows in
    // file order: J06 at 2, J06.9 at 3.
    EXPECT_EQ(rows[0], QStringLiteral("J45|Astma - wpis gabinetu|OK|<null>"));
    EXPECT_EQ(rows[1], QStringLiteral("i10|Nadciśnienie|OK|<null>"));
    EXPECT_EQ(rows[3], QStringLiteral("J06.9|Ostre zakażenie górnych dróg oddechowych, nieokreślone|OK|1"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM V_ROZPOZNANIE WHERE KOD = 'J45'")).toInt(), 1);

    // The long one is cut after a whole word of the published text.
    const QString cut = scalar(QStringLiteral("SELECT OPIS FROM ROZPOZNANIE WHERE KOD = 'Z99.9'")).toString();
    EXPECT_LE(cut.size(), visits::najdluzszy_opis_icd10);
    EXPECT_TRUE(cut.startsWith(QStringLiteral("Stan zależności od innych urządzeń")));
    const QString published =
        visits::czytaj_plik_icd10(icd10File(QStringLiteral("probka.claml.xml"))).pozycje.last().opis;
    EXPECT_TRUE(published.startsWith(cut));
    // A space right after the cut in the published text shows that the last word kept is complete.
    EXPECT_EQ(published.at(cut.size()), QLatin1Char(' '));
}

TEST_F(ImportIcd10Test, ImportingTheSameEditionAgainChangesNothing)
{
    for (const char *name : {"probka.claml.xml", "probka_cp1250.csv"}) {
        SCOPED_TRACE(name);
        // The second format must start from an empty dictionary, or its first import would find
        // the entries of the previous one.
        sql(QStringLiteral("DELETE FROM ROZPOZNANIE"));
        ASSERT_TRUE(import(icd10File(QString::fromLatin1(name))).udany);
        const QStringList before = dictionaryRows();
        // An increment of 0 reads the generator without moving it. Comparing it later shows that a
        // run without changes draws no keys, which the rows alone would not reveal.
        const QVariant generator =
            scalar(QStringLiteral("SELECT GEN_ID(GEN_ROZPOZNANIE, 0) FROM RDB$DATABASE"));

        const WynikImportu again = import(icd10File(QString::fromLatin1(name)));
        ASSERT_TRUE(again.udany);
        EXPECT_EQ(again.dodane, 0);
        EXPECT_EQ(again.zmienione, 0);
        // All seven include the description that was cut when stored. It counts as unchanged only
        // because the comparison is made with the shortened text; the full one would differ on
        // every run.
        EXPECT_EQ(again.bez_zmian, 7);
        EXPECT_EQ(dictionaryRows(), before);
        EXPECT_EQ(scalar(QStringLiteral("SELECT GEN_ID(GEN_ROZPOZNANIE, 0) FROM RDB$DATABASE")), generator);
    }
}

TEST_F(ImportIcd10Test, ALaterEditionUpdatesOnlyWhatAnImportWrote)
{
    const int typed = addEntry(QStringLiteral("J10"), QStringLiteral("Grypa (nasz opis)"));
    // The practice's own entry it removed does not stand in the way of the published code.
    addEntry(QStringLiteral("U07.1"), QStringLiteral("COVID (nasz opis)"), {}, QStringLiteral("USUN"));
    ASSERT_TRUE(import(icd10File(QStringLiteral("probka.claml.xml"))).udany);
    // Stands for an imported entry that the practice removed afterwards, as opposed to U07.1,
    // which was typed and then removed.
    sql(QStringLiteral("UPDATE ROZPOZNANIE SET STAN = 'USUN' WHERE KOD = 'J45'"));
    const int used =
        scalar(QStringLiteral("SELECT ID_ROZPOZNANIE FROM ROZPOZNANIE WHERE KOD = 'J06.9'")).toInt();
    // Has to be written before the second edition arrives, so that the visit takes the first
    // edition's words and the last check can tell the two apart.
    addDiagnosis(used);

    const QString edition = writeFile(QStringLiteral("wydanie2.txt"),
                                      QStringLiteral("J06.9\tOstre zakażenie górnych dróg oddechowych BNO\n"
                                                     "J10\tGrypa wywołana wirusem grypy\n"
                                                     "J45\tAstma oskrzelowa\n"
                                                     "U07.1\tCOVID-19, wirus zidentyfikowany\n")
                                          .toUtf8());
    const WynikImportu w = import(edition);
    ASSERT_TRUE(w.udany) << w.blad.toStdString();
    // Each of the four codes falls into a different count: U07.1 is added, J06.9 is changed, J10
    // is kept as typed and J45 stays removed.
    EXPECT_EQ(w.dodane, 1);
    EXPECT_EQ(w.zmienione, 1);
    EXPECT_EQ(w.wpisane_recznie, 1);
    EXPECT_EQ(w.usuniete_w_bazie, 1);

    EXPECT_EQ(
        scalar(QStringLiteral("SELECT OPIS FROM ROZPOZNANIE WHERE ID_ROZPOZNANIE = %1").arg(used)).toString(),
        QStringLiteral("Ostre zakażenie górnych dróg oddechowych BNO"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT OPIS FROM ROZPOZNANIE WHERE ID_ROZPOZNANIE = %1").arg(typed))
                  .toString(),
              QStringLiteral("Grypa (nasz opis)"));
    // A removed entry that came from an import is neither revived nor added a second time.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ROZPOZNANIE WHERE KOD = 'J45'")).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT OPIS FROM V_ROZPOZNANIE WHERE KOD = 'U07.1'")).toString(),
              QStringLiteral("COVID-19, wirus zidentyfikowany"));
    // The removed typed row and the newly imported one now stand side by side under the same code.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ROZPOZNANIE WHERE KOD = 'U07.1'")).toInt(), 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT STAN FROM ROZPOZNANIE WHERE KOD = 'J45'")).toString().trimmed(),
              QStringLiteral("USUN"));
    // The visit keeps the words it was given.
    EXPECT_EQ(scalar(QStringLiteral("SELECT OPIS FROM WIZYTA_ROZPOZNANIE WHERE WIZYTA_ID = %1").arg(wizyta))
                  .toString(),
              QStringLiteral("Ostre zakażenie górnych dróg oddechowych, nieokreślone"));
}

TEST_F(ImportIcd10Test, AFailureLeavesTheDictionaryAsItWas)
{
    addEntry(QStringLiteral("J45"), QStringLiteral("Astma - wpis gabinetu"));
    // Taken once and compared after each of the three failures, so a trace left by an earlier one
    // would also show up later.
    const QStringList before = dictionaryRows();

    const WynikImportu broken = import(icd10File(QStringLiteral("uciety.claml.xml")));
    EXPECT_FALSE(broken.udany);
    EXPECT_TRUE(broken.blad.contains(QStringLiteral("XML")));
    EXPECT_EQ(dictionaryRows(), before);

    // The database refuses the last entry, after the others went in: none of them stays.
    sql(QStringList{QStringLiteral("CREATE EXCEPTION E_ODMOWA 'odmowa zapisu'"),
                    QStringLiteral("CREATE TRIGGER T_ODMOWA FOR ROZPOZNANIE BEFORE INSERT AS BEGIN "
                                   "IF (NEW.KOD = 'Z99.9') THEN EXCEPTION E_ODMOWA; END")});
    const WynikImportu refused = import(icd10File(QStringLiteral("probka.claml.xml")));
    EXPECT_FALSE(refused.udany);
    // The database's own message has to reach the caller in blad, not just the fact of failure.
    EXPECT_TRUE(refused.blad.contains(QStringLiteral("odmowa zapisu"))) << refused.blad.toStdString();
    EXPECT_EQ(dictionaryRows(), before);

    // A path with no file behind it gives a failed result, not a successful import of nothing.
    EXPECT_FALSE(import(file(QStringLiteral("brak.xml"))).udany);
    EXPECT_EQ(dictionaryRows(), before);
}

TEST_F(ImportIcd10Test, AnEditionOfManyEntriesArrivesWhole)
{
    // More entries than one block of inserts takes, and a part block at the end.
    QByteArray lines;
    QStringList expected;
    for (int i = 0; i < 150; ++i) {
        // Gives 150 distinct codes, from B00.0 for 0 to B14.9 for 149. The two-digit padding keeps
        // the shape of a real code, and a repeat would be dropped by the reader and spoil the
        // count.
        const QString kod = QStringLiteral("B%1.%2").arg(i / 10, 2, 10, QLatin1Char('0')).arg(i % 10);
        const QString opis = QStringLiteral("Zakażenie numer %1 — żółć").arg(i);
        lines += (kod + QLatin1Char('\t') + opis + QLatin1Char('\n')).toUtf8();
        // Collected in file order and compared with rows in key order, so the test also requires
        // that keys are handed out in the order of the file.
        expected << kod + QLatin1Char('|') + opis + QStringLiteral("|OK|1");
    }
    const WynikImportu w = import(writeFile(QStringLiteral("wydanie.txt"), lines));
    ASSERT_TRUE(w.udany) << w.blad.toStdString();
    EXPECT_EQ(w.dodane, 150);
    EXPECT_EQ(dictionaryRows(), expected);
}

TEST_F(ImportIcd10Test, StoppingMidwayKeepsNothing)
{
    QByteArray lines;
    // Runs from A00.0 to A59.9, long enough for the import to report progress while it is still
    // under way.
    for (int i = 0; i < 600; ++i)
        lines += QStringLiteral("A%1.%2;Choroba numer %3\n")
                     .arg(i / 10, 2, 10, QLatin1Char('0'))
                     .arg(i % 10)
                     .arg(i)
                     .toUtf8();
    const QString path = writeFile(QStringLiteral("duzy.csv"), lines);
    visits::PostepImportu postep;
    int kroki = 0;
    postep.krok = [&](int) { ++kroki; };
    // Asks to stop only after the first progress report, so the import is already at work when it
    // is interrupted. If no report ever came, the import would run to its end and the test would
    // fail.
    postep.przerwac = [&] { return kroki >= 1; };
    auto c = database->connect();
    // Called directly because the import helper takes no progress callbacks.
    const WynikImportu w = visits::importuj_icd10(*c, path, postep);
    EXPECT_FALSE(w.udany);
    // A stop is reported apart from other failures, so a caller can tell a user's decision from an
    // error.
    EXPECT_TRUE(w.przerwany);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ROZPOZNANIE")).toInt(), 0);
}

TEST_F(ImportIcd10Test, CommandPrintsTheCountsAndAnExitCode)
{
    auto c = database->connect();
    struct Case {
        const char *name;
        QStringList arguments;
        int exitCode;
        const char *printed;
        const char *inError;
    };
    const QString good = icd10File(QStringLiteral("probka_utf8.txt"));
    // The order matters, as all cases share one database: "again" finds the seven entries that
    // "imported" added. The exit code is 0 for a completed import, 1 for a file that could not be
    // imported and 2 for anything but exactly one path.
    const Case cases[] = {
        {"imported", {good}, 0, "Dodane do słownika: 7", ""},
        {"again", {good}, 0, "Bez zmian: 7", ""},
        {"broken file",
         {icd10File(QStringLiteral("uciety.claml.xml"))},
         1,
         "",
         "słownik rozpoznań bez zmian"},
        {"no file", {}, 2, "", "--import-icd10 PLIK"},
        {"two files", {good, good}, 2, "", "--import-icd10 PLIK"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        // Declared inside the loop so that each case is judged only by its own output.
        QString printed, errors;
        QTextStream out(&printed), err(&errors);
        EXPECT_EQ(visits::importuj_icd10_polecenie(*c, k.arguments, out, err), k.exitCode);
        EXPECT_TRUE(printed.contains(QString::fromUtf8(k.printed))) << printed.toStdString();
        EXPECT_TRUE(errors.contains(QString::fromUtf8(k.inError))) << errors.toStdString();
    }
    // Still seven after five commands: neither the repeat nor the three failures added or removed
    // a row.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ROZPOZNANIE")).toInt(), 7);
}

} // namespace
} // namespace kalvora::test
