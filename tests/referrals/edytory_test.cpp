// The three referral editors on a real database, driven by keys: adding, correcting and cancelling,
// the ICD-10 code filling the diagnosis, defaults of a new referral, suggestions typed in capitals,
// values stored outside the suggestions kept, new dictionary entries chosen, failed saves kept.
#include "referrals/poradnia_edycja.h"
#include "referrals/skierowanie_pracownia_diagnostyczna.h"
#include "referrals/skierowanie_specjalista_edycja.h"
#include "referrals/skierowanie_szpital_edycja.h"
#include "referrals/wspolne.h"
#include "referrals_fixture.h"

#include "platform/widgets/bound_edits.h"
#include "platform/widgets/lookup_combo.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace kalvora::referrals;

namespace kalvora::test
{
namespace
{

// Fills the referral editors by keys and clicks as a doctor would, then reads the saved row back
// with SQL. A test may first store a referral with addReferral, whose first argument is 1 for a
// specialist, 2 for a hospital and 3 for a laboratory. It opens the dialog, fills it and presses
// F9 to save or F10 to give up; result(), NOWY_ID and boxes.shown tell how that ended. Order
// matters while filling: choosing a code overwrites the diagnosis, and the handler of a modal
// dialog must be set before the click that opens it.
class EdytoryTest : public ReferralsTest
{
protected:
    // Key of the cardiology clinic, looked up by name so that the tests do not rely on the keys
    // the dictionary happens to have.
    int kardiologia = 0;

    void SetUp() override
    {
        ReferralsTest::SetUp();
        kardiologia =
            scalar(QStringLiteral("SELECT ID_PORADNIA FROM SL_PORADNIA WHERE NAZWA = 'KARDIOLOGICZNEJ'"))
                .toInt();
    }

    // Opens an editor for the fixture's visit. A zadanie of 1 adds a referral and goes with an id
    // of 0; 2 corrects the stored referral with the given id.
    template <typename T> std::unique_ptr<T> open(int zadanie, int id)
    {
        return otworz<T>(zadanie, id, wizyta);
    }

    // Moves the focus to the field and types at its cursor. Text already there is not removed, so
    // a test that wants to replace it selects it first.
    static void type(QWidget *field, const QString &text)
    {
        field->setFocus();
        typeText(field, text);
    }

    // Saving a referral whose purpose reads ODMOWA is refused by the database.
    void refuseOdmowa()
    {
        // The exception has to exist before the trigger that names it. The trigger acts on inserts
        // and updates alike and compares the whole purpose, so any other text is saved as usual.
        sql(QStringLiteral("CREATE EXCEPTION E_ODMOWA 'Odmowa zapisu'"));
        sql(QStringLiteral("CREATE TRIGGER T_ODMOWA FOR WIZYTA_SKIEROWANIE BEFORE INSERT OR UPDATE AS "
                           "BEGIN IF (NEW.CEL = 'ODMOWA') THEN EXCEPTION E_ODMOWA; END"));
    }

