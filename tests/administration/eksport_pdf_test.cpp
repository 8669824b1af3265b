// The bulk export of visit histories: one PDF per patient in the list's order, patients with the same
// name in files of their own, each holding its own patient's visits, and the command-line form.
#include "administration/eksport_pdf.h"
#include "administration/eksport_polecenia.h"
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
};

TEST_F(EksportPdfWszystkichTest, PatientsWithTheSameNameGetFilesOfTheirOwn)
{
    const int first =
        addPatient(QStringLiteral("KOWALSKI"), QStringLiteral("JAN"), "85031512344", QDate(1985, 3, 15));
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
