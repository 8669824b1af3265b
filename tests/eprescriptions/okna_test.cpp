// The e-prescriptions' windows on a real database: "e-Recepta" of the drugs window hands the ticked
// drugs on, the whole path from the password question to the keys shown and the list of the visit's
// e-prescriptions (waiting ones named "oczekuje na wysłanie"), and the configuration page.
#include "core/komunikaty.h"
#include "core/okna.h"
#include "core/ustawienia.h"
#include "eprescriptions/e_recepty_okno.h"
#include "eprescriptions/haslo_certyfikatu.h"
#include "eprescriptions/leki_e_recepty.h"
#include "eprescriptions/powod_anulowania.h"
#include "eprescriptions/strona_e_recepty.h"
#include "eprescriptions/support/certyfikaty_testowe.h"
#include "eprescriptions/support/usluga_testowa.h"
#include "eprescriptions/support/wizyta_recept.h"
#include "eprescriptions/ustawienia_recepty.h"
#include "platform/text/ini.h"
#include "prescriptions/lek_edycja.h"
#include "prescriptions/leki_wizyta.h"
#include "support/gui.h"
#include "support/qstring_print.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace kalvora::eprescriptions
{
namespace
{

using test::named;

// Drives the e-prescription windows against the fixture's database, with the password question and
// the message boxes replaced by recorders. A test writes the settings with ustawienia, registers a
// handler through whenModal for each window about to open, and only then calls the code that opens
// it. The outcome is read back from E_RECEPTA, from the messages in boxes and from the passwords
// listed in pytania. The replaced handlers are global, so SetUp keeps the earlier ones and
// TearDown puts them back.
class OknaERecept : public test::ZCertyfikatami<test::WizytaReceptTest>
{
protected:
    void SetUp() override
    {
        ZCertyfikatami::SetUp();
        // The certificates are valid now, not on the fixture's fixed day.
        poprzedniZegar = core::setClock([] { return QDateTime::currentDateTime(); });
        // The setter hands back the handler it replaces, which is kept for TearDown. The new one
        // notes which certificate was asked for, so tests can check both the number and the order
        // of the questions.
        poprzedniePytanie =
            ustaw_pytanie_o_haslo([this](QWidget *, const QString &opis) -> std::optional<QString> {
                pytania << opis;
                return QString::fromLatin1(test::CertyfikatyTestowe::haslo);
            });
        baza->IB_Baza.open();
    }
    void TearDown() override
    {
        // The handler captured this fixture, so it must be gone before the fixture is destroyed.
        // The base class cleans up last, the reverse of SetUp.
        ustaw_pytanie_o_haslo(poprzedniePytanie);
        core::setClock(poprzedniZegar);
        WizytaReceptTest::TearDown();
    }
    // Writes a full set of settings for the test certificates, with only the address left to the
    // caller. Calling it again overwrites the file, which is how a test moves from a dead address
    // to a working service. The assertion inside leaves only this helper, not the calling test,
    // but the failure is still recorded.
    void ustawienia(const QString &adres)
    {
        UstawieniaRecepty u;
        u.certyfikatPodpisu = certyfikaty->lekarz();
        u.certyfikatTls = certyfikaty->podmiot();
        u.zaufaneCa = certyfikaty->ca();
        u.adresUslugi = adres;
        u.limitSekund = 3;
        ASSERT_TRUE(zapisz_ustawienia_recepty(core::sciezka_setup_ini(), u));
    }
    // The texts of the boxes shown so far, in order. Comparing the whole list also catches a
    // message nobody expected.
    QStringList komunikaty() const
    {
        QStringList t;
        for (const auto &m : boxes.shown)
            t << m.text;
        return t;
    }

    // Records each box and gives the answers queued with answer(). A question with no queued
    // answer counts as refused, which the cancellation test relies on.
    core::ScriptedMessages boxes;
    QStringList pytania;
    core::ClockHandler poprzedniZegar;
    PytanieOHaslo poprzedniePytanie;
};

TEST_F(OknaERecept, PrzyciskLekowPrzekazujeZaznaczoneLeki)
{
    const int a = lekWizyty(QStringLiteral("Polocard"), QStringLiteral("5909990734016"));
    lekWizyty(QStringLiteral("Amotaks"), QStringLiteral("5909990734016"));
    const int c = lekWizyty(QStringLiteral("Xyzal"), QStringLiteral("5909990734016"));
    QList<int> przekazane;
    const auto poprzednie = core::okna().eRecepty;
    // The hook is replaced so that no e-prescription window opens and the hand-over itself can be
    // seen. It captures locals by reference, so the earlier hook has to be put back before the
    // test ends.
    core::okna().eRecepty = [&](QWidget *, int idWizyty, const QList<int> &leki) {
        EXPECT_EQ(idWizyty, wizyta);
        przekazane = leki;
        return true;
    };
    {
        // The inner block destroys the window before the hook is restored.
        auto okno = std::make_unique<prescriptions::TF_leki_wizyta>();
        ASSERT_TRUE(okno->zaladuj_dane(wizyta));
        okno->setWindowState(Qt::WindowNoState);
        test::showActive(okno.get());
        auto *siatka = named<QAbstractItemView>(*okno, "S_02");
        ASSERT_TRUE(siatka);
        // Rows 0 and 2 are ticked and row 1 is left out, so the expected list {a, c} shows both
        // the choice and the order. Space acts on the current cell, hence the move to the kDruk
        // column first.
        for (int r : {0, 2}) {
            siatka->setFocus();
            siatka->setCurrentIndex(siatka->model()->index(r, prescriptions::TF_leki_wizyta::kDruk));
            QTest::keyClick(siatka, Qt::Key_Space);
        }
        QTest::keyClick(okno.get(), Qt::Key_F12);
    }
    core::okna().eRecepty = poprzednie;
    EXPECT_EQ(przekazane, (QList<int>{a, c}));
}

TEST_F(OknaERecept, CalaDrogaOdHaslaDoKoduDostepu)
{
    test::UslugaTestowa usluga(*certyfikaty);
    // The service answers requests from this list in turn: the first sending fails with an
    // internal error, the second succeeds.
    const QString adres = usluga.uruchom({QStringLiteral("fault:bladWewnetrzny:"), QStringLiteral("ok")});
    ASSERT_FALSE(adres.isEmpty()) << usluga.blad().toStdString();
    ustawienia(adres);
    const int lek = lekWizyty(QStringLiteral("Polocard"), QStringLiteral("5909990734016"));

    // The doctor sets the payment level, the packages and the realisation date, then goes on.
    const QDate realizacja = QDate::currentDate().addDays(5);
    // Registered before wystaw_e_recepty is called, because that call blocks in the modal window.
    // The returned flag is read later to prove that the handler ran.
    auto wartosci = test::whenModal<TF_leki_e_recepty>([&](TF_leki_e_recepty &okno) {
        ASSERT_EQ(okno.lista()->rowCount(), 1);
        // The editors are named by row, so _0 belongs to the only drug. The level is found by its
        // stored value and not by the text shown.
        auto *poziom = named<QComboBox>(okno, "CB_odplatnosc_0");
        poziom->setCurrentIndex(poziom->findData(QStringLiteral("R")));
        named<QSpinBox>(okno, "SE_ilosc_0")->setValue(2);
        named<QLineEdit>(okno, "E_realizacja_0")->setText(realizacja.toString(QStringLiteral("dd.MM.yyyy")));
        okno.A_wystaw();
    });
    // The service fails at first: the document waits, the window says so, and "Wyślij" sends it.
    auto lista = test::whenModal<TF_e_recepty>([&](TF_e_recepty &okno) {
        ASSERT_EQ(okno.lista()->rowCount(), 1);
        EXPECT_EQ(okno.lista()->item(0, 2)->text(), QStringLiteral("oczekuje na wysłanie"));
        okno.A_wyslij();
        EXPECT_EQ(okno.lista()->item(0, 2)->text(), QStringLiteral("wysłana"));
        EXPECT_EQ(okno.lista()->item(0, 4)->text(), QStringLiteral("4721"));
        // Closing the window lets wystaw_e_recepty return.
        okno.accept();
    });
    // The result is true although the first sending failed: the document was signed and stored,
    // and the list window could send it later.
    EXPECT_TRUE(wystaw_e_recepty(nullptr, wizyta, {lek}));
    EXPECT_TRUE(*lista);
    // One question for the signature and one for TLS while issuing, then TLS again for the second
    // sending. The signature is not asked for twice, because the stored document is already
    // signed.
    EXPECT_EQ(pytania, (QStringList{QStringLiteral("podpisu lekarza"), QStringLiteral("TLS podmiotu"),
                                    QStringLiteral("TLS podmiotu")}));
    const QStringList t = komunikaty();
    ASSERT_EQ(t.size(), 2) << t.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(t[0].contains(QStringLiteral("oczekują na wysłanie"))) << t[0].toStdString();
    EXPECT_EQ(t[1], QStringLiteral("E-recepty zapisane w systemie P1. Kod dostępu: 4721"));
    EXPECT_EQ(count(QStringLiteral("E_RECEPTA"), QStringLiteral("STAN = 'WYSLANA'")), 1);
    EXPECT_TRUE(*wartosci);
    // The choices made in the window must also reach the visit's drug row, not just the document.
    // The three columns are joined so one comparison covers them, with the date in ISO form.
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT POZIOM_ODPLATNOSCI || '|' || ILOSC_OPAKOWAN || '|' || DATA_REALIZACJI "
                              "FROM WIZYTA_LEKI WHERE ID_WIZYTA_LEKI = %1")
                   .arg(lek))
            .toString(),
        QStringLiteral("R|2|") + realizacja.toString(Qt::ISODate));
    const QByteArray dokument = scalar(QStringLiteral("SELECT DOKUMENT FROM E_RECEPTA")).toByteArray();
    EXPECT_TRUE(dokument.contains("<quantity value=\"2\"/>"));
    EXPECT_TRUE(dokument.contains("code=\"R\""));
    // The document writes the date without separators, so 2030-01-06 would appear as 20300106.
    EXPECT_TRUE(dokument.contains("<effectiveTime value=\"" +
                                  realizacja.toString(QStringLiteral("yyyyMMdd")).toLatin1() + "\"/>"));
}

