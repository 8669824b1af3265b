// The doctor's signature: xmlsec1 verifies it against the authority, and a document changed after
// signing, in its body or its stylesheet instruction, no longer verifies; the certificate's faults.
#include "eprescriptions/certyfikat.h"
#include "eprescriptions/dokument_cda.h"
#include "eprescriptions/podpis.h"
#include "eprescriptions/schemat_cda.h"
#include "eprescriptions/support/certyfikaty_testowe.h"
#include "eprescriptions/support/dane_testowe.h"
#include "eprescriptions/support/reguly_krajowe.h"
#include "support/qstring_print.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kalvora::eprescriptions
{
namespace
{

// Signs one prescription built from the shared test values and lets xmlsec1 judge the bytes, first
// as they are and then with one replacement each, so the verdict comes from a program other than
// the signer. podpisany() opens the doctor's certificate, builds the XML tree, signs that tree and
// serializes it; weryfikuj() of the base runs the verifier. The last test needs no signature and
// drives Certyfikat::otworz alone. SetUp() calls the base first, because the certificates have to
// exist, and then skips the test when xmlsec1 is not on the path.
class Podpis : public test::ZCertyfikatami<::testing::Test>
{
protected:
    void SetUp() override
    {
        ZCertyfikatami::SetUp();
        if (QStandardPaths::findExecutable(QStringLiteral("xmlsec1")).isEmpty())
            GTEST_SKIP() << "xmlsec1 (the verifier) is not installed";
    }

    static QByteArray podpisany()
    {
        // otworz() already records a failure of its own, so the empty bytes returned below only
        // keep a null certificate from being dereferenced.
        const auto c = otworz(certyfikaty->lekarz());
        if (!c)
            return {};
        QString blad;
        XmlDoc doc = zbuduj_dokument(test::dane_recepty());
        EXPECT_TRUE(podpisz_dokument(doc.get(), *c, QDateTime::currentDateTime(), &blad))
            << blad.toStdString();
        return zapisz_xml(doc.get());
    }
};

TEST_F(Podpis, XmlsecWeryfikujePodpisOstatniegoDzieckaDokumentu)
{
    const QByteArray xml = podpisany();
    QString wynik;
    EXPECT_TRUE(weryfikuj(xml, &wynik)) << wynik.toStdString();
    // trimmed() drops a closing newline before the comparison. The signature's end tag has to
    // stand directly before the root's, which makes it the last child.
    EXPECT_TRUE(xml.trimmed().endsWith("</ds:Signature></ClinicalDocument>")) << xml.right(200).toStdString();
    EXPECT_TRUE(xml.contains("<xades:SigningCertificate>"));
    EXPECT_TRUE(xml.contains("Type=\"http://uri.etsi.org/01903#SignedProperties\""));
    const QString folder = test::folder_schematu();
    if (!folder.isEmpty()) {
        const auto schemat = SchematCda::wczytaj(folder, nullptr);
        ASSERT_TRUE(schemat);
        EXPECT_EQ(schemat->sprawdz(xml), QStringList());
    }
}

TEST_F(Podpis, ZmianaTresciLubInstrukcjiStyluPoPodpisieNieWeryfikujeSie)
{
    const QByteArray xml = podpisany();
    // The untouched bytes have to verify first; otherwise a negative verdict below would say
    // nothing about the change.
    ASSERT_TRUE(weryfikuj(xml));
    // Each row replaces z with na in the signed bytes: the dosage, the stylesheet's href, the
    // whole instruction, and the signing time, which gets an extra digit in front.
    const struct {
        const char *nazwa;
        QByteArray z, na;
    } zmiany[] = {
        {"tresc", "1 x 1 tabl. rano", "2 x 1 tabl. rano"},
        {"instrukcja", "href=\"CDA_PL_IG_1.3.1.xsl\"", "href=\"inny.xsl\""},
        {"bez_instrukcji", "<?xml-stylesheet href=\"CDA_PL_IG_1.3.1.xsl\" type=\"text/xsl\"?>", ""},
        {"wlasciwosci", "<xades:SigningTime>", "<xades:SigningTime>1"},
    };
    for (const auto &z : zmiany) {
        // replace() without a match leaves the bytes as they were, and they would still verify, so
        // the test stops when the serialized text has no such part.
        ASSERT_TRUE(xml.contains(z.z)) << z.nazwa;
        QByteArray zmieniony = xml;
        zmieniony.replace(z.z, z.na);
        EXPECT_FALSE(weryfikuj(zmieniony)) << z.nazwa;
    }
}

TEST_F(Podpis, WadyCertyfikatuMajaPolskiPowod)
{
    // The moment of checking is an argument of otworz(), so dates need no special certificates:
    // these are issued for 30 days, so 400 days ahead is past their end and 2 days back is before
    // their start.
    const QDateTime teraz = QDateTime::currentDateTime();
    const struct {
        const char *nazwa;
        QString plik, haslo;
        QDateTime czas;
        const char *powod;
    } przypadki[] = {
        {"zle_haslo", certyfikaty->lekarz(), QStringLiteral("zle"), teraz, "Błędne hasło certyfikatu."},
        {"wygasl", certyfikaty->lekarz(), QLatin1String(test::CertyfikatyTestowe::haslo), teraz.addDays(400),
         "Certyfikat wygasł."},
        {"jeszcze_niewazny", certyfikaty->lekarz(), QLatin1String(test::CertyfikatyTestowe::haslo),
         teraz.addDays(-2), "Certyfikat nie jest jeszcze ważny."},
        {"zly_klucz", certyfikaty->zlyKlucz(), QLatin1String(test::CertyfikatyTestowe::haslo), teraz,
         "Klucz prywatny w pliku certyfikatu nie pasuje do certyfikatu."},
        {"nie_pkcs12", certyfikaty->lekarzPem(), QLatin1String(test::CertyfikatyTestowe::haslo), teraz,
         "nie jest certyfikatem PKCS#12"},
        {"brak_pliku", certyfikaty->plik(QStringLiteral("nie_ma.p12")), QStringLiteral("x"), teraz,
         "Nie można odczytać pliku certyfikatu"},
    };
    for (const auto &p : przypadki) {
        QString blad;
        EXPECT_FALSE(Certyfikat::otworz(p.plik, p.haslo, p.czas, &blad)) << p.nazwa;
        EXPECT_TRUE(blad.contains(QString::fromUtf8(p.powod))) << p.nazwa << ": " << blad.toStdString();
    }
}

} // namespace
} // namespace kalvora::eprescriptions
