// The import of drug packages into the dictionary: new packages added with their code and size, those
// of an earlier import updated, the practice's own entries left alone, bad lines counted, and the
// file's code page recognised.
#include "prescriptions/import_lekow.h"
#include "prescriptions/prescriptions_fixture.h"
#include "support/qstring_print.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>

namespace kalvora::prescriptions
{
namespace
{

// Runs the drug package import against a test database and reads the dictionary rows back. Each
// test builds the import text as bytes, plik() turns it into a file, the import is run on a
// connection of its own, and wiersz() shows the resulting row as one string. The second import of
// a test depends on the rows left by the first.
class ImportLekow : public test::PrescriptionsTest
{
protected:
    // Writes the bytes unchanged, so a test decides the code page and the line ends itself. Each
    // call overwrites the same leki.txt, and the file is closed when f goes out of scope, before
    // the import gets the path.
    QString plik(const QByteArray &tresc)
    {
        const QString p = dir.filePath(QStringLiteral("leki.txt"));
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(tresc);
        return p;
    }
    // Joins the columns with '|', as in "Amotaks|kaps.|16 kaps.|16|1". COALESCE is needed because
    // in SQL one NULL would turn the whole joined text into NULL.
    QString wiersz(const QString &ean)
    {
        return scalar(QStringLiteral(
                          "SELECT NAZWA || '|' || COALESCE(POSTAC, '') || '|' || COALESCE(ILOSC_OP, '') "
                          "|| '|' || COALESCE(WIELKOSC_OPAKOWANIA, 0) || '|' || COALESCE(IMPORT_ID, 0) "
                          "FROM LEKI WHERE KOD_EAN = '%1'")
                          .arg(ean))
            .toString();
    }
    QTemporaryDir dir;
};

// Imports twice into the same dictionary: first beside an entry of the practice's own, then again
// with changed packages.
TEST_F(ImportLekow, DodajeZmieniaINieRuszaWpisowPraktyki)
{
    const int wlasny = addDrug(QStringLiteral("Mój Polocard"));
    // The practice's own entry gets the same code as the first drug in the file, and IMPORT_ID 0
    // marks it as not imported.
    sql(QStringLiteral("UPDATE LEKI SET KOD_EAN = '5909990734016', IMPORT_ID = 0 WHERE ID_LEK = %1")
            .arg(wlasny));
    auto c = database->connect();
    WynikImportuLekow w = importuj_leki(*c, plik("EAN;nazwa;postac;dawka;opakowanie\n"
                                                 "5909990734016;Polocard;tabl.;150 mg;60 tabl.\n"
                                                 "05909990010432;Amotaks;kaps.;500 mg;16 kaps.\r\n"
                                                 "bez kodu;Zly;;;\n"
                                                 "5909990000011\tŻółw\tsyrop\t\t100 ml\n"));
    ASSERT_TRUE(w.udany) << w.blad.toStdString();
    EXPECT_EQ(w.dodane, 2);
    EXPECT_EQ(w.wpisane_recznie, 1);
    EXPECT_EQ(w.odrzucone, 1);
    EXPECT_EQ(w.odrzuconeWiersze, QStringList{QStringLiteral("wiersz 4: bez kodu;Zly;;;")});
    // The row keeps its own name and "20 szt."; the file's "60 tabl." does not reach it.
    EXPECT_EQ(wiersz(QStringLiteral("5909990734016")), QStringLiteral("Mój Polocard|tabl.|20 szt.|0|0"));
    // The leading zero of the code is kept, and the size 16 is taken from the text "16 kaps.".
    EXPECT_EQ(wiersz(QStringLiteral("05909990010432")), QStringLiteral("Amotaks|kaps.|16 kaps.|16|1"));
    EXPECT_EQ(wiersz(QStringLiteral("5909990000011")), QStringLiteral("Żółw|syrop|100 ml|100|1"));

    // Again, in Windows-1250, with a changed package: the imported entry follows, nothing is doubled.
    w = importuj_leki(
        *c,
        plik("05909990010432;Amotaks;kaps.;500 mg;20 kaps.\n5909990000011;\xAF\xF3\xB3w;syrop;;150 ml\n"));
    // The bytes of the second name are not valid UTF-8, so the import has to recognise the other
    // code page.
    ASSERT_TRUE(w.udany) << w.blad.toStdString();
    EXPECT_EQ(w.zmienione, 2);
    EXPECT_EQ(w.dodane, 0);
    EXPECT_EQ(wiersz(QStringLiteral("05909990010432")), QStringLiteral("Amotaks|kaps.|20 kaps.|20|1"));
    EXPECT_EQ(wiersz(QStringLiteral("5909990000011")), QStringLiteral("Żółw|syrop|150 ml|150|1"));
    // One own entry and two imported ones; a repeated import that inserted again would give five.
    EXPECT_EQ(count(QStringLiteral("LEKI")), 3);
}

// The command form returns 2 without a file argument, 1 for a file that cannot be read and 0 after
// an import.
TEST_F(ImportLekow, PolecenieINieczytelnyPlik)
{
    auto c = database->connect();
    QString o, e;
    QTextStream out(&o), err(&e);
    EXPECT_EQ(importuj_leki_polecenie(*c, {}, out, err), 2);
    EXPECT_EQ(importuj_leki_polecenie(*c, {dir.filePath(QStringLiteral("nie_ma.txt"))}, out, err), 1);
    EXPECT_TRUE(e.contains(QStringLiteral("słownik leków bez zmian"))) << e.toStdString();
    // This file has no heading, so its first line must already be taken as a drug.
    EXPECT_EQ(importuj_leki_polecenie(*c, {plik("5909990734016;Polocard;tabl.;150 mg;60 tabl.\n")}, out, err),
              0);
    out.flush();
    EXPECT_TRUE(o.contains(QStringLiteral("Dodane: 1"))) << o.toStdString();
}

} // namespace
} // namespace kalvora::prescriptions