TEST_F(OknaERecept, ZlyCertyfikatAlboBrakEanNieZostawiaNiczego)
{
    // Nothing is meant to reach the service here; both failures come before sending.
    ustawienia(QStringLiteral("https://127.0.0.1:9/"));
    const int bezEan = lekWizyty(QStringLiteral("Bez kodu"), QString());
    // A function and not a single handler, because each opening of the window needs its own
    // registration.
    const auto dalej = [] {
        return test::whenModal<TF_leki_e_recepty>([](TF_leki_e_recepty &okno) { okno.A_wystaw(); });
    };
    auto pierwszy = dalej();
    EXPECT_FALSE(wystaw_e_recepty(nullptr, wizyta, {bezEan}));
    // The returned handler can be dropped: it is the one from SetUp, and TearDown restores the one
    // that was there before it.
    ustaw_pytanie_o_haslo(
        [](QWidget *, const QString &) { return std::optional<QString>(QStringLiteral("zle")); });
    const int lek = lekWizyty(QStringLiteral("Polocard"), QStringLiteral("5909990734016"));
    auto drugi = dalej();
    EXPECT_FALSE(wystaw_e_recepty(nullptr, wizyta, {lek}));
    EXPECT_TRUE(*pierwszy && *drugi);
    // Cancelled before anything is made: nothing asked, nothing stored.
    auto anulowany = test::whenModal<TF_leki_e_recepty>([](TF_leki_e_recepty &okno) { okno.reject(); });
    EXPECT_FALSE(wystaw_e_recepty(nullptr, wizyta, {lek}));
    EXPECT_TRUE(*anulowany);
    // Exactly two messages for three attempts: the missing EAN and the wrong password are
    // reported, while cancelling is silent.
    EXPECT_EQ(komunikaty(),
              (QStringList{QStringLiteral("Brak kodu EAN opakowania leku „Bez kodu” (słownik leków)."),
                           QStringLiteral("Błędne hasło certyfikatu.")}));
    EXPECT_EQ(count(QStringLiteral("E_RECEPTA")), 0);
}

