// Issuing a visit's e-prescriptions on a real database: several drugs signed and stored in one go and
// conforming to the schema and the national rules, nothing stored when one drug has a fault, and the
// package sent to the tests' own service, which checks the signatures, answers keys and a code, faults,
// something that is not XML, or nothing at all.
#include "core/komunikaty.h"
#include "eprescriptions/polecenia_recepty.h"
#include "eprescriptions/schemat_cda.h"
#include "eprescriptions/support/certyfikaty_testowe.h"
#include "eprescriptions/support/reguly_krajowe.h"
#include "eprescriptions/support/usluga_testowa.h"
#include "eprescriptions/support/wizyta_recept.h"
#include "eprescriptions/wystawianie.h"
#include "support/qstring_print.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>

namespace kalvora::eprescriptions
{
namespace
{

// Issues prescriptions for a visit's drugs on a real database and sends them to the local test
// service. A test adds drugs with lekWizyty(), calls podpisz() to sign and store them, may call
// wyslij() to send what is waiting, and reads E_RECEPTA to see which state the rows reached. Both
// helpers open a certificate and a new connection on each call, the doctor's for signing and the
// practice's for sending, so what passes between them lies in the database. The service has to be
// started and its address put in ustawienia before wyslij().
class Wystawianie : public test::ZCertyfikatami<test::WizytaReceptTest>
{
protected:
    void SetUp() override
    {
        // The base comes first, because the authority's path below is read from the suite's
        // certificates.
        ZCertyfikatami::SetUp();
        ustawienia.folderSchematu = test::folder_schematu();
        ustawienia.zaufaneCa = certyfikaty->ca();
        // A short limit keeps the case in which the service never answers from holding up the
        // suite.
        ustawienia.limitSekund = 3;
    }

    WynikPodpisania podpisz(const QList<int> &leki)
    {
        auto lekarz = otworz(certyfikaty->lekarz());
        auto polaczenie = database->connect();
        return podpisz_i_zapisz(*polaczenie, wizyta, leki, *lekarz, ustawienia, QDateTime::currentDateTime());
    }

    WynikWysylki wyslij()
    {
        auto podmiot = otworz(certyfikaty->podmiot());
        auto polaczenie = database->connect();
        return wyslij_oczekujace(*polaczenie, wizyta, *podmiot, ustawienia);
    }

