// Cancelling an issued e-prescription: the cancellation document against the published schema and
// signed so that xmlsec1 verifies it, sent to the tests' own service (which checks both signatures and
// the prescription's key), the state ANULOWANA stored with its reason, number and document only once
// the service has taken it, and every fault, an answer that is not XML or silence leaving the
// prescription issued. The national rules of ../shared/fixtures/p1 cover only the prescription
// document, so the cancellation is checked by the schema alone.
#include "core/komunikaty.h"
#include "eprescriptions/anulowanie.h"
#include "eprescriptions/dokument_anulowania.h"
#include "eprescriptions/dokument_cda.h"
#include "eprescriptions/schemat_cda.h"
#include "eprescriptions/support/certyfikaty_testowe.h"
#include "eprescriptions/support/dane_testowe.h"
#include "eprescriptions/support/reguly_krajowe.h"
#include "eprescriptions/support/usluga_testowa.h"
#include "eprescriptions/support/wizyta_recept.h"
#include "eprescriptions/wystawianie.h"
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

// A fixed moment, so that the date in the document can be compared as text: 9 March 2026 must
// appear as 20260309.
const QDateTime chwilaAnulowania(QDate(2026, 3, 9), QTime(11, 20, 5));

QByteArray recepta_testowa()
{
    DaneRecepty d = test::dane_recepty();
    // The number the tests look for in the cancellation, as the id and the set of the cancelled
    // document.
    d.numerDokumentu = 41;
    return dokument_cda(d);
}

TEST(DokumentAnulowania, WskazujeRecepteINiesiePowodZgodnieZeSchematem)
{
    QString blad;
    // 77 is the cancellation's own number, distinct from the prescription's 41, so a mix-up of the
    // two shows. The reason contains &, < and > to test the escaping.
    XmlDoc doc = zbuduj_dokument_anulowania(
        recepta_testowa(),
        {77, QStringLiteral("Błędne dawkowanie & zła postać <tabletki>"), chwilaAnulowania}, &blad);
    ASSERT_TRUE(doc) << blad.toStdString();
    // The checks search the serialised text, so they also depend on the order of attributes and on
    // there being no white space between elements.
    const QString tekst = QString::fromUtf8(zapisz_xml(doc.get()));
    // Derived from the same practice data as the prescription, since both documents are numbered
    // under that practice's root.
    const QString korzen = korzen_dokumentow(test::dane_recepty().podmiot);
    // Its own id, the cancelled document as parent, and the next version of that document's set.
    EXPECT_TRUE(tekst.contains(QStringLiteral("<templateId root=\"2.16.840.1.113883.3.4424.13.10.1.14\" "
                                              "extension=\"1.3.1\"/>")));
    EXPECT_TRUE(tekst.contains(QStringLiteral("<id extension=\"77\" root=\"%1\"").arg(korzen)));
    // The prescription is version 1 of set 41, so the cancellation, although its id is 77, is
    // version 2 of set 41.
    EXPECT_TRUE(tekst.contains(
        QStringLiteral("<setId extension=\"41\" root=\"%1\"/><versionNumber value=\"2\"/>").arg(korzen)));
    EXPECT_TRUE(tekst.contains(QStringLiteral("<relatedDocument typeCode=\"RPLC\"><templateId "
                                              "root=\"2.16.840.1.113883.3.4424.13.10.2.46\"/><parentDocument>"
                                              "<id extension=\"41\" root=\"%1\"/><setId extension=\"41\" "
                                              "root=\"%1\"/><versionNumber value=\"1\"/></parentDocument>")
                                   .arg(korzen)));
    EXPECT_TRUE(tekst.contains(QStringLiteral("<templateId root=\"2.16.840.1.113883.3.4424.13.10.2.47\"/>")));
    // Each special character is escaped exactly once; escaping twice would give &amp;amp; and not
    // match.
    EXPECT_TRUE(tekst.contains(QStringLiteral("<caption>Przyczyna anulowania:</caption> Błędne dawkowanie "
                                              "&amp; zła postać &lt;tabletki&gt;")));
    // The patient and the doctor of the prescription, the doctor's time the cancellation's day.
    EXPECT_TRUE(tekst.contains(test::dane_recepty().pacjent.pesel));
    EXPECT_TRUE(tekst.contains(QStringLiteral("<time value=\"20260309\"/>")));
    // Parts taken over from the prescription must not declare the default namespace again, so it
    // may occur only once, on the root.
    EXPECT_EQ(tekst.count(QStringLiteral("xmlns=\"urn:hl7-org:v3\"")), 1);
    EXPECT_TRUE(tekst.contains(QStringLiteral("<?xml-stylesheet %1?>").arg(QLatin1String(instrukcjaStylu))));

    // Looked up only now, so that the checks of the text above run even where the schema is
    // absent.
    const QString folder = test::folder_schematu();
    if (folder.isEmpty())
        GTEST_SKIP() << "../shared/fixtures/p1 is absent: the schema check of the document is skipped";
    auto schemat = SchematCda::wczytaj(folder, &blad);
    ASSERT_TRUE(schemat) << blad.toStdString();
    // An empty list means that the schema found no errors.
    EXPECT_EQ(schemat->sprawdz(doc.get()), QStringList());
}