TEST_F(OknaERecept, PoZalogowaniuOczekujaceIdaDoUslugi)
{
    // A desk without the practice's certificate is never asked.
    wyslij_wszystkie_oczekujace(nullptr);
    EXPECT_TRUE(pytania.isEmpty());

    test::UslugaTestowa usluga(*certyfikaty);
    const QString adres = usluga.uruchom({QStringLiteral("ok"), QStringLiteral("ok")});
    ASSERT_FALSE(adres.isEmpty()) << usluga.blad().toStdString();
    // A dead address keeps both prescriptions signed but unsent, which is the state the login step
    // has to find.
    ustawienia(QStringLiteral("https://127.0.0.1:9/"));
    const int a = lekWizyty(QStringLiteral("Polocard"), QStringLiteral("5909990734016"));
    auto dalej = test::whenModal<TF_leki_e_recepty>([](TF_leki_e_recepty &okno) { okno.A_wystaw(); });
    auto lista = test::whenModal<TF_e_recepty>([](TF_e_recepty &okno) { okno.accept(); });
    ASSERT_TRUE(wystaw_e_recepty(nullptr, wizyta, {a}));
    EXPECT_EQ(count(QStringLiteral("E_RECEPTA"), QStringLiteral("STAN = 'PODPISANA'")), 1);

    // A second visit waits too; after the login both go, the password asked once.
    const int druga = addVisit(pacjent, QStringLiteral("NOWY"));
    const int b = addDrug(QStringLiteral("Amotaks"));
    // The checks refuse a drug without an EAN or a package size, so the dictionary entry needs
    // both before the second visit can be issued.
    sql(QStringLiteral(
            "UPDATE LEKI SET KOD_EAN = '5909990734016', WIELKOSC_OPAKOWANIA = 16 WHERE ID_LEK = %1")
            .arg(b));
    sql(QStringLiteral(
            "INSERT INTO WIZYTA_LEKI (ID_WIZYTA_LEKI, ID_WIZYTA, ID_LEK, NAZWA, REFUNDACJA, DAWKOWANIE, "
            "DRUK, OSOBA_ID, STAN, TYP_LEKU) VALUES (GEN_ID(GEN_WIZYTA_LEKI, 1), %1, %2, 'Amotaks', "
            "'100%', '2 x 1', 0, 1, 'OK', 0)")
            .arg(druga)
            .arg(b));
    // The key came from the generator inside the insert, so it is read back through the visit,
    // which has just this one drug.
    const int bWizyty =
        scalar(QStringLiteral("SELECT ID_WIZYTA_LEKI FROM WIZYTA_LEKI WHERE ID_WIZYTA = %1").arg(druga))
            .toInt();
    auto dalej2 = test::whenModal<TF_leki_e_recepty>([](TF_leki_e_recepty &okno) { okno.A_wystaw(); });
    auto lista2 = test::whenModal<TF_e_recepty>([](TF_e_recepty &okno) { okno.accept(); });
    ASSERT_TRUE(wystaw_e_recepty(nullptr, druga, {bWizyty}));
    EXPECT_EQ(count(QStringLiteral("E_RECEPTA"), QStringLiteral("STAN = 'PODPISANA'")), 2);

    ustawienia(adres);
    // Issuing has already asked for passwords; clearing the list leaves only the questions of the
    // sending below.
    pytania.clear();
    wyslij_wszystkie_oczekujace(nullptr);
    // Two documents go out on one TLS password, and the signature password is not needed since
    // both are signed already.
    EXPECT_EQ(pytania, QStringList{QStringLiteral("TLS podmiotu")});
    EXPECT_EQ(count(QStringLiteral("E_RECEPTA"), QStringLiteral("STAN = 'WYSLANA'")), 2);
}