    // Key of the first active ward by name, as text so that it compares directly with a column
    // read back. It is taken from the dictionary on each call, so no key is written into the
    // tests.
    QString firstWardKey()
    {
        return scalar(QStringLiteral(
                          "SELECT FIRST 1 ID_ODDZIAL FROM SL_ODDZIAL WHERE STAN = 'OK' ORDER BY NAZWA"))
            .toString();
    }
};

TEST_F(EdytoryTest, SpecialistReferralIsAddedWithTheCodesDescription)
{
    auto okno = open<TF_Skierowanie_specjalista_edycja>(1, 0);
    EXPECT_EQ(okno->windowTitle(), QStringLiteral("Skierowanie do specjalisty"));
    EXPECT_EQ(okno->L_naglowek->text(), QStringLiteral("Definicja skierowania"));
    EXPECT_TRUE(okno->RB_leczenie->isChecked()) << "a new referral asks for treatment";
    EXPECT_EQ(okno->B_dodaj_poradnie->toolTip(), QStringLiteral("Dodaj do bazy kod ICD"));

    choose(okno->CB_poradnia, kardiologia);
    // Typed only so that there is something for the code's description to replace.
    type(okno->M_rozpoznanie, QStringLiteral("wpisane wcześniej"));
    choose(okno->CB_icd, QStringLiteral("J06"));
    EXPECT_EQ(okno->M_rozpoznanie->toPlainText(), QStringLiteral("Ostre zakażenie górnych dróg oddechowych"))
        << "the code's description replaces what was typed";
    // A second code replaces the first one's description as well, so the diagnosis follows the
    // code chosen last.
    choose(okno->CB_icd, QStringLiteral("I10"));
    EXPECT_EQ(okno->M_rozpoznanie->toPlainText(), QStringLiteral("Samoistne nadciśnienie tętnicze"));
    okno->RB_porada->click();
    type(okno->M_cel, QStringLiteral("Konsultacja kardiologiczna"));
    type(okno->M_badania, QStringLiteral("EKG, RTG klatki"));
    QTest::keyClick(okno.get(), Qt::Key_F9);

    // An ASSERT, since NOWY_ID names a stored row only after a successful save. The dialog has
    // closed by then, but okno still owns it and its fields can be read.
    ASSERT_EQ(okno->result(), QDialog::Accepted);
    const int id = okno->NOWY_ID;
    EXPECT_EQ(column(id, QStringLiteral("ID_WIZYTA")).toInt(), wizyta);
    // Joining the columns checks them in one query. In SQL a NULL in any of them makes the whole
    // text NULL, so an unfilled column fails the comparison too. The 0 after OK stands for the
    // advice button clicked above; treatment is stored as 1.
    EXPECT_EQ(column(id, QStringLiteral("SL_SKIEROWANIE_ID || '/' || SKIEROWANIE_ID || '/' || STAN || '/' || "
                                        "RODZAJ_PORADY || '/' || PORADNIA_ID || '/' || KOD_ICD10"))
                  .toString(),
              QStringLiteral("1/1/OK/0/%1/I10").arg(kardiologia));
    EXPECT_EQ(column(id, QStringLiteral("ROZPOZNANIE")).toString(),
              QStringLiteral("Samoistne nadciśnienie tętnicze"));
    EXPECT_EQ(column(id, QStringLiteral("CEL")).toString(), QStringLiteral("Konsultacja kardiologiczna"));
    EXPECT_EQ(column(id, QStringLiteral("BADANIA_DODATKOWE")).toString(), QStringLiteral("EKG, RTG klatki"));
}

TEST_F(EdytoryTest, SpecialistReferralIsCorrectedOrLeftAsItWas)
{
    // The values are pasted into the SQL as they are given, so texts bring their own quotes and
    // numbers have none.
    const int id = addReferral(1, {{QStringLiteral("PORADNIA_ID"), QString::number(kardiologia)},
                                   {QStringLiteral("RODZAJ_PORADY"), QStringLiteral("0")},
                                   {QStringLiteral("KOD_ICD10"), QStringLiteral("'J06'")},
                                   {QStringLiteral("CEL"), QStringLiteral("'stary cel'")}});
    {
        auto okno = open<TF_Skierowanie_specjalista_edycja>(2, id);
        EXPECT_TRUE(okno->RB_porada->isChecked());
        EXPECT_EQ(okno->CB_poradnia->keyValue().toInt(), kardiologia);
        EXPECT_EQ(okno->CB_icd->keyValue().toString(), QStringLiteral("J06"));
        // Changes the purpose so that giving up has something to lose; the stored text must still
        // be the old one afterwards.
        type(okno->M_cel, QStringLiteral(" zmieniony"));
        QTest::keyClick(okno.get(), Qt::Key_F10);
        EXPECT_EQ(okno->result(), QDialog::Rejected);
    }
    EXPECT_EQ(column(id, QStringLiteral("CEL")).toString(), QStringLiteral("stary cel"));

    auto okno = open<TF_Skierowanie_specjalista_edycja>(2, id);
    // Typing goes in at the cursor, so the cursor is sent to the end for the text to read as a
    // continuation of the old purpose.
    okno->M_cel->moveCursor(QTextCursor::End);
    type(okno->M_cel, QStringLiteral(" i nowy"));
    okno->RB_leczenie->click();
    QTest::keyClick(okno.get(), Qt::Key_F9);
    ASSERT_EQ(okno->result(), QDialog::Accepted);
    // A correction keeps the key and writes to the same row; the count of 1 at the end shows that
    // no second referral was added.
    EXPECT_EQ(okno->NOWY_ID, id);
    EXPECT_EQ(column(id, QStringLiteral("CEL")).toString(), QStringLiteral("stary cel i nowy"));
    EXPECT_EQ(column(id, QStringLiteral("RODZAJ_PORADY")).toInt(), 1);
    EXPECT_EQ(referralCount(), 1);
}

TEST_F(EdytoryTest, SpecialistReferralNeedsAClinic)
{
    auto okno = open<TF_Skierowanie_specjalista_edycja>(1, 0);
    // The code is chosen first, so the clinic is the one thing missing and the message can be
    // about nothing else.
    choose(okno->CB_icd, QStringLiteral("J06"));
    QTest::keyClick(okno.get(), Qt::Key_F9);
    EXPECT_TRUE(okno->isVisible());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("Wybierz poradnię !"));
    EXPECT_EQ(referralCount(), 0);