// The three inputs fail at different points: the first does not parse, the second has the right
// root but nothing in it, and the third has an id under a wrong root. Each must give no document
// and a message.
TEST(DokumentAnulowania, ZapisanyDokumentKtoryNieJestReceptaJestOdrzucany)
{
    for (const QByteArray &zly :
         {QByteArray("to nie jest XML"), QByteArray("<ClinicalDocument xmlns=\"urn:hl7-org:v3\"/>"),
          QByteArray("<inny xmlns=\"urn:hl7-org:v3\"><id root=\"1\" extension=\"2\"/></inny>")}) {
        // Declared inside the loop, so a message from one input cannot satisfy the check of the
        // next.
        QString blad;
        EXPECT_FALSE(zbuduj_dokument_anulowania(zly, {1, QStringLiteral("powód"), chwilaAnulowania}, &blad))
            << zly.constData();
        EXPECT_FALSE(blad.isEmpty());
    }
}

// Joins the test certificates with the visit database. A test first starts its own service and
// puts the address in ustawienia, because wystawiona() already sends to it; then anuluj() tries
// the cancellation, and nic_nie_zapisano() confirms that a failed one left the row as it was.
class Anulowanie : public test::ZCertyfikatami<test::WizytaReceptTest>
{
protected:
    void SetUp() override
    {
        // Has to come first: the lines below use the certificates it prepares.
        ZCertyfikatami::SetUp();
        ustawienia.folderSchematu = test::folder_schematu();
        ustawienia.zaufaneCa = certyfikaty->ca();
        // Keeps the case of the silent service short, as that request ends only when the limit
        // runs out.
        ustawienia.limitSekund = 3;
        // The doctor's certificate is used for signing the prescription and the practice's for
        // sending it; a cancellation needs both.
        lekarz = otworz(certyfikaty->lekarz());
        podmiot = otworz(certyfikaty->podmiot());
    }

    // One drug issued and, when `wyslac`, taken by the service (the first request); its E_RECEPTA key.
    int wystawiona(bool wyslac = true)
    {
        const int lek = lekWizyty(QStringLiteral("Polocard"), QStringLiteral("5909990734016"));
        auto polaczenie = database->connect();
        const WynikPodpisania p =
            podpisz_i_zapisz(*polaczenie, wizyta, {lek}, *lekarz, ustawienia, QDateTime::currentDateTime());
        // EXPECT and not ASSERT, because ASSERT can only be used in functions that return void.
        // After a failure here the lookup below finds no row and the result is 0.
        EXPECT_TRUE(p.zapisano) << p.blad.toStdString();
        if (wyslac) {
            const WynikWysylki w = wyslij_oczekujace(*polaczenie, wizyta, *podmiot, ustawienia);
            EXPECT_TRUE(w.zapisany) << w.blad.toStdString();
        }
        return scalar(QStringLiteral("SELECT ID_E_RECEPTA FROM E_RECEPTA WHERE ID_WIZYTA_LEKI = %1").arg(lek))
            .toInt();
    }

    WynikAnulowania anuluj(int id, const QString &powod = QStringLiteral("Pomyłka w dawkowaniu"))
    {
        // A connection of its own for each attempt, so every cancellation works from what is
        // stored and not from the state of an earlier one.
        auto polaczenie = database->connect();
        return anuluj_recepte(*polaczenie, id, powod, *lekarz, *podmiot, ustawienia,
                              QDateTime::currentDateTime());
    }

    // Nothing of a cancellation is stored and the prescription is still the issued one.
    void nic_nie_zapisano(int id, const char *przypadek)
    {
        // All the conditions are on one row, so the count drops to 0 if the state has changed or
        // if a reason, a number or a document was stored.
        EXPECT_EQ(count(QStringLiteral("E_RECEPTA"),
                        QStringLiteral("ID_E_RECEPTA = %1 AND STAN = 'WYSLANA' AND POWOD_ANULOWANIA IS NULL "
                                       "AND NUMER_ANULOWANIA IS NULL AND DOKUMENT_ANULOWANIA IS NULL")
                            .arg(id)),
                  1)
            << przypadek;
    }

    UstawieniaRecepty ustawienia;
    std::unique_ptr<Certyfikat> lekarz;
    std::unique_ptr<Certyfikat> podmiot;
};