TEST_F(OknaERecept, AnulowanieZPowodemIPotwierdzeniemRazJedenRaz)
{
    test::UslugaTestowa usluga(*certyfikaty);
    // Three requests are expected: the issue succeeds, the first confirmed cancellation is refused
    // for missing rights, and the second goes through. Attempts stopped in the window do not use
    // up an answer.
    const QString adres =
        usluga.uruchom({QStringLiteral("ok"), QStringLiteral("fault:bladAutoryzacji:brakUprawnienPodmiotu"),
                        QStringLiteral("ok")});
    ASSERT_FALSE(adres.isEmpty()) << usluga.blad().toStdString();
    ustawienia(adres);
    const int lek = lekWizyty(QStringLiteral("Polocard"), QStringLiteral("5909990734016"));
    auto dalej = test::whenModal<TF_leki_e_recepty>([](TF_leki_e_recepty &okno) { okno.A_wystaw(); });
    auto lista = test::whenModal<TF_e_recepty>([](TF_e_recepty &okno) { okno.accept(); });
    ASSERT_TRUE(wystaw_e_recepty(nullptr, wizyta, {lek}));
    ASSERT_EQ(count(QStringLiteral("E_RECEPTA"), QStringLiteral("STAN = 'WYSLANA'")), 1);

    // One reason for each of the four attempts that get as far as asking: the empty one is
    // refused, the first "Pomyłka" stops at the confirmation, the second at the service, and "Zła
    // dawka" succeeds.
    QStringList powody{QString(), QStringLiteral("Pomyłka"), QStringLiteral("Pomyłka"),
                       QStringLiteral("Zła dawka")};
    QStringList pytaniaOPowod;
    const auto poprzedniPowod =
        ustaw_pytanie_o_powod([&](QWidget *, const QString &nazwa) -> std::optional<QString> {
            pytaniaOPowod << nazwa;
            return powody.isEmpty() ? std::nullopt : std::optional<QString>(powody.takeFirst());
        });
    // The boxes and passwords of issuing are dropped, so the positions checked at the end count
    // from the first cancellation.
    boxes.shown.clear();
    pytania.clear();
    TF_e_recepty okno(wizyta);
    // Cancelling works on the current row, so one has to be chosen first.
    okno.lista()->setCurrentCell(0, 0);
    EXPECT_TRUE(okno.anulowanie_dozwolone());
    const auto stan = [&] {
        return scalar(QStringLiteral("SELECT STAN FROM E_RECEPTA")).toString().trimmed();
    };

    // No reason: refused before anything else is asked.
    okno.A_anuluj();
    // The confirmation refused ("Nie"): no password is asked, nothing goes out.
    okno.A_anuluj();
    EXPECT_TRUE(pytania.isEmpty());
    EXPECT_EQ(stan(), QStringLiteral("WYSLANA"));
    // Confirmed, but the service refuses: the prescription stays issued and the user is told.
    boxes.answer(QMessageBox::Yes);
    okno.A_anuluj();
    EXPECT_EQ(stan(), QStringLiteral("WYSLANA"));
    // A cancellation needs both certificates, the doctor's for the signature and the practice's
    // for the connection, unlike the resending of a stored prescription.
    EXPECT_EQ(pytania, (QStringList{QStringLiteral("podpisu lekarza"), QStringLiteral("TLS podmiotu")}));
    // Confirmed again, by the action's key: cancelled, shown so, and the action no longer offered.
    boxes.answer(QMessageBox::Yes);
    test::showActive(&okno);
    QTest::keyClick(&okno, Qt::Key_F8);
    EXPECT_EQ(stan(), QStringLiteral("ANULOWANA"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT POWOD_ANULOWANIA FROM E_RECEPTA")).toString(),
              QStringLiteral("Zła dawka"));
    // The same row is still current after the list shows the new state, so the action is judged on
    // the cancelled prescription.
    EXPECT_EQ(okno.lista()->currentRow(), 0);
    EXPECT_EQ(okno.lista()->item(0, 2)->text(), QStringLiteral("anulowana"));
    EXPECT_FALSE(okno.anulowanie_dozwolone());
    // An already cancelled prescription is turned away before the reason is asked for, so the
    // count of reason questions stays at 4 after five attempts.
    okno.A_anuluj();
    EXPECT_EQ(pytaniaOPowod.size(), 4);
    EXPECT_EQ(pytaniaOPowod.first(), QStringLiteral("Polocard"));

    // In order: no reason, confirmation refused, confirmation given, refusal by the service,
    // confirmation given, success, already cancelled.
    ASSERT_EQ(boxes.shown.size(), 7u);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("Podaj powód anulowania recepty."));
    EXPECT_EQ(boxes.shown[1].text, QStringLiteral("Czy na pewno anulować receptę ?"));
    EXPECT_EQ(boxes.shown[1].caption, QStringLiteral("Pytanie..."));
    EXPECT_TRUE(boxes.shown[3].text.contains(QStringLiteral("brak uprawnień podmiotu")) &&
                boxes.shown[3].text.endsWith(QStringLiteral("Recepta pozostaje wystawiona.")))
        << boxes.shown[3].text.toStdString();
    EXPECT_EQ(boxes.shown[5].text, QStringLiteral("Recepta anulowana w systemie P1."));
    EXPECT_EQ(boxes.shown[6].text, QStringLiteral("Recepta jest już anulowana."));
    EXPECT_EQ(count(QStringLiteral("WIZYTA_LEKI"), QStringLiteral("ID_WIZYTA_LEKI = %1").arg(lek)), 1);
    // The handler captures locals of this test by reference, and TearDown does not restore it.
    ustaw_pytanie_o_powod(poprzedniPowod);
}