    // The refused dialog is still usable: choosing the clinic and pressing F9 again saves exactly
    // one referral.
    choose(okno->CB_poradnia, kardiologia);
    QTest::keyClick(okno.get(), Qt::Key_F9);
    EXPECT_EQ(okno->result(), QDialog::Accepted);
    EXPECT_EQ(referralCount(), 1);
}

TEST_F(EdytoryTest, ClinicAddedWithPlusIsChosen)
{
    auto okno = open<TF_Skierowanie_specjalista_edycja>(1, 0);
    int nowa = 0;
    // Set up before the click, because the click returns only after the modal dialog has closed.
    // The handler does its work while that dialog is open, and *ran tells whether it was called.
    auto ran = whenModal<TF_poradnia>([&nowa](TF_poradnia &d) {
        EXPECT_EQ(d.L_naglowek->text(), QStringLiteral("Definicja poradni"));
        typeText(d.Edit1, QStringLiteral("MEDYCYNY PODRÓŻY"));
        // The key is read while the dialog is still open, so it is known before the entry is
        // saved.
        nowa = d.NOWY_ID;
        QTest::keyClick(&d, Qt::Key_F9);
    });
    okno->B_dodaj_poradnie->click();
    ASSERT_TRUE(*ran);
    // Makes the editor the active window again after the modal dialog, before more keys are sent
    // to it.
    showActive(okno.get());
    EXPECT_EQ(okno->CB_poradnia->keyValue().toInt(), nowa);
    EXPECT_EQ(okno->CB_poradnia->currentText(), QStringLiteral("MEDYCYNY PODRÓŻY"));
    QTest::keyClick(okno.get(), Qt::Key_F9);
    ASSERT_EQ(okno->result(), QDialog::Accepted);
    EXPECT_EQ(column(okno->NOWY_ID, QStringLiteral("PORADNIA_ID")).toInt(), nowa);
}

TEST_F(EdytoryTest, AFailedSaveKeepsWhatWasTypedForAnotherTry)
{
    refuseOdmowa();
    // The two dialogs share a base class but not their fields, so each case brings functions that
    // cast to the type its own open function creates. A cast paired with the wrong open would be
    // undefined behaviour.
    struct Case {
        const char *name;
        std::function<std::unique_ptr<TF_edycja_skierowania>()> open;
        std::function<void(TF_edycja_skierowania &)> fill;
        std::function<widgets::BoundMemo *(TF_edycja_skierowania &)> cel;
    };
    const auto celSpecjalisty = [](TF_edycja_skierowania &o) {
        return static_cast<TF_Skierowanie_specjalista_edycja &>(o).M_cel;
    };
    const auto celPracowni = [](TF_edycja_skierowania &o) {
        return static_cast<TF_Skierowanie_pracownia_diagnostyczna &>(o).M_cel;
    };
    const Case cases[] = {
        {"specialist", [this] { return open<TF_Skierowanie_specjalista_edycja>(1, 0); },
         [this](TF_edycja_skierowania &o) {
             auto &s = static_cast<TF_Skierowanie_specjalista_edycja &>(o);
             choose(s.CB_poradnia, kardiologia);
             choose(s.CB_icd, QStringLiteral("J06"));
         },
         celSpecjalisty},
        {"laboratory", [this] { return open<TF_Skierowanie_pracownia_diagnostyczna>(1, 0); },
         [](TF_edycja_skierowania &o) {
             auto &s = static_cast<TF_Skierowanie_pracownia_diagnostyczna &>(o);
             type(s.CB_jednostka, QStringLiteral("pracownia rtg"));
             choose(s.CB_icd, QStringLiteral("J06"));
         },
         celPracowni},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Messages of the previous case would otherwise be counted with this one's.
        boxes.shown.clear();
        auto okno = c.open();
        c.fill(*okno);
        type(c.cel(*okno), QStringLiteral("ODMOWA"));
        QTest::keyClick(okno.get(), Qt::Key_F9);
        EXPECT_TRUE(okno->isVisible()) << "the dialog stays open";
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].caption, QStringLiteral("BŁĄD"));
        EXPECT_EQ(c.cel(*okno)->toPlainText(), QStringLiteral("ODMOWA"));
        // Counted after the refused save, so the retry must add exactly one row: 0 becomes 1 in
        // the first case, 1 becomes 2 in the second.
        const int before = referralCount();

