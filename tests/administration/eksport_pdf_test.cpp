// The bulk export of visit histories: one PDF per patient in the list's order, patients with the same
// name in files of their own, each a sound PDF holding its own patient's visits and pages across the
// batches the files are written in, a file that cannot be written stopping the export, and the
// command-line form.
#include "administration/eksport_pdf.h"
#include "administration/eksport_polecenia.h"
#include "reports/historia_wizyt.h"
#include "support/pdf_check.h"
#include "support/pdf_reader.h"
#include "support/schema_database.h"

#include <QDir>
#include <QTextStream>
#include <gtest/gtest.h>

using namespace kalvora;

namespace
{

class EksportPdfWszystkichTest : public test::SchemaDatabaseTest
{
protected:
    QString text(const QString &name)
    {
        test::PdfReader pdf(file(QStringLiteral("PDF/") + name));
        EXPECT_TRUE(pdf.isOpen()) << name.toStdString();
        QString all;
        for (int i = 0; i < pdf.pageCount(); ++i)
            all += pdf.text(i);
        return all;
    }
    void describe(int visit, const QString &opis)
    {
        sql(QStringLiteral("UPDATE WIZYTA SET OPIS = '{\\rtf1 %1}' WHERE ID_WIZYTA = %2")
                .arg(opis)
                .arg(visit));
    }
    // Patients PACJENT_A, PACJENT_B, ... (in the list's order), each with one described visit.
    QStringList addPatients(int count)
    {
        QStringList names;
        for (int i = 0; i < count; ++i) {
            const QString name = QStringLiteral("PACJENT_%1").arg(QChar(u'A' + i));
            const int id = addPatient(name, QStringLiteral("JAN"), QStringLiteral("800101%1").arg(10000 + i),
                                      QDate(1980, 1, 1));
            describe(addVisit(id), QStringLiteral("Wizyta ") + name);
            ids.append(id);
            names << name;
        }
        return names;
    }
    static QString fileOf(const QString &name) { return name + QStringLiteral("_JAN_wizyty.pdf"); }
    // The file is a sound PDF with the history's properties, holding its own patient's visits only.
    void expectOwnHistory(const QString &name, const QStringList &names)
    {
        SCOPED_TRACE(name.toStdString());
        const QString path = file(QStringLiteral("PDF/") + fileOf(name));
        EXPECT_EQ(test::pdfDefects(path), QStringList());
        // Words are separated by runs of spaces; compare with single spaces.
        const QString all = text(fileOf(name)).simplified();
        EXPECT_TRUE(
            all.contains(QStringLiteral("Lista wizyt dla pacjenta: ") + name + QStringLiteral(" JAN")))
            << all.toStdString();
        for (const QString &other : names)
            EXPECT_EQ(all.contains(QStringLiteral("Wizyta ") + other), other == name) << other.toStdString();
        const test::PdfReader pdf(path);
        EXPECT_EQ(pdf.info(QStringLiteral("Title")), QStringLiteral("PDF export - wizyty"));
        EXPECT_EQ(pdf.info(QStringLiteral("Subject")), QStringLiteral("PDF export - wizyty"));
        EXPECT_EQ(pdf.info(QStringLiteral("Author")), QStringLiteral("Tavrel"));
        EXPECT_EQ(pdf.info(QStringLiteral("Producer")), QStringLiteral("Tavrel"));
        EXPECT_EQ(pdf.info(QStringLiteral("Creator")), QStringLiteral("Kalvora"));
    }

