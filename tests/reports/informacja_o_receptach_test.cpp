// The patient's printout of issued e-prescriptions: its texts as the PDF holds them, and the package
// key's Code 128 bar code as zbar reads it back from the printed page.
#include "platform/report/pdfexport.h"
#include "reports/informacja_o_receptach.h"
#include "support/pdf_reader.h"
#include "support/qstring_print.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kalvora::reports
{
namespace
{

// Sample data in which the key is the one thing that varies, so both passes of the test expect the
// same texts.
InformacjaOReceptach informacja(const QString &klucz)
{
    InformacjaOReceptach i;
    i.podmiot = QStringLiteral("Gabinet Lekarski\nul. Krakowska 12A, 35-111 Rzeszów");
    i.lekarz = QStringLiteral("Anna Żółkiewska, nr prawa wykonywania zawodu 3123456");
    i.pacjent = QStringLiteral("Jan Kowalski, PESEL 64010595888");
    i.dataWystawienia = QDate(2026, 12, 22);
    i.kodDostepu = QStringLiteral("4721");
    i.kluczPakietu = klucz;
    // The first item has no start date of its own and the second has 10 January 2027. The printout
    // is expected to show the issue date, 22.12.2026, for the first and 10.01.2027 for the second.
    i.pozycje = {{QStringLiteral("Polocard tabl. 150 mg"),
                  QStringLiteral("1 x 1 tabl. rano"),
                  QStringLiteral("30%"),
                  {},
                  QStringLiteral("K1")},
                 {QStringLiteral("Amotaks kaps. 500 mg"), QStringLiteral("2 x 1"), QStringLiteral("R"),
                  QDate(2027, 1, 10), QStringLiteral("K2")}};
    return i;
}

TEST(InformacjaOReceptach, TekstyIKodKluczaPakietuOdczytaneZWydruku)
{
    // A package key of the length the service gives, with the characters it uses.
    for (const QString &klucz : {QStringLiteral("0aZ9-KLUCZ-PAKIETU-2027-01-02T08:15:00.123+01:00"),
                                 QStringLiteral("KLUCZ-PAKIETU-0")}) {
        // A new directory for each key, removed with its file at the end of the pass, so the
        // second pass cannot read the first one's PDF.
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("informacja.pdf"));
        QString blad;
        ASSERT_TRUE(report::exportPdf(informacja_o_receptach(informacja(klucz)), pdf, {}, &blad))
            << blad.toStdString();
        test::PdfReader reader(pdf);
        ASSERT_TRUE(reader.isOpen());
        ASSERT_EQ(reader.pageCount(), 1);
        const QString tekst = reader.text(0);
        for (const char *t :
             {"Informacja o wystawionych receptach", "Kod dostępu: 4721", "Polocard tabl. 150 mg",
              "D.S. 2 x 1", "Odpłatność: R", "Data realizacji od: 10.01.2027",
              "Data realizacji od: 22.12.2026", "PESEL 64010595888", "3123456"})
            EXPECT_TRUE(tekst.contains(QString::fromUtf8(t))) << t << "\n" << tekst.toStdString();
        // The key must also be readable as text, in one unbroken piece.
        EXPECT_TRUE(tekst.contains(klucz)) << tekst.toStdString();
        // Comparing with a list of one element demands exactly one bar code on the page, holding
        // the full key.
        EXPECT_EQ(test::decodeCode128(reader.render(0, 300)), QStringList{klucz});
    }
}

TEST(InformacjaOReceptach, PustyTekstNieDajeKodu)
{
    // Shows that a code is drawn for ordinary text, so the null result below comes from the
    // missing text.
    EXPECT_FALSE(kod_128(QStringLiteral("ABC")).isNull());
    EXPECT_TRUE(kod_128(QString()).isNull());
}

} // namespace
} // namespace kalvora::reports