        // Selected so that the new word replaces the refused one; typing alone would add to it and
        // leave a different purpose.
        c.cel(*okno)->selectAll();
        type(c.cel(*okno), QStringLiteral("ZGODA"));
        QTest::keyClick(okno.get(), Qt::Key_F9);
        ASSERT_EQ(okno->result(), QDialog::Accepted);
        EXPECT_EQ(referralCount(), before + 1);
        // The row saved by the first case meets this condition too, so the filtered count grows
        // together with the total. The condition names the code and the diagnosis because those
        // were filled in before the failure and not touched again.
        EXPECT_EQ(referralCount(QStringLiteral("CEL = 'ZGODA' AND KOD_ICD10 = 'J06' AND ROZPOZNANIE = "
                                               "'Ostre zakażenie górnych dróg oddechowych'")),
                  before + 1)
            << "what was typed before the failure is saved with the retry";
    }
}

TEST_F(EdytoryTest, NewHospitalReferralNeedsAChosenWardAndCodeAndTakesTypedCapitals)
{
    // A stored hospital referral is what gives the new one its suggestions: its unit and address
    // must turn up in the two lists.
    addReferral(2, {{QStringLiteral("NAZWA_PORADNI"), QStringLiteral("'SZPITAL WOJEWÓDZKI'")},
                    {QStringLiteral("ADRES"), QStringLiteral("'UL. SZOPENA 2, RZESZÓW'")},
                    {QStringLiteral("PORADNIA_ID"), QStringLiteral("1")}});
    auto okno = open<TF_Skierowanie_szpital_edycja>(1, 0);
    EXPECT_EQ(okno->windowTitle(), QStringLiteral("Skierowanie do szpitala"));
    EXPECT_EQ(okno->E_data->date(), today());
    EXPECT_GE(okno->CB_jednostka->findText(QStringLiteral("SZPITAL WOJEWÓDZKI")), 0);
    EXPECT_GE(okno->CB_adres->findText(QStringLiteral("UL. SZOPENA 2, RZESZÓW")), 0);

    type(okno->CB_jednostka, QStringLiteral("szpital miejski"));
    EXPECT_EQ(okno->CB_jednostka->currentText(), QStringLiteral("SZPITAL MIEJSKI"));
    type(okno->CB_adres, QStringLiteral("ul. Łąkowa 1"));
    type(okno->M_rozpoznanie, QStringLiteral("ból brzucha"));
    // Nothing the doctor did not choose goes on the document: first the ward, then the code.
    const QString oddzial = firstWardKey();
    // Pairs each message with the field that must get the focus, in the order the checks are made:
    // with both missing, the ward is asked for first.
    const std::pair<QString, QWidget *> refusals[] = {
        {QStringLiteral("Wybierz oddział !"), okno->CB_oddzial},
        {QStringLiteral("Wybierz rozpoznanie !"), okno->CB_icd}};
    for (const auto &[tekst, wybor] : refusals) {
        boxes.shown.clear();
        QTest::keyClick(okno.get(), Qt::Key_F9);
        EXPECT_TRUE(okno->isVisible());
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, tekst);
        EXPECT_TRUE(wybor->hasFocus());
        // The filter names the typed unit because the referral stored at the start is also a
        // hospital one and would be counted without it.
        EXPECT_EQ(
            referralCount(QStringLiteral("SL_SKIEROWANIE_ID = 2 AND NAZWA_PORADNI = 'SZPITAL MIEJSKI'")), 0);
        // Once the ward is chosen, the next F9 gets past the first check and reaches the missing
        // code.
        if (wybor == okno->CB_oddzial)
            choose(okno->CB_oddzial, oddzial.toInt());
    }
    choose(okno->CB_icd, QStringLiteral("A09"));
    // Choosing the code writes its description over the diagnosis typed before.
    okno->M_rozpoznanie->selectAll();
    type(okno->M_rozpoznanie, QStringLiteral("ból brzucha"));
    QTest::keyClick(okno.get(), Qt::Key_F9);
    ASSERT_EQ(okno->result(), QDialog::Accepted);
    const int id = okno->NOWY_ID;
    EXPECT_EQ(column(id, QStringLiteral("NAZWA_PORADNI")).toString(), QStringLiteral("SZPITAL MIEJSKI"));
    EXPECT_EQ(column(id, QStringLiteral("ADRES")).toString(), QStringLiteral("UL. ŁĄKOWA 1"));
    // For a hospital referral PORADNIA_ID holds the key of the ward; in a specialist one the same
    // column holds the clinic.
    EXPECT_EQ(column(id, QStringLiteral("PORADNIA_ID")).toString(), firstWardKey());
    EXPECT_EQ(column(id, QStringLiteral("KOD_ICD10")).toString(), QStringLiteral("A09"));
    EXPECT_EQ(column(id, QStringLiteral("ROZPOZNANIE")).toString(), QStringLiteral("ból brzucha"));
    // Checks the values the doctor never entered, such as the status OK and the date of issue, in
    // one joined text.
    EXPECT_EQ(column(id, QStringLiteral(
                             "SL_SKIEROWANIE_ID || '/' || SKIEROWANIE_ID || '/' || RODZAJ_PORADY || '/' || "
                             "DRUK || '/' || STAN || '/' || DATA_WYSTAWIENIA"))
                  .toString(),
              QStringLiteral("2/1/0/0/OK/2026-12-22"));
    // This dialog is given no extra tests, and COALESCE lets an empty text and a NULL pass alike.
    EXPECT_EQ(column(id, QStringLiteral("COALESCE(BADANIA_DODATKOWE, '')")).toString(), QString());
}