    UstawieniaRecepty ustawienia;
};

TEST_F(Wystawianie, KilkaLekowWizytyToOsobneDokumentyZgodneZRegulami)
{
    // The date lies ten days ahead, despite the variable's name; the third drug gets it as its
    // realization date.
    const QString dzis = QDate::currentDate().addDays(10).toString(Qt::ISODate);
    // The drugs differ in what their documents have to express: the default 30% level with one
    // package, a 14-digit code with level R and two packages, and no level but a realization date.
    const QList<int> leki{
        lekWizyty(QStringLiteral("Polocard"), QStringLiteral("5909990734016")),
        lekWizyty(QStringLiteral("Amotaks"), QStringLiteral("05909990010432"), QStringLiteral("R"), 2),
        lekWizyty(QStringLiteral("Xyzal"), QStringLiteral("5909990734016"), {}, 1, dzis)};
    const WynikPodpisania w = podpisz(leki);
    ASSERT_TRUE(w.zapisano) << w.blad.toStdString();
    EXPECT_EQ(w.ile, 3);
    EXPECT_EQ(count(QStringLiteral("E_RECEPTA"), QStringLiteral("STAN = 'PODPISANA'")), 3);
    // A number given to two documents would bring the distinct count below 3.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(DISTINCT NUMER_DOKUMENTU) FROM E_RECEPTA")).toInt(), 3);

    auto polaczenie = database->connect();
    QMap<QString, QByteArray> dokumenty;
    // The documents are read back from the database, so the checks below see the stored bytes.
    for (int id : leki)
        dokumenty.insert(
            QStringLiteral("lek_%1").arg(id),
            scalar(QStringLiteral("SELECT DOKUMENT FROM E_RECEPTA WHERE ID_WIZYTA_LEKI = %1").arg(id))
                .toByteArray());
    if (!ustawienia.folderSchematu.isEmpty()) {
        const auto schemat = SchematCda::wczytaj(ustawienia.folderSchematu, nullptr);
        ASSERT_TRUE(schemat);
        for (auto it = dokumenty.begin(); it != dokumenty.end(); ++it)
            EXPECT_EQ(schemat->sprawdz(it.value()), QStringList()) << it.key().toStdString();
    }
    // The macro ends the test when the rules cannot run, so it stands after the schema check,
    // which needs neither Java nor Saxon.
    KALVORA_REGULY_OR_SKIP();
    const auto reguly = test::sprawdz_reguly(dokumenty);
    // A document without a report is missing from the map, and the loop below would pass over it
    // unnoticed, so the size is compared first.
    ASSERT_EQ(reguly.size(), 3);
    for (auto it = reguly.begin(); it != reguly.end(); ++it)
        EXPECT_EQ(it.value(), QStringList()) << it.key().toStdString();
}

TEST_F(Wystawianie, WadaJednegoLekuNieZostawiaNiczego)
{
    const int dobry = lekWizyty(QStringLiteral("Polocard"), QStringLiteral("5909990734016"));
    const int bezEan = lekWizyty(QStringLiteral("Bez kodu"), QString());
    // The good drug stands first in the list, yet the count of 0 below shows that no row of it
    // stays when the other one fails.
    const WynikPodpisania w = podpisz({dobry, bezEan});
    EXPECT_FALSE(w.zapisano);
    EXPECT_EQ(w.blad, QStringLiteral("Brak kodu EAN opakowania leku „Bez kodu” (słownik leków)."));
    EXPECT_EQ(count(QStringLiteral("E_RECEPTA")), 0);

    // A drug already issued cannot be issued twice.
    ASSERT_TRUE(podpisz({dobry}).zapisano);
    // The failed call above left dobry free, so it could be issued once; this second attempt has
    // to be refused and the count has to stay at 1.
    const WynikPodpisania drugi = podpisz({dobry});
    EXPECT_FALSE(drugi.zapisano);
    EXPECT_EQ(count(QStringLiteral("E_RECEPTA")), 1);
}

TEST_F(Wystawianie, LekNaERecepcieJestZablokowanyJakWydrukowany)
{
    const int wystawiony = lekWizyty(QStringLiteral("Polocard"), QStringLiteral("5909990734016"));
    const int wolny = lekWizyty(QStringLiteral("Amotaks"), QStringLiteral("5909990734016"));
    ASSERT_TRUE(podpisz({wystawiony}).zapisano);
    // Runs one statement and returns the text of the refusal, or an empty string when it went
    // through, so the same lambda serves forbidden and permitted changes.
    const auto odmowa = [&](const QString &sql) {
        try {
            this->sql(sql);
        } catch (const std::exception &e) {
            // Both texts of the exception are joined, so the search below finds the message
            // whichever of them carries it.
            return QString::fromUtf8(e.what()) + core::tresc_wyjatku(e);
        }
        return QString();
    };
    // Each of these has to be refused, so the row is still there, unchanged, for the next
    // statement.
    for (const QString &zmiana :
         {QStringLiteral("DELETE FROM WIZYTA_LEKI WHERE ID_WIZYTA_LEKI = %1"),
          QStringLiteral("UPDATE WIZYTA_LEKI SET DAWKOWANIE = '2 x 1' WHERE ID_WIZYTA_LEKI = %1"),
          QStringLiteral("UPDATE WIZYTA_LEKI SET ILOSC_OPAKOWAN = 3 WHERE ID_WIZYTA_LEKI = %1")})
        EXPECT_TRUE(odmowa(zmiana.arg(wystawiony)).contains(QStringLiteral("Lek ma wystawioną e-receptę")))
            << zmiana.toStdString();
    // Its place in the list and its printing mark still change; the other drug is free.
    EXPECT_EQ(odmowa(QStringLiteral("UPDATE WIZYTA_LEKI SET LP = 7, DRUK = 1 WHERE ID_WIZYTA_LEKI = %1")
                         .arg(wystawiony)),
              QString());
    EXPECT_EQ(odmowa(QStringLiteral("DELETE FROM WIZYTA_LEKI WHERE ID_WIZYTA_LEKI = %1").arg(wolny)),
              QString());
    // Two drugs were added and the free one was deleted, so 2 - 1 = 1 row remains, the issued one.
    EXPECT_EQ(count(QStringLiteral("WIZYTA_LEKI")), 1);
}

TEST_F(Wystawianie, UslugaSprawdzaPodpisyIOddajeKluczeIKod)
{
    test::UslugaTestowa usluga(*certyfikaty);
    // One mode is enough, because both drugs travel in one package and so in one request; that is
    // also why their rows share the access code and the package key below.
    ustawienia.adresUslugi = usluga.uruchom({QStringLiteral("ok")});
    ASSERT_FALSE(ustawienia.adresUslugi.isEmpty()) << usluga.blad().toStdString();
    const int a = lekWizyty(QStringLiteral("Polocard"), QStringLiteral("5909990734016"));
    const int b = lekWizyty(QStringLiteral("Amotaks"), QStringLiteral("5909990734016"), QStringLiteral("B"));
    ASSERT_TRUE(podpisz({a, b}).zapisano);
    const WynikWysylki w = wyslij();
    ASSERT_TRUE(w.zapisany) << w.blad.toStdString();
    EXPECT_EQ(w.kodDostepu, QStringLiteral("4721"));
    EXPECT_EQ(
        count(QStringLiteral("E_RECEPTA"), QStringLiteral("STAN = 'WYSLANA' AND KOD_DOSTEPU = '4721' AND "
                                                          "KLUCZ_PAKIETU = 'KLUCZ-PAKIETU-0'")),
        2);
    // b was signed second and has to get the key ending in 2, which shows that the answered keys
    // reach the rows they belong to.
    EXPECT_EQ(scalar(QStringLiteral("SELECT KLUCZ_RECEPTY FROM E_RECEPTA WHERE ID_WIZYTA_LEKI = %1").arg(b))
                  .toString(),
              QStringLiteral("KLUCZ-RECEPTY-0-2"));
    // The values looked for come from the rows that WizytaReceptTest::SetUp() wrote; the
    // practice's is made of two columns, 000000926578 and 001, joined by a dash.
    const QByteArray zadanie = usluga.zadanie(0);
    EXPECT_TRUE(zadanie.contains("<k:wartosc>3123456</k:wartosc>"));
    EXPECT_TRUE(zadanie.contains("<k:wartosc>000000926578-001</k:wartosc>"));
    // The password only opens the certificate files and must not appear in what is sent.
    EXPECT_FALSE(zadanie.contains(test::CertyfikatyTestowe::haslo));
}

TEST_F(Wystawianie, BledyUslugiZostawiajaDokumentyDoPonownegoWyslania)
{
    // A row holds the service's mode, a part of the expected message and whether trying again is
    // advised. A fault mode has the form fault:kind:detail, where the detail may be empty but its
    // colon stays. Faults of signature, identity, rights, account or message give false; an
    // internal error, a timeout, an answer that is not XML and silence give true.
    const struct {
        const char *tryb;
        const char *powod;
        bool doPonowienia;
    } przypadki[] = {
        {"fault:bladPodpisuKomunikatu:", "błędny podpis komunikatu", false},
        {"fault:bladPodpisuKomunikatuWSS:", "błędny podpis WS-Security komunikatu", false},
        {"fault:bladUwierzytelnieniaWSS:certyfikatNiewazny",
         "błąd uwierzytelnienia WS-Security: certyfikat nieważny", false},
        {"fault:kontoZablokowane:", "konto zablokowane", false},
        {"fault:niepoprawnyKomunikat:", "niepoprawny komunikat", false},
        {"fault:bladUwierzytelnienia:brakCertyfikatu", "błąd uwierzytelnienia: brak certyfikatu", false},
        {"fault:bladAutoryzacji:brakUprawnienPodmiotu", "brak uprawnień: brak uprawnień podmiotu", false},
        {"fault:bladAutoryzacji:brakUprawnienPracownikaMedycznego",
         "brak uprawnień: brak uprawnień pracownika medycznego", false},
        {"fault:bladAutoryzacji:kontoPodmiotuTymczasowoZablokowane", "konto podmiotu tymczasowo zablokowane",
         false},
        {"fault:bladAutoryzacji:kontoPracownikaMedycznegoTymczasowoZablokowane",
         "konto pracownika medycznego tymczasowo zablokowane", false},
        {"fault:bladAutoryzacji:bladKontekstu", "błędny kontekst wywołania", false},
        {"fault:bladWewnetrzny:bladZapisu", "błąd wewnętrzny usługi: błąd zapisu", true},
        {"fault:przekroczonyCzas:", "przekroczony czas operacji", true},
        {"niexml", "nie jest dokumentem XML", true},
        {"cisza", "Brak połączenia z usługą e-recept", true},
    };
    // The service takes the modes in order, one for each request, so the list has to follow
    // przypadki exactly, with ok added for the send after the loop.
    QStringList tryby;
    for (const auto &p : przypadki)
        tryby << QLatin1String(p.tryb);
    tryby << QStringLiteral("ok");
    test::UslugaTestowa usluga(*certyfikaty);
    ustawienia.adresUslugi = usluga.uruchom(tryby);
    ASSERT_FALSE(ustawienia.adresUslugi.isEmpty()) << usluga.blad().toStdString();
    // One document serves all the rows, because a failed send has to leave it ready for the next.
    ASSERT_TRUE(podpisz({lekWizyty(QStringLiteral("Polocard"), QStringLiteral("5909990734016"))}).zapisano);
    for (const auto &p : przypadki) {
        // This has to make one request only. A repeated attempt inside it would use up the next
        // row's mode and shift all the rows after it.
        const WynikWysylki w = wyslij();
        EXPECT_FALSE(w.zapisany) << p.tryb;
        EXPECT_TRUE(w.blad.contains(QString::fromUtf8(p.powod))) << p.tryb << ": " << w.blad.toStdString();
        EXPECT_EQ(w.doPonowienia, p.doPonowienia) << p.tryb;
        // The row stays signed and without a package key even where doPonowienia is false: the
        // flag advises the caller and does not take the document out of the waiting ones.
        EXPECT_EQ(count(QStringLiteral("E_RECEPTA"),
                        QStringLiteral("STAN = 'PODPISANA' AND KLUCZ_PAKIETU IS NULL")),
                  1)
            << p.tryb;
    }
    // The next try sends the waiting document.
    auto polaczenie = database->connect();
    // The same connection asks before and after the send, while wyslij() works on its own, so the
    // second answer has to include what the other connection stored.
    EXPECT_EQ(wizyty_z_oczekujacymi(*polaczenie), QList<int>{wizyta});
    const WynikWysylki w = wyslij();
    EXPECT_TRUE(w.zapisany) << w.blad.toStdString();
    EXPECT_EQ(wizyty_z_oczekujacymi(*polaczenie), QList<int>{});
}

TEST_F(Wystawianie, PoleceniaDokumentowIWalidacji)
{
    lekWizyty(QStringLiteral("Polocard"), QStringLiteral("5909990734016"));
    lekWizyty(QStringLiteral("Bez kodu"), QString());
    QTemporaryDir folder;
    QString wyjscie, bledy;
    QTextStream out(&wyjscie), err(&bledy);
    auto polaczenie = database->connect();
    // The connection is handed over closed, so the command cannot count on its caller having
    // opened it.
    polaczenie->close();
    // The result is 1 although one file is written: the faulty drug is reported and the good one
    // still gets its document, unlike podpisz(), which keeps nothing when one drug fails.
    EXPECT_EQ(dokumenty_wizyty_polecenie(*polaczenie, {QString::number(wizyta), folder.path()}, out, err), 1);
    EXPECT_TRUE(bledy.contains(QStringLiteral("Bez kodu: Brak kodu EAN"))) << bledy.toStdString();
    const QStringList pliki = QDir(folder.path()).entryList({QStringLiteral("*.xml")});
    ASSERT_EQ(pliki.size(), 1);
    EXPECT_EQ(count(QStringLiteral("E_RECEPTA")), 0) << "nothing is stored or sent";
    // The text x is not a visit's number; unusable arguments give 2, apart from the 1 for a fault
    // in the data.
    EXPECT_EQ(dokumenty_wizyty_polecenie(*polaczenie, {QStringLiteral("x"), folder.path()}, out, err), 2);

    // Only the validation needs the schema, so the skip comes after the part that can run without
    // it.
    if (ustawienia.folderSchematu.isEmpty())
        GTEST_SKIP() << "shared fixture p1/xsd not found beside the project";
    const QString plik = QDir(folder.path()).filePath(pliki.first());
    QFile zly(QDir(folder.path()).filePath(QStringLiteral("zly.xml")));
    ASSERT_TRUE(zly.open(QIODevice::WriteOnly));
    // This is well-formed XML with the root and namespace of a real document, so it is the schema
    // that rejects it, not the parser. It is all on one line, hence the wiersz 1 expected below.
    zly.write("<ClinicalDocument xmlns=\"urn:hl7-org:v3\"><tytul/></ClinicalDocument>");
    // Closing flushes the text to disk before the command opens the file by its name.
    zly.close();
    wyjscie.clear();
    EXPECT_EQ(waliduj_cda_polecenie({ustawienia.folderSchematu, plik}, out, err), 0);
    // One bad file is enough for the result 1, but the valid file before it does not end the run,
    // and each file gets its own line in the output.
    EXPECT_EQ(waliduj_cda_polecenie({ustawienia.folderSchematu, plik, zly.fileName()}, out, err), 1);
    out.flush();
    EXPECT_TRUE(wyjscie.contains(plik + QStringLiteral(": zgodny"))) << wyjscie.toStdString();
    EXPECT_TRUE(wyjscie.contains(zly.fileName() + QStringLiteral(": wiersz 1:"))) << wyjscie.toStdString();
    // A schema folder that does not exist gives 2, so it can be told from a document that breaks
    // the schema.
    EXPECT_EQ(waliduj_cda_polecenie({QStringLiteral("/nie/ma"), plik}, out, err), 2);
}

} // namespace
} // namespace kalvora::eprescriptions