    QList<int> ids;
};

TEST_F(EksportPdfWszystkichTest, PatientsWithTheSameNameGetFilesOfTheirOwn)
{
    const int first = addKowalski();
    const int second =
        addPatient(QStringLiteral("KOWALSKI"), QStringLiteral("JAN"), "90010112345", QDate(1990, 1, 1));
    const int other =
        addPatient(QStringLiteral("NOWAK"), QStringLiteral("ANNA"), "75052012346", QDate(1975, 5, 20));
    describe(addVisit(first), QStringLiteral("Wizyta pierwszego"));
    describe(addVisit(second), QStringLiteral("Wizyta drugiego"));
    describe(addVisit(other), QStringLiteral("Wizyta Anny"));

    QStringList labels;
    administration::Postep postep;
    postep.etykieta = [&](const QString &t) { labels << t; };
    const auto wynik = administration::eksportuj_pdf(baza->IB_Baza, file(QStringLiteral("PDF")), postep);
    ASSERT_TRUE(wynik.ok) << wynik.powod.toStdString();
    EXPECT_EQ(wynik.plikow, 3);
    EXPECT_EQ(QDir(file(QStringLiteral("PDF"))).entryList(QDir::Files, QDir::Name),
              (QStringList{"KOWALSKI_JAN_wizyty.pdf", "KOWALSKI_JAN_wizyty_2.pdf", "NOWAK_ANNA_wizyty.pdf"}));
    EXPECT_EQ(labels.first(), QStringLiteral("Przygotowanie listy wizyt..."));
    EXPECT_TRUE(labels.contains(QStringLiteral("Generuje wizyty dla: NOWAK ANNA")));

    const QString a = text(QStringLiteral("KOWALSKI_JAN_wizyty.pdf"));
    const QString b = text(QStringLiteral("KOWALSKI_JAN_wizyty_2.pdf"));
    EXPECT_NE(a.contains(QStringLiteral("pierwszego")), b.contains(QStringLiteral("pierwszego")));
    EXPECT_NE(a.contains(QStringLiteral("drugiego")), b.contains(QStringLiteral("drugiego")));
    EXPECT_FALSE(a.contains(QStringLiteral("Anny")) || b.contains(QStringLiteral("Anny")));
    EXPECT_TRUE(text(QStringLiteral("NOWAK_ANNA_wizyty.pdf")).contains(QStringLiteral("Anny")));
}

TEST_F(EksportPdfWszystkichTest, EveryFileHoldsItsOwnPatientsPagesAcrossBatches)
{
    const QStringList names = addPatients(7);
    // The third patient's history runs over several pages, more than a batch holds.
    for (int i = 0; i < 60; ++i)
        describe(addVisit(ids[2]), QStringLiteral("Kontrola numer %1").arg(i + 1));
    // Each patient is read in a snapshot of its own: a visit added while the export runs is in the file
    // of a patient read after it.
    administration::Postep postep;
    postep.etykieta = [&](const QString &t) {
        if (t.endsWith(names[4] + QStringLiteral(" JAN")))
            describe(addVisit(ids[4]), QStringLiteral("Dopisana w trakcie"));
    };
    const auto wynik =
        administration::eksportuj_pdf(baza->IB_Baza, file(QStringLiteral("PDF")), postep, {3, 4});
    ASSERT_TRUE(wynik.ok) << wynik.powod.toStdString();
    EXPECT_EQ(wynik.plikow, 7);
    EXPECT_EQ(QDir(file(QStringLiteral("PDF"))).entryList(QDir::Files).size(), 7);

    int pages = 0;
    for (int i = 0; i < names.size(); ++i) {
        expectOwnHistory(names[i], names);
        // The same pages as the history written alone.
        const QString alone = file(QStringLiteral("alone.pdf"));
        ASSERT_EQ(reports::zapisz_historie_wizyt(baza->IB_Baza, ids[i], alone), std::nullopt);
        const int count = test::PdfReader(file(QStringLiteral("PDF/") + fileOf(names[i]))).pageCount();
        EXPECT_EQ(count, test::PdfReader(alone).pageCount()) << names[i].toStdString();
        pages += count;
    }
    EXPECT_GT(test::PdfReader(file(QStringLiteral("PDF/") + fileOf(names[2]))).pageCount(), 4);
    EXPECT_EQ(wynik.stron, pages);
    EXPECT_TRUE(text(fileOf(names[4])).contains(QStringLiteral("Dopisana w trakcie")));
    EXPECT_TRUE(text(fileOf(names[2])).contains(QStringLiteral("Kontrola numer 60")));
}

TEST_F(EksportPdfWszystkichTest, FileThatCannotBeWrittenStopsTheExportWithTheFilesBeforeIt)
{
    const QStringList names = addPatients(5);
    // A folder where the third patient's file would go, in the middle of a batch of four.
    ASSERT_TRUE(QDir().mkpath(file(QStringLiteral("PDF/") + fileOf(names[2]))));
    QStringList labels;
    administration::Postep postep;
    postep.etykieta = [&](const QString &t) { labels << t; };
    const auto wynik =
        administration::eksportuj_pdf(baza->IB_Baza, file(QStringLiteral("PDF")), postep, {4, 300});
    EXPECT_FALSE(wynik.ok);
    EXPECT_TRUE(wynik.powod.startsWith(QStringLiteral("Nie można zapisać pliku ") +
                                       file(QStringLiteral("PDF/") + fileOf(names[2])) +
                                       QStringLiteral(": ")))
        << wynik.powod.toStdString();
    EXPECT_EQ(wynik.plikow, 2);
    EXPECT_EQ(QDir(file(QStringLiteral("PDF"))).entryList(QDir::Files | QDir::Hidden),
              (QStringList{fileOf(names[0]), fileOf(names[1])}));
    expectOwnHistory(names[0], names);
    expectOwnHistory(names[1], names);
    // The fifth patient was prepared while the first batch was being written; the failure found
    // when that batch ended keeps its file from being written.
    EXPECT_TRUE(labels.contains(QStringLiteral("Generuje wizyty dla: ") + names[4] + QStringLiteral(" JAN")));
}

TEST_F(EksportPdfWszystkichTest, CommandLineFormsWriteIntoTheFolderGiven)
{
    addVisit(addPatient(QStringLiteral("NOWAK"), QStringLiteral("ANNA"), "75052012346", QDate(1975, 5, 20)));
    QString out;
    QTextStream o(&out), e(&out);
    EXPECT_EQ(administration::eksportPdfHeadless({file(QStringLiteral("wyjscie"))}, o, e), 0)
        << out.toStdString();
    EXPECT_TRUE(QFile::exists(file(QStringLiteral("wyjscie/NOWAK_ANNA_wizyty.pdf"))));
    EXPECT_EQ(administration::eksportXmlHeadless({}, o, e), 0) << out.toStdString();
    EXPECT_TRUE(QFile::exists(file(QStringLiteral("XML/ListaWIZYTA_SKIEROWANIE.xml"))));
    EXPECT_TRUE(out.contains(QStringLiteral("Export zakończony.")));
    EXPECT_EQ(administration::eksportXmlHeadless({QStringLiteral("/proc/nie-da-sie")}, o, e), 1);
}

} // namespace