TEST_F(EdytoryTest, HospitalReferralIsCorrectedWithAWardAddedOrCancelled)
{
    const int id = addReferral(2, {{QStringLiteral("NAZWA_PORADNI"), QStringLiteral("'SZPITAL WOJEWÓDZKI'")},
                                   {QStringLiteral("ADRES"), QStringLiteral("'UL. SZOPENA 2'")},
                                   {QStringLiteral("KOD_ICD10"), QStringLiteral("'J06'")},
                                   {QStringLiteral("PORADNIA_ID"), QStringLiteral("1")}});
    {
        auto okno = open<TF_Skierowanie_szpital_edycja>(2, id);
        EXPECT_EQ(okno->CB_jednostka->currentText(), QStringLiteral("SZPITAL WOJEWÓDZKI"));
        EXPECT_EQ(okno->CB_adres->currentText(), QStringLiteral("UL. SZOPENA 2"));
        // The old address is selected first, so the typed one would replace it if the dialog were
        // saved. F10 must leave the stored address as it was.
        okno->CB_adres->lineEdit()->selectAll();
        type(okno->CB_adres, QStringLiteral("inny"));
        QTest::keyClick(okno.get(), Qt::Key_F10);
        EXPECT_EQ(okno->result(), QDialog::Rejected);
    }
    EXPECT_EQ(column(id, QStringLiteral("ADRES")).toString(), QStringLiteral("UL. SZOPENA 2"));

    auto okno = open<TF_Skierowanie_szpital_edycja>(2, id);
    int nowy = 0;
    // The same small dialog serves clinics, wards and laboratory tests, and its heading is what
    // tells them apart here.
    auto ran = whenModal<TF_poradnia>([&nowy](TF_poradnia &d) {
        EXPECT_EQ(d.L_naglowek->text(), QStringLiteral("Definicja oddziału"));
        typeText(d.Edit1, QStringLiteral("GERIATRII DZIENNEJ"));
        nowy = d.NOWY_ID;
        QTest::keyClick(&d, Qt::Key_F9);
    });
    okno->B_dodaj_oddzial->click();
    ASSERT_TRUE(*ran);
    showActive(okno.get());
    EXPECT_EQ(okno->CB_oddzial->keyValue().toInt(), nowy);
    QTest::keyClick(okno.get(), Qt::Key_F9);
    ASSERT_EQ(okno->result(), QDialog::Accepted);
    EXPECT_EQ(column(id, QStringLiteral("PORADNIA_ID")).toInt(), nowy);
    // Only the ward was changed, so unit, address and code must come through the save exactly as
    // they were stored.
    EXPECT_EQ(column(id, QStringLiteral("NAZWA_PORADNI || '/' || ADRES || '/' || KOD_ICD10")).toString(),
              QStringLiteral("SZPITAL WOJEWÓDZKI/UL. SZOPENA 2/J06"))
        << "what was not touched stays as stored";
    EXPECT_EQ(referralCount(), 1);
}