TEST_F(Anulowanie, UslugaPrzyjmujePodpisaneAnulowanieIStanJestZapisany)
{
    test::UslugaTestowa usluga(*certyfikaty);
    // One answer for each request, in order: the first for issuing the prescription, the second
    // for cancelling it. zadanie(0) and zadanie(1) below are these two.
    ustawienia.adresUslugi = usluga.uruchom({QStringLiteral("ok"), QStringLiteral("ok")});
    ASSERT_FALSE(ustawienia.adresUslugi.isEmpty()) << usluga.blad().toStdString();
    const int id = wystawiona();
    // Read without a condition, as the table holds only the one prescription.
    const qint64 numerRecepty = scalar(QStringLiteral("SELECT NUMER_DOKUMENTU FROM E_RECEPTA")).toLongLong();

    // The spaces around the reason must be gone in the stored row.
    const WynikAnulowania w = anuluj(id, QStringLiteral("  Pomyłka w dawkowaniu  "));
    ASSERT_TRUE(w.anulowana) << w.blad.toStdString();
    // The prescription's key must still be in the row after the cancellation, next to the new
    // state, reason and date.
    EXPECT_EQ(count(QStringLiteral("E_RECEPTA"),
                    QStringLiteral("STAN = 'ANULOWANA' AND POWOD_ANULOWANIA = 'Pomyłka w dawkowaniu' AND "
                                   "DATA_ANULOWANIA IS NOT NULL AND KLUCZ_RECEPTY = 'KLUCZ-RECEPTY-0-1'")),
              1);
    // The cancellation's number is the practice's next one, never the prescription's.
    const qint64 numer = scalar(QStringLiteral("SELECT NUMER_ANULOWANIA FROM E_RECEPTA")).toLongLong();
    EXPECT_GT(numer, numerRecepty);
    const QByteArray dokument =
        scalar(QStringLiteral("SELECT DOKUMENT_ANULOWANIA FROM E_RECEPTA")).toByteArray();
    EXPECT_TRUE(dokument.contains(QByteArray("<id extension=\"") + QByteArray::number(numer)));
    EXPECT_TRUE(
        dokument.contains(QByteArray("<parentDocument><id extension=\"") + QByteArray::number(numerRecepty)));

    // The request carries the prescription's key, the call context and the document the service verified.
    const QByteArray zadanie = usluga.zadanie(1);
    EXPECT_TRUE(zadanie.contains("<ns:ZapisDokumentuAnulowaniaReceptyRequest"));
    EXPECT_TRUE(zadanie.contains("<kluczRecepty><r:kluczRecepty>KLUCZ-RECEPTY-0-1</r:kluczRecepty>"));
    EXPECT_TRUE(zadanie.contains("<k:wartosc>3123456</k:wartosc>"));
    // The stored document is looked for in the request in Base64, which shows that the bytes kept
    // in the database are the very ones that were sent.
    EXPECT_TRUE(zadanie.contains(dokument.toBase64()));
    // The certificates' password must not leave the program in the request.
    EXPECT_FALSE(zadanie.contains(test::CertyfikatyTestowe::haslo));
    // The service's own elements are unqualified, as its schema has them, in both operations.
    EXPECT_TRUE(usluga.zadanie(0).contains("<pakietRecept><r:recepty>"));
    EXPECT_TRUE(zadanie.contains("<dokumentAnulowaniaRecepty><r:tresc>"));

    if (QStandardPaths::findExecutable(QStringLiteral("xmlsec1")).isEmpty())
        GTEST_SKIP() << "xmlsec1 (the verifier) is not installed";
    EXPECT_TRUE(weryfikuj(dokument));
    QByteArray zmieniony = dokument;
    zmieniony.replace("Pomyłka w dawkowaniu", "Pomyłka w dawce");
    // Changing the reason must break the signature, which shows that the signature covers it. If
    // replace() found nothing to change, the document would still verify and this check would
    // fail.
    EXPECT_FALSE(weryfikuj(zmieniony));
}