TEST_F(OknaERecept, StronaKonfiguracjiZapisujeIdentyfikatoryIUstawienia)
{
    baza->ID_login = 1; // the doctor of the visits, logged in
    StronaERecepty strona;
    ASSERT_TRUE(strona.zaladuj());
    EXPECT_EQ(named<QLineEdit>(strona, "E_oid")->text(), QStringLiteral("2.16.840.1.113883.3.4424.2.7.201"));
    named<QLineEdit>(strona, "E_oid")->setText(QStringLiteral("2.16.840.1.113883.3.4424.2.7.305"));
    named<QLineEdit>(strona, "E_adres")
        ->setText(QStringLiteral("https://isus.ezdrowie.gov.pl/services/ObslugaReceptyWS"));
    named<QLineEdit>(strona, "E_cert_podpisu")->setText(QStringLiteral("/home/lekarz/podpis.p12"));
    auto *zawod = named<QComboBox>(strona, "CB_zawod");
    zawod->setCurrentIndex(zawod->findData(QStringLiteral("LEKD")));
    ASSERT_TRUE(strona.A_zapisz());
    // One save goes to three places: the OID to the practice's row, the profession to the
    // logged-in person's row, and the certificate path and service address to the settings file.
    EXPECT_EQ(scalar(QStringLiteral("SELECT E_OID FROM KALVORA_NAZWA WHERE ID_KALVORA_NAZWA = 1")).toString(),
              QStringLiteral("2.16.840.1.113883.3.4424.2.7.305"));
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT E_ZAWOD FROM PERSONEL WHERE ID_PERSONEL = %1").arg(baza->ID_login))
            .toString(),
        QStringLiteral("LEKD"));
    const UstawieniaRecepty u = wczytaj_ustawienia_recepty(core::sciezka_setup_ini());
    EXPECT_EQ(u.certyfikatPodpisu, QStringLiteral("/home/lekarz/podpis.p12"));
    EXPECT_EQ(u.adresUslugi, QStringLiteral("https://isus.ezdrowie.gov.pl/services/ObslugaReceptyWS"));

    // A value the documents would refuse is named and nothing is written.
    named<QLineEdit>(strona, "E_regon14")->setText(QStringLiteral("123"));
    // This OID is changed along with the bad REGON to show that a refusal holds back the whole
    // page: the database must still end in 305.
    named<QLineEdit>(strona, "E_oid")->setText(QStringLiteral("2.16.840.1.113883.3.4424.2.7.999"));
    EXPECT_FALSE(strona.A_zapisz());
    EXPECT_EQ(komunikaty(), QStringList{QStringLiteral("REGON podmiotu musi mieć 14 cyfr.")});
    EXPECT_EQ(scalar(QStringLiteral("SELECT E_OID FROM KALVORA_NAZWA WHERE ID_KALVORA_NAZWA = 1")).toString(),
              QStringLiteral("2.16.840.1.113883.3.4424.2.7.305"));
}

TEST_F(OknaERecept, EdytorLekuZapisujeKodEanIWielkoscOpakowania)
{
    auto okno = test::otworz<prescriptions::TF_lek_edycja>(0);
    // The EAN is typed with a stray letter at the end, yet the stored value must be the 13 digits
    // alone.
    for (const auto &[nazwa, tekst] :
         {std::pair{"E_nazwa", "Polocard"}, std::pair{"E_kod_ean", "5909990734016x"},
          std::pair{"E_wielkosc_opakowania", "60"}}) {
        auto *pole = named<QLineEdit>(*okno, nazwa);
        pole->setFocus();
        test::typeText(pole, QString::fromLatin1(tekst));
    }
    QTest::keyClick(okno.get(), Qt::Key_F9);
    // NOWY_ID is used below to find the saved drug, so the window must have been accepted first.
    ASSERT_EQ(okno->result(), QDialog::Accepted);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT KOD_EAN || '|' || WIELKOSC_OPAKOWANIA FROM LEKI WHERE ID_LEK = %1")
                   .arg(okno->NOWY_ID))
            .toString(),
        QStringLiteral("5909990734016|60"));
}

} // namespace
} // namespace kalvora::eprescriptions