TEST_F(EdytoryTest, LaboratoryReferralIsAddedWithATestFromTheDictionaryOrANewOne)
{
    // A step of 0 reads the generator without moving it. It has to be read before the dialog
    // opens, because loading a new referral draws the next value.
    const int generator =
        scalar(QStringLiteral("SELECT GEN_ID(GEN_WIZYTA_SKIEROWANIE, 0) FROM RDB$DATABASE")).toInt();
    auto okno = open<TF_Skierowanie_pracownia_diagnostyczna>(1, 0);
    EXPECT_EQ(okno->windowTitle(), QStringLiteral("Skierowanie do pracowni diagnostycznej"));
    EXPECT_EQ(okno->NOWY_ID, generator + 1) << "the key is drawn as the dialog loads";
    EXPECT_GE(okno->cb_diag->findText(QStringLiteral("USG tarczycy")), 0);

    auto ran = whenModal<TF_poradnia>([](TF_poradnia &d) {
        EXPECT_EQ(d.L_naglowek->text(), QStringLiteral("Definicja diagnostyki"));
        typeText(d.Edit1, QStringLiteral("Densytometria"));
        QTest::keyClick(&d, Qt::Key_F9);
    });
    okno->B_dodaj_badanie->click();
    ASSERT_TRUE(*ran);
    showActive(okno.get());
    // The new test is selected by its name and saved as that text in UWAGI, not as a key. It keeps
    // its small letters, while the unit typed next is turned into capitals.
    EXPECT_EQ(okno->cb_diag->currentText(), QStringLiteral("Densytometria"));
    type(okno->CB_jednostka, QStringLiteral("pracownia rtg"));
    choose(okno->CB_icd, QStringLiteral("I10"));
    type(okno->M_cel, QStringLiteral("kontrola"));
    QTest::keyClick(okno.get(), Qt::Key_F9);
    ASSERT_EQ(okno->result(), QDialog::Accepted);
    const int id = okno->NOWY_ID;
    // Starts with 3 for a laboratory referral and shows the unit in capitals beside the test's
    // name as it was typed.
    EXPECT_EQ(
        column(id, QStringLiteral(
                       "SL_SKIEROWANIE_ID || '/' || SKIEROWANIE_ID || '/' || RODZAJ_PORADY || '/' || "
                       "STAN || '/' || NAZWA_PORADNI || '/' || UWAGI || '/' || KOD_ICD10 || '/' || CEL"))
            .toString(),
        QStringLiteral("3/1/0/OK/PRACOWNIA RTG/Densytometria/I10/kontrola"));
    EXPECT_EQ(column(id, QStringLiteral("ID_WIZYTA")).toInt(), wizyta);
}

TEST_F(EdytoryTest, LaboratoryReferralNeedsAChosenCode)
{
    auto okno = open<TF_Skierowanie_pracownia_diagnostyczna>(1, 0);
    // The unit is filled in so that the missing code is the only reason for refusal. The focus
    // then lands on the code box, and the same dialog saves once a code is chosen.
    type(okno->CB_jednostka, QStringLiteral("pracownia rtg"));
    QTest::keyClick(okno.get(), Qt::Key_F9);
    EXPECT_TRUE(okno->isVisible());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("Wybierz rozpoznanie !"));
    EXPECT_TRUE(okno->CB_icd->hasFocus());
    EXPECT_EQ(referralCount(), 0);
    choose(okno->CB_icd, QStringLiteral("J06"));
    QTest::keyClick(okno.get(), Qt::Key_F9);
    ASSERT_EQ(okno->result(), QDialog::Accepted);
    EXPECT_EQ(referralCount(QStringLiteral("KOD_ICD10 = 'J06' AND NAZWA_PORADNI = 'PRACOWNIA RTG'")), 1);
}