// One prescription goes through all the failures in turn, and each must leave it in a state from
// which the next attempt can start.
TEST_F(Anulowanie, BladUslugiAlboCiszaZostawiaWystawionaRecepte)
{
    // tryb is what the service is told to answer and powod a fragment expected in the resulting
    // message.
    const struct {
        const char *tryb;
        const char *powod;
    } przypadki[] = {
        {"fault:bladAutoryzacji:brakUprawnienPracownikaMedycznego",
         "odrzuciła anulowanie recepty: brak uprawnień: brak uprawnień pracownika medycznego"},
        {"fault:niepoprawnyKomunikat:", "niepoprawny komunikat"},
        {"fault:bladWewnetrzny:bladZapisu", "błąd wewnętrzny usługi: błąd zapisu"},
        {"niexml", "nie jest dokumentem XML"},
        {"cisza", "Brak połączenia z usługą e-recept"},
    };
    // Seven answers are queued: one to issue, five failures in the order of the table, and one for
    // the successful cancellation at the end. An extra request anywhere would shift the rest and
    // give the wrong message.
    QStringList tryby{QStringLiteral("ok")};
    for (const auto &p : przypadki)
        tryby << QLatin1String(p.tryb);
    tryby << QStringLiteral("ok");
    test::UslugaTestowa usluga(*certyfikaty);
    ustawienia.adresUslugi = usluga.uruchom(tryby);
    ASSERT_FALSE(ustawienia.adresUslugi.isEmpty()) << usluga.blad().toStdString();
    const int id = wystawiona();
    for (const auto &p : przypadki) {
        const WynikAnulowania w = anuluj(id);
        EXPECT_FALSE(w.anulowana) << p.tryb;
        // The expected text has Polish letters and must be read as UTF-8; the modes are plain
        // ASCII, so Latin-1 is enough for them.
        EXPECT_TRUE(w.blad.contains(QString::fromUtf8(p.powod))) << p.tryb << ": " << w.blad.toStdString();
        nic_nie_zapisano(id, p.tryb);
    }
    // The drug stays locked while issued, and also once cancelled.
    const QString zmiana = QStringLiteral("UPDATE WIZYTA_LEKI SET DAWKOWANIE = 'inne dawkowanie'");
    EXPECT_THROW(sql(zmiana), std::exception);
    // Uses the last queued answer and shows that the five failures did not block a later
    // cancellation.
    ASSERT_TRUE(anuluj(id).anulowana);
    EXPECT_THROW(sql(zmiana), std::exception);
    EXPECT_THROW(sql(QStringLiteral("DELETE FROM WIZYTA_LEKI")), std::exception);
}

TEST_F(Anulowanie, OdmowyPrzedWyslaniem)
{
    // Each refusal comes before the service is asked: it has no answer queued.
    test::UslugaTestowa usluga(*certyfikaty);
    // Two answers, for issuing and for the one valid cancellation. If a refused attempt did reach
    // the service, it would take the second answer and be stored as a cancellation, which the
    // checks below would notice.
    ustawienia.adresUslugi = usluga.uruchom({QStringLiteral("ok"), QStringLiteral("ok")});
    ASSERT_FALSE(ustawienia.adresUslugi.isEmpty()) << usluga.blad().toStdString();
    const int wyslana = wystawiona();
    // No reason, one of spaces only, and one of 256 characters, which is too long; all three are
    // refused alike.
    for (const QString &powod : {QString(), QStringLiteral("   "), QString(256, QLatin1Char('x'))}) {
        EXPECT_FALSE(anuluj(wyslana, powod).anulowana);
        nic_nie_zapisano(wyslana, "powód");
    }
    EXPECT_EQ(anuluj(wyslana, QString()).blad, QStringLiteral("Podaj powód anulowania recepty."));

    ASSERT_TRUE(anuluj(wyslana).anulowana);
    // Kept to show that the second attempt does not replace the stored document.
    const QByteArray pierwszy =
        scalar(QStringLiteral("SELECT DOKUMENT_ANULOWANIA FROM E_RECEPTA")).toByteArray();
    const WynikAnulowania drugi = anuluj(wyslana, QStringLiteral("Jeszcze raz"));
    EXPECT_FALSE(drugi.anulowana);
    EXPECT_EQ(drugi.blad, QStringLiteral("Recepta jest już anulowana."));
    EXPECT_EQ(scalar(QStringLiteral("SELECT DOKUMENT_ANULOWANIA FROM E_RECEPTA")).toByteArray(), pierwszy);
    // The reason of the first cancellation, the default of anuluj(), must remain and not become
    // "Jeszcze raz".
    EXPECT_EQ(scalar(QStringLiteral("SELECT POWOD_ANULOWANIA FROM E_RECEPTA")).toString(),
              QStringLiteral("Pomyłka w dawkowaniu"));

    // A document the service has not taken has nothing to cancel there.
    sql(QStringLiteral("DELETE FROM E_RECEPTA"));
    // Signed and stored but not sent, so the row is in the state PODPISANA, and the refused
    // cancellation must leave it there.
    const int oczekuje = wystawiona(false);
    const WynikAnulowania w = anuluj(oczekuje);
    EXPECT_FALSE(w.anulowana);
    EXPECT_TRUE(w.blad.contains(QStringLiteral("nie została jeszcze przyjęta"))) << w.blad.toStdString();
    EXPECT_EQ(count(QStringLiteral("E_RECEPTA"), QStringLiteral("STAN = 'PODPISANA'")), 1);
}

} // namespace
} // namespace kalvora::eprescriptions