TEST_F(EdytoryTest, LaboratoryTestTypedFreelyIsShownAndKept)
{
    const int id = addReferral(3, {{QStringLiteral("NAZWA_PORADNI"), QStringLiteral("'PRACOWNIA EKG'")},
                                   {QStringLiteral("UWAGI"), QStringLiteral("'HOLTER 24H'")},
                                   {QStringLiteral("KOD_ICD10"), QStringLiteral("'I10'")}});
    {
        auto okno = open<TF_Skierowanie_pracownia_diagnostyczna>(2, id);
        EXPECT_EQ(okno->NOWY_ID, id);
        // findText gives -1 for a text that is not in the list. The box must still show the stored
        // text, otherwise saving an untouched referral would lose it.
        EXPECT_LT(okno->cb_diag->findText(QStringLiteral("HOLTER 24H")), 0) << "not a test of the dictionary";
        EXPECT_EQ(okno->cb_diag->currentText(), QStringLiteral("HOLTER 24H"));
        EXPECT_EQ(okno->CB_jednostka->currentText(), QStringLiteral("PRACOWNIA EKG"));
        // Saved without touching anything, which is when a value outside the dictionary could be
        // dropped or exchanged for a listed one.
        QTest::keyClick(okno.get(), Qt::Key_F9);
        ASSERT_EQ(okno->result(), QDialog::Accepted);
    }
    EXPECT_EQ(column(id, QStringLiteral("UWAGI || '/' || NAZWA_PORADNI || '/' || KOD_ICD10")).toString(),
              QStringLiteral("HOLTER 24H/PRACOWNIA EKG/I10"));

    auto okno = open<TF_Skierowanie_pracownia_diagnostyczna>(2, id);
    // Another free text typed over the first and given up with F10 must not reach the database.
    okno->cb_diag->lineEdit()->selectAll();
    type(okno->cb_diag, QStringLiteral("holter 48h"));
    QTest::keyClick(okno.get(), Qt::Key_F10);
    EXPECT_EQ(column(id, QStringLiteral("UWAGI")).toString(), QStringLiteral("HOLTER 24H"));
}

TEST_F(EdytoryTest, SuggestionBoxTakesCapitalsAndAHundredCharacters)
{
    PodpowiedziCombo box;
    box.addItems(
        {QStringLiteral("SZPITAL MIEJSKI"), QStringLiteral("SZPITAL WOJEWÓDZKI"), QStringLiteral("KLINIKA")});
    // A combo box filled while empty selects its first item, so its text is cleared before typing
    // starts.
    box.setEditText(QString());
    showActive(&box);
    typeText(&box, QStringLiteral("wo"));
    ASSERT_TRUE(box.completer());
    EXPECT_TRUE(box.completer()->popup()->isVisible()) << "the suggestions drop down as typing starts";
    // The letters are matched anywhere in an entry and regardless of case: wo begins none of the
    // three, but it is found inside SZPITAL WOJEWÓDZKI.
    EXPECT_EQ(box.completer()->completionCount(), 1);
    // The open list is the window that takes the keys, so Escape is sent to it and not to the box.
    QTest::keyClick(box.completer()->popup(), Qt::Key_Escape);
    box.lineEdit()->clear();
    typeText(&box, QStringLiteral("zażółć gęślą"));
    // Polish letters have to be raised as well, not just the ASCII ones.
    EXPECT_EQ(box.currentText(), QStringLiteral("ZAŻÓŁĆ GĘŚLĄ"));
    box.lineEdit()->clear();
    // Of the 120 letters typed the first 100 are kept and the rest ignored.
    typeText(&box, QString(120, QLatin1Char('a')));
    EXPECT_EQ(box.currentText(), QString(100, QLatin1Char('A')));
}

TEST_F(EdytoryTest, AReferralChangedAtAnotherDeskIsShownBeforeItIsWrittenOverAndEscapeAsks)
{
    const int id = addReferral(2, {{QStringLiteral("NAZWA_PORADNI"), QStringLiteral("'SZPITAL WOJEWÓDZKI'")},
                                   {QStringLiteral("ADRES"), QStringLiteral("'UL. SZOPENA 2'")},
                                   {QStringLiteral("KOD_ICD10"), QStringLiteral("'J06'")},
                                   {QStringLiteral("PORADNIA_ID"), QStringLiteral("1")}});
    {
        // Opening alone must not count as a change, otherwise this first Escape would bring up the
        // question.
        auto okno = open<TF_Skierowanie_szpital_edycja>(2, id);
        QTest::keyClick(okno.get(), Qt::Key_Escape);
        EXPECT_FALSE(okno->isVisible()) << "an untouched referral closes at once";
        EXPECT_TRUE(boxes.shown.empty());
    }
    auto okno = open<TF_Skierowanie_szpital_edycja>(2, id);
    okno->CB_adres->lineEdit()->selectAll();
    type(okno->CB_adres, QStringLiteral("ul. łąkowa 1"));
    // With the address changed, Escape asks before anything is lost, and here the dialog stays
    // open with the typed text in it.
    QTest::keyClick(okno.get(), Qt::Key_Escape);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, QStringLiteral("Pytanie..."));
    EXPECT_TRUE(okno->isVisible());

    // The other desk renames the unit; this desk's address stays on top, the unit shows the new name.
    sql(QStringLiteral("UPDATE WIZYTA_SKIEROWANIE SET NAZWA_PORADNI = 'SZPITAL MIEJSKI' WHERE "
                       "ID_WIZYTA_SKIEROWANIE = %1")
            .arg(id));
    boxes.shown.clear();
    QTest::keyClick(okno.get(), Qt::Key_F9);
    // This first F9 does not save. It finds that the stored referral differs from the one loaded,
    // tells the doctor what changed and returns to the dialog.
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(boxes.shown[0].text.contains(QStringLiteral("Nazwa jednostki: SZPITAL MIEJSKI")))
        << boxes.shown[0].text.toStdString();
    // Fields are merged one by one: the untouched unit takes the other desk's value and the edited
    // address keeps what was typed here. The row itself still holds the old address.
    EXPECT_EQ(okno->CB_jednostka->currentText(), QStringLiteral("SZPITAL MIEJSKI"));
    EXPECT_EQ(okno->CB_adres->currentText(), QStringLiteral("UL. ŁĄKOWA 1"));
    EXPECT_EQ(column(id, QStringLiteral("ADRES")).toString(), QStringLiteral("UL. SZOPENA 2"));
    // The second F9 saves, as the doctor has now seen the other change; the row ends up with both.
    QTest::keyClick(okno.get(), Qt::Key_F9);
    ASSERT_EQ(okno->result(), QDialog::Accepted);
    EXPECT_EQ(column(id, QStringLiteral("NAZWA_PORADNI || '/' || ADRES")).toString(),
              QStringLiteral("SZPITAL MIEJSKI/UL. ŁĄKOWA 1"));
}

TEST_F(EdytoryTest, TheSuggestionListsNeverCoverAPlusButton)
{
    // Four matching names are stored for both kinds of referral, so the lists of units and
    // addresses grow long enough to reach down towards the button. The quotes belong to the SQL
    // text.
    for (const char *nazwa : {"'PRACOWNIA RTG'", "'PRACOWNIA USG'", "'PRACOWNIA EKG'", "'PRACOWNIA TK'"}) {
        addReferral(3, {{QStringLiteral("NAZWA_PORADNI"), QLatin1String(nazwa)}});
        addReferral(2, {{QStringLiteral("NAZWA_PORADNI"), QLatin1String(nazwa)},
                        {QStringLiteral("ADRES"), QLatin1String(nazwa)},
                        {QStringLiteral("PORADNIA_ID"), QStringLiteral("1")}});
    }
    // The list is a window of its own, so its rectangle can be compared with the button's only in
    // screen coordinates.
    const auto globalRect = [](const QWidget *w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); };
    const auto check = [&](PodpowiedziCombo *box, const QWidget *plus) {
        SCOPED_TRACE(box->objectName().toStdString());
        box->lineEdit()->clear();
        // The letters fit all four stored names, so the list opens with at least four rows, its
        // longest case here.
        type(box, QStringLiteral("prac"));
        QAbstractItemView *lista = box->completer()->popup();
        ASSERT_TRUE(lista->isVisible()) << "the suggestions drop down as typing starts";
        EXPECT_GE(lista->model()->rowCount(), 4);
        EXPECT_FALSE(globalRect(lista).intersects(globalRect(plus)))
            << "the list would take the click meant for the + beside the box below";
        // Closes the list so that it is not still open over the dialog when the next box is
        // checked.
        QTest::keyClick(lista, Qt::Key_Escape);
    };
    {
        // The laboratory dialog is gone before the hospital one opens, so the two do not compete
        // for the focus.
        auto okno = open<TF_Skierowanie_pracownia_diagnostyczna>(1, 0);
        check(okno->CB_jednostka, okno->B_dodaj_badanie);
    }
    auto okno = open<TF_Skierowanie_szpital_edycja>(1, 0);
    // Both boxes of the hospital dialog are tested against the same button.
    check(okno->CB_jednostka, okno->B_dodaj_oddzial);
    check(okno->CB_adres, okno->B_dodaj_oddzial);
}

} // namespace
} // namespace kalvora::test
