// The visit window driven by its keys on a real database: the groups a patient's visits call for, a
// new visit numbered by the database, stepping through the history with the pause that swallows keys,
// copying from an earlier visit into the open one, printing the card and calling the editors.
#include "visits_fixture.h"

#include "platform/report/previewwidget.h"
#include "platform/report/printing.h"
#include "support/gui.h"
#include "support/windows.h"
#include "visits/opis.h"
#include "visits/rozpoznanie_wizyta.h"

#include "platform/richtext/richtextedit.h"
#include "platform/widgets/smooth_button.h"
#include "visits/ramka_opis.h"

#include <QGroupBox>
#include <QLabel>
#include <QTest>
#include <QToolButton>

namespace kalvora::test
{
namespace
{

using visits::TF_badanie;

// Adds to the visit window's fixture a key press and two database reads, so that a test can set
// what the window shows beside what is stored.
class BadanieTest : public VisitWindowTest
{
protected:
    // The key goes to the window itself and not to one of its parts. The modifier matters: F1, F2
    // and F3 alone call the editors, with Ctrl they copy from an earlier visit.
    static void press(TF_badanie &okno, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(&okno, Qt::Key(key), modifiers);
    }

    // Read back from the database, as the tests compare it with the number printed on the card and
    // never assume its value.
    int visitNumber(int wizyta)
    {
        return scalar(QStringLiteral("SELECT NR_WIZYTY FROM WIZYTA WHERE ID_WIZYTA = %1").arg(wizyta))
            .toInt();
    }

    // What copying may touch: the lists and the description of every visit.
    QString copyState()
    {
        // Gives a text such as "2/1/1": two diagnosis rows, one drug row, one visit with a
        // description. The counts span all visits, so a copy that landed on a wrong visit would
        // change them too. RDB$DATABASE has exactly one row, which makes the answer a single
        // value.
        return scalar(
                   QStringLiteral("SELECT (SELECT COUNT(*) FROM WIZYTA_ROZPOZNANIE) || '/' || "
                                  "(SELECT COUNT(*) FROM WIZYTA_LEKI) || '/' || "
                                  "(SELECT COUNT(*) FROM WIZYTA WHERE OPIS IS NOT NULL) FROM RDB$DATABASE"))
            .toString();
    }
};

TEST_F(BadanieTest, PatientWithoutVisitsIsOfferedANewVisitOnly)
{
    auto okno = openWindow(kowalski);
    // 0 stands for no open visit.
    EXPECT_EQ(okno->otwarta_wizyta(), 0);
    // isHidden() tells whether the part itself was hidden; isVisible() would also depend on its
    // parents and on the window being shown.
    EXPECT_FALSE(named<QGroupBox>(*okno, "G_wizyty")->isHidden());
    EXPECT_TRUE(named<QGroupBox>(*okno, "G_czynnosci")->isHidden());
    EXPECT_TRUE(named<QGroupBox>(*okno, "G_kopiuj")->isHidden());
    EXPECT_TRUE(named<QToolButton>(*okno, "SpeedButton1")->isHidden()) << "no visit to check";
    EXPECT_TRUE(named<widgets::SmoothButton>(*okno, "B_Next")->isHidden());
    EXPECT_TRUE(named<widgets::SmoothButton>(*okno, "B_last")->isHidden());
    // The history group is 80 high while the forward buttons are hidden and 184 once they appear
    // after a step back.
    EXPECT_EQ(named<QGroupBox>(*okno, "G_historia")->height(), 80);
    EXPECT_EQ(named<report::PreviewWidget>(*okno, "frxPreview1")->report().pageCount(), 0)
        << "no card content";
    // Editor, history and print keys all need a visit; without one they must leave the preview
    // empty and show no message either.
    for (int key : {Qt::Key_F1, Qt::Key_F5, Qt::Key_F6, Qt::Key_F12})
        press(*okno, key);
    EXPECT_EQ(named<report::PreviewWidget>(*okno, "frxPreview1")->report().pageCount(), 0);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(BadanieTest, OpensOnTheOpenVisitStartedEarlierToday)
{
    // Only the finished visit gets a diagnosis, which tells the two cards apart: its text on the
    // card would mean that the wrong visit was loaded.
    const int earlier = addVisit(kowalski, QStringLiteral("OK"), now().addDays(-7));
    const int open = addVisit(kowalski, QStringLiteral("NOWY"), now().addSecs(-3600));
    addDiagnosis(earlier, QStringLiteral("J20"), QStringLiteral("Ostre zapalenie oskrzeli"));
    auto okno = openWindow(kowalski);
    EXPECT_EQ(okno->otwarta_wizyta(), open);
    EXPECT_EQ(okno->biezaca_wizyta(), open);
    EXPECT_TRUE(named<QGroupBox>(*okno, "G_wizyty")->isHidden()) << "no second open visit";
    EXPECT_FALSE(named<QGroupBox>(*okno, "G_czynnosci")->isHidden());
    // Copying is offered only while an earlier visit is viewed, and here the window starts on the
    // open one.
    EXPECT_TRUE(named<QGroupBox>(*okno, "G_kopiuj")->isHidden());
    EXPECT_FALSE(named<QToolButton>(*okno, "SpeedButton1")->isHidden());
    const QString card = cardText(*okno);
    EXPECT_TRUE(card.contains(QStringLiteral("Numer wizyty: %1").arg(visitNumber(open))))
        << card.toStdString();
    EXPECT_FALSE(card.contains(QStringLiteral("zapalenie oskrzeli")));
}

TEST_F(BadanieTest, NewVisitShowsTheDoctorAndTheNumberTheDatabaseGave)
{
    // The new visit is expected to carry PERSONEL_ID 1, so this row's name is the one that has to
    // appear on the card after "Lekarz:".
    sql(QStringLiteral("UPDATE PERSONEL SET NAZWISKO = 'NOWAK', IMIE = 'EWA' WHERE ID_PERSONEL = 1"));
    addVisit(kowalski, QStringLiteral("OK"), now().addDays(-30));
    auto okno = openWindow(kowalski);
    ASSERT_FALSE(named<QGroupBox>(*okno, "G_wizyty")->isHidden());
    QTest::mouseClick(named<widgets::SmoothButton>(*okno, "B_nowa_wizyta"), Qt::LeftButton);

    const int nowa = okno->otwarta_wizyta();
    // The queries below look the visit up by this id, so the test stops here when none was opened.
    ASSERT_GT(nowa, 0);
    EXPECT_EQ(okno->biezaca_wizyta(), nowa) << "the new visit is the one viewed";
    // Joining the columns checks state, doctor and patient at once, and a null in any of them
    // makes the whole SQL result null, which fails the comparison as well.
    EXPECT_EQ(scalar(QStringLiteral("SELECT STAN || '/' || PERSONEL_ID || '/' || PACJENT_ID FROM WIZYTA "
                                    "WHERE ID_WIZYTA = %1")
                         .arg(nowa))
                  .toString(),
              QStringLiteral("NOWY/1/%1").arg(kowalski));
    // The count is 1 only when start time, place and number are all filled in; their values are
    // left open here.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM WIZYTA WHERE ID_WIZYTA = %1 AND DATA_START IS NOT "
                                    "NULL AND MIEJSCE_BADANIA_ID IS NOT NULL AND NR_WIZYTY IS NOT NULL")
                         .arg(nowa))
                  .toInt(),
              1);
    const QString card = cardText(*okno);
    EXPECT_TRUE(card.contains(QStringLiteral("Lekarz: NOWAK EWA"))) << card.toStdString();
    EXPECT_TRUE(card.contains(QStringLiteral("Numer wizyty: %1").arg(visitNumber(nowa))))
        << card.toStdString();
    EXPECT_TRUE(named<QGroupBox>(*okno, "G_wizyty")->isHidden());
    EXPECT_FALSE(named<QGroupBox>(*okno, "G_czynnosci")->isHidden());
    EXPECT_EQ(named<QLabel>(*okno, "l_ewus")->text(), QStringLiteral("Weryfikacja wyłączona"));
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(BadanieTest, NewVisitStartsTheInsuranceCheckWhenVerificationIsAutomatic)
{
    // Set before the window opens, so that the setting is in force from its first read.
    sql(QStringLiteral("UPDATE EWUS_DANE SET AUTOMAT = 1"));
    KeptWindows kept;
    QList<int> checked;
    core::ZlecenieWeryfikacji zlecenie;
    core::okna().weryfikacjaWizyty = [&](QDialog *, const core::ZlecenieWeryfikacji &z) {
        checked << z.wizytaId;
        zlecenie = z;
    };
    auto okno = openWindow(kowalski);
    QTest::mouseClick(named<widgets::SmoothButton>(*okno, "B_nowa_wizyta"), Qt::LeftButton);
    // Comparing the whole list proves that exactly one check was started, and for the visit just
    // opened.
    EXPECT_EQ(checked, QList<int>{okno->otwarta_wizyta()});
    EXPECT_EQ(zlecenie.pesel, pesel);
    EXPECT_EQ(zlecenie.pacjentId, kowalski);
    EXPECT_EQ(zlecenie.osoba.AUserName, okno->konto_ewus().AUserName);
    // The addresses are compared: the check must be handed the card's own transaction object, not
    // merely a similar one.
    EXPECT_EQ(zlecenie.transakcja, &okno->karta_wizyty().IBT_ewus);
    EXPECT_EQ(named<QLabel>(*okno, "l_ewus")->text(), QStringLiteral("Ewuś"));

    // The window applies the outcome it is handed: the caption, and the card when asked.
    ASSERT_TRUE(zlecenie.zakonczona);
    // The row is stored before either outcome is delivered, so whether OP-7 shows on the card
    // depends only on the card being reloaded.
    addCheck(okno->otwarta_wizyta(), kowalski, QStringLiteral("Ubezpieczony"),
             QStringLiteral("2026-12-22 09:05"), QStringLiteral("OP-7"));
    // An empty caption keeps the label as it was, and false leaves the card alone, although OP-7
    // is already in the database.
    zlecenie.zakonczona({QString(), false});
    EXPECT_EQ(named<QLabel>(*okno, "l_ewus")->text(), QStringLiteral("Ewuś"));
    EXPECT_FALSE(cardText(*okno).contains(QStringLiteral("OP-7")));
    // The same call with a caption and true changes both: the label takes the text and the
    // reloaded card shows OP-7.
    zlecenie.zakonczona({QStringLiteral("EWUŚ - Ubezpieczony"), true});
    EXPECT_EQ(named<QLabel>(*okno, "l_ewus")->text(), QStringLiteral("EWUŚ - Ubezpieczony"));
    EXPECT_TRUE(cardText(*okno).contains(QStringLiteral("OP-7"))) << cardText(*okno).toStdString();
}

TEST_F(BadanieTest, InsuranceLabelComesFromTheOpenVisitsNewestCheckAndGuardsTheButton)
{
    struct Case {
        const char *name;
        const char *stan;
        bool checkOfThisVisit; // else a check stored without an open visit (visit 0)
        const char *info;
        const char *label;
        // Whether a click on SpeedButton1 starts another check; only an insured result for the
        // open visit prevents it.
        bool starts;
    };
    const Case cases[] = {
        {"an insured open visit", "NOWY", true, "Ubezpieczony", "EWUŚ - Ubezpieczony", false},
        {"an uninsured open visit", "NOWY", true, "NIE UBEZPIECZONY", "EWUŚ - NIE UBEZPIECZONY", true},
        {"a check made without an open visit", "OK", false, "Ubezpieczony", "Ewuś", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own patient, so checks stored for one cannot show up in the next. The
        // first name is the case's name in capitals cut to 20 characters, for example "AN INSURED
        // OPEN VISI", which still differs from case to case.
        const int patient =
            addPatient(QStringLiteral("NOWAK"), QString::fromLatin1(c.name).toUpper().left(20), pesel,
                       QDate(1985, 3, 15));
        const int wizyta = addVisit(patient, QString::fromLatin1(c.stan), now());
        // An older check with another result, at 09:00, precedes the one under test at 09:05; a
        // label that took the wrong row would read differently.
        addCheck(c.checkOfThisVisit ? wizyta : 0, patient, QStringLiteral("Brak w ewidencji systemu EWUŚ"),
                 QStringLiteral("2026-12-22 09:00"), QStringLiteral("OP-0"));
        addCheck(c.checkOfThisVisit ? wizyta : 0, patient, QString::fromUtf8(c.info),
                 QStringLiteral("2026-12-22 09:05"), QStringLiteral("OP-1"));
        int started = 0;
        KeptWindows kept;
        core::okna().weryfikacjaWizyty = [&](QDialog *, const core::ZlecenieWeryfikacji &) { ++started; };
        auto okno = openWindow(patient);
        EXPECT_EQ(named<QLabel>(*okno, "l_ewus")->text(), QString::fromUtf8(c.label));
        // Forgets the boxes of earlier cases and of the opening, so the count below belongs to
        // this click alone.
        boxes.shown.clear();
        QTest::mouseClick(named<QToolButton>(*okno, "SpeedButton1"), Qt::LeftButton);
        EXPECT_EQ(started, c.starts ? 1 : 0);
        if (!c.starts) {
            // front() on an empty list would be undefined, so the size has to be settled first.
            ASSERT_EQ(boxes.shown.size(), 1u);
            EXPECT_EQ(boxes.shown.front().text,
                      QStringLiteral("Weryfikacja dla tej wizyty już była przeprowadzona."));
        }
    }
}

TEST_F(BadanieTest, StepBackOffersCopyingWhichFillsTheOpenVisitWithoutChangingTheScreen)
{
    const int earlier = addVisit(kowalski, QStringLiteral("OK"), now().addDays(-7));
    addDiagnosis(earlier, QStringLiteral("J20"), QStringLiteral("Ostre zapalenie oskrzeli"));
    addDiagnosis(earlier, QStringLiteral("R05"), QStringLiteral("Kaszel"));
    // Marked as prescribed so that the copy can be told from its source: the original has a
    // prescription number and the copy must have none.
    addDrug(earlier, QStringLiteral("AMBROKSOL"), true);
    setDescription(earlier, rtfOf({QStringLiteral("Kaszel mokry od tygodnia.")}));
    // The open visit starts with no entries, so whatever is found on it later came from the copy
    // keys.
    const int open = addVisit(kowalski, QStringLiteral("NOWY"), now());
    auto okno = openWindow(kowalski);

    press(*okno, Qt::Key_F5);
    ASSERT_EQ(okno->biezaca_wizyta(), earlier);
    EXPECT_FALSE(named<QGroupBox>(*okno, "G_kopiuj")->isHidden());
    EXPECT_TRUE(named<QGroupBox>(*okno, "G_czynnosci")->isHidden());
    EXPECT_FALSE(named<widgets::SmoothButton>(*okno, "B_Next")->isHidden());
    EXPECT_EQ(named<QGroupBox>(*okno, "G_historia")->height(), 184);
    // Kept to prove that copying writes to the open visit while the screen goes on showing the
    // earlier one.
    const QString before = cardText(*okno);

    // Both diagnoses, J20 and R05, must arrive, hence the 2 below.
    press(*okno, Qt::Key_F2, Qt::ControlModifier);
    EXPECT_EQ(countRows(QStringLiteral("WIZYTA_ROZPOZNANIE"), QStringLiteral("WIZYTA_ID"), open), 2);
    EXPECT_EQ(okno->biezaca_wizyta(), earlier) << "the earlier visit stays on screen";
    EXPECT_EQ(cardText(*okno), before);
    press(*okno, Qt::Key_F1, Qt::ControlModifier);
    // Compared as plain text, since the stored RTF may be written differently from the one set
    // above.
    EXPECT_EQ(plainTextOf(storedDescription(open)), QStringLiteral("Kaszel mokry od tygodnia."));
    press(*okno, Qt::Key_F3, Qt::ControlModifier);
    // The condition on RECEPTA_ID is part of the count: a copy that kept its prescription would
    // give 0 and not 1.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM WIZYTA_LEKI WHERE ID_WIZYTA = %1 AND NAZWA = "
                                    "'AMBROKSOL' AND RECEPTA_ID IS NULL")
                         .arg(open))
                  .toInt(),
              1)
        << "a prescribed drug is copied unprescribed";

    // F7 goes to the newest visit, here the open one, and only now do the copied entries appear on
    // a card.
    press(*okno, Qt::Key_F7);
    EXPECT_EQ(okno->biezaca_wizyta(), open);
    const QString card = cardText(*okno);
    EXPECT_TRUE(card.contains(QStringLiteral("Ostre zapalenie oskrzeli"))) << card.toStdString();
    EXPECT_TRUE(card.contains(QStringLiteral("AMBROKSOL")));
    EXPECT_FALSE(named<QGroupBox>(*okno, "G_czynnosci")->isHidden());
    EXPECT_TRUE(named<QGroupBox>(*okno, "G_kopiuj")->isHidden());
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(BadanieTest, CopyKeysDoNothingWithoutAnEarlierVisitToCopyIntoTheOpenOne)
{
    struct Case {
        const char *name;
        bool earlierVisit;
        bool openVisit;
        // With F5 and F6 the window steps back and forward again, so it views the open visit just
        // as it did at the start; F5 alone leaves it on the earlier one.
        QList<int> moves; // keys pressed before the copy keys
    };
    const Case cases[] = {
        {"a single, open visit", false, true, {}},
        {"the open visit viewed again after stepping back", true, true, {Qt::Key_F5, Qt::Key_F6}},
        {"no open visit", true, false, {Qt::Key_F5}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int patient =
            addPatient(QStringLiteral("NOWAK"), QString::fromLatin1(c.name).toUpper().left(20), QString(),
                       QDate(1990, 1, 1));
        if (c.earlierVisit) {
            // The earlier visit has a diagnosis, a drug and a description, so each of the three
            // copy keys would find something to copy if it acted.
            const int earlier = addVisit(patient, QStringLiteral("OK"), now().addDays(-3));
            addDiagnosis(earlier, QStringLiteral("J20"), QStringLiteral("Ostre zapalenie oskrzeli"));
            addDrug(earlier, QStringLiteral("AMBROKSOL"));
            setDescription(earlier, rtfOf({QStringLiteral("Opis wcześniejszy.")}));
        }
        const int last =
            addVisit(patient, c.openVisit ? QStringLiteral("NOWY") : QStringLiteral("OK"), now());
        addDiagnosis(last, QStringLiteral("I10"), QStringLiteral("Nadciśnienie"));
        auto okno = openWindow(patient);
        for (int key : c.moves)
            press(*okno, key);
        // Taken after the moves and right before the copy keys, so rows left by previous cases
        // count equally on both sides.
        const QString before = copyState();
        for (int key : {Qt::Key_F1, Qt::Key_F2, Qt::Key_F3})
            press(*okno, key, Qt::ControlModifier);
        EXPECT_EQ(copyState(), before);
        // A copy that used 0, the sign for no open visit, as its target would leave rows here.
        EXPECT_EQ(countRows(QStringLiteral("WIZYTA_ROZPOZNANIE"), QStringLiteral("WIZYTA_ID"), 0), 0);
    }
}

TEST_F(BadanieTest, AFailedCopyIsNotShownButLogged)
{
    const int earlier = addVisit(kowalski, QStringLiteral("OK"), now().addDays(-7));
    addDiagnosis(earlier, QStringLiteral("J20"), QStringLiteral("Ostre zapalenie oskrzeli"));
    const int open = addVisit(kowalski, QStringLiteral("NOWY"), now());
    // Makes the database refuse diagnoses for the open visit only. The earlier visit's row keeps
    // to the rule, so the copy has a source and fails at the insert.
    sql(QStringLiteral("ALTER TABLE WIZYTA_ROZPOZNANIE ADD CONSTRAINT CHK_TEST_KOPIA CHECK (WIZYTA_ID <> %1)")
            .arg(open));
    auto okno = openWindow(kowalski);
    press(*okno, Qt::Key_F5);
    press(*okno, Qt::Key_F2, Qt::ControlModifier);
    EXPECT_EQ(countRows(QStringLiteral("WIZYTA_ROZPOZNANIE"), QStringLiteral("WIZYTA_ID"), open), 0);
    EXPECT_TRUE(boxes.shown.empty());
    // The user sees no box, so the log is the only trace: it must name the step, p_dodaj, and
    // carry the constraint's name from the database's message.
    const QByteArray log = bytesOf(QStringLiteral("error.txt"));
    EXPECT_TRUE(log.contains("[p_dodaj]")) << log.toStdString();
    EXPECT_TRUE(log.contains("CHK_TEST_KOPIA")) << "the engine's message is kept";
}

TEST_F(BadanieTest, KeysPressedDuringTheHistoryPauseAreLost)
{
    QList<int> visits;
    // Counts down from four days ago to yesterday, so visits[0] is the oldest and visits[3] the
    // newest, the one the window opens on.
    for (int i = 4; i >= 1; --i)
        visits << addVisit(kowalski, QStringLiteral("OK"), now().addDays(-i));
    auto okno = openWindow(kowalski);
    ASSERT_EQ(okno->biezaca_wizyta(), visits.last());
    int pauses = 0;
    // Presses further keys from inside the pause. Were they kept, the F5s would step on to older
    // visits and F7 would return to visits[3]; ending on visits[2] shows that only the first key
    // worked.
    duringPause = [&] {
        ++pauses;
        EXPECT_TRUE(okno->historia_wstrzymana());
        EXPECT_FALSE(named<QGroupBox>(*okno, "G_historia")->isEnabled());
        for (int key : {Qt::Key_F5, Qt::Key_F5, Qt::Key_F5, Qt::Key_F7})
            press(*okno, key);
    };
    press(*okno, Qt::Key_F5);
    // A single pause also shows that the lost keys began no step of their own.
    EXPECT_EQ(pauses, 1);
    EXPECT_EQ(okno->biezaca_wizyta(), visits[2]) << "one visit per pause";
    EXPECT_FALSE(okno->historia_wstrzymana());
    EXPECT_TRUE(named<QGroupBox>(*okno, "G_historia")->isEnabled());

    // From here on the pauses pass without extra keys, so each press moves by one: from visits[2]
    // to 1, back to 2, then to 3.
    duringPause = {};
    press(*okno, Qt::Key_F5);
    EXPECT_EQ(okno->biezaca_wizyta(), visits[1]);
    press(*okno, Qt::Key_F6);
    EXPECT_EQ(okno->biezaca_wizyta(), visits[2]);
    press(*okno, Qt::Key_F6);
    EXPECT_EQ(okno->biezaca_wizyta(), visits[3]);
    EXPECT_FALSE(named<widgets::SmoothButton>(*okno, "B_Next")->isHidden())
        << "stepping onto the newest visit is not the end yet";
    // The newest visit is already shown, so this press changes no visit; it is the one that hides
    // the forward button and shrinks the group to 80.
    press(*okno, Qt::Key_F6);
    EXPECT_EQ(okno->biezaca_wizyta(), visits[3]);
    EXPECT_TRUE(named<widgets::SmoothButton>(*okno, "B_Next")->isHidden());
    EXPECT_EQ(named<QGroupBox>(*okno, "G_historia")->height(), 80);
}

TEST_F(BadanieTest, F12PrintsTheCardOnTheCardPrinter)
{
    const int wizyta = addVisit(kowalski, QStringLiteral("OK"), now());
    addDiagnosis(wizyta, QStringLiteral("J20"), QStringLiteral("Ostre zapalenie oskrzeli"));
    auto okno = openWindow(kowalski);
    report::PrintRequest request;
    // The replaced handler writes the pages to a file and fills `request`, which is how the test
    // learns the printer's name, something the PDF would not tell.
    const auto previous =
        report::setPrintHandler(report::printToPdfFile(file(QStringLiteral("karta.pdf")), &request));
    press(*okno, Qt::Key_F12);
    // Put back straight after the key, so nothing printed later ends up in this file.
    report::setPrintHandler(previous);
    EXPECT_EQ(request.printerName, QStringLiteral("Default"));
    EXPECT_TRUE(QFile::exists(file(QStringLiteral("karta.pdf"))));
    EXPECT_TRUE(cardText(*okno).contains(QStringLiteral("Ostre zapalenie oskrzeli")));
}

TEST_F(BadanieTest, EditorKeysOpenTheEditorsOfTheViewedVisit)
{
    const int open = addVisit(kowalski, QStringLiteral("NOWY"), now());
    KeptWindows kept;
    auto &edytory = core::okna();
    QStringList calls;
    // The diagnoses are a window of the visits' own: F2 opens it on the viewed visit.
    auto diagnoses = whenModal<visits::TF_rozpoznanie_wizyta>([&](visits::TF_rozpoznanie_wizyta &d) {
        // The id comes from the dialog itself, which proves that it was opened on the viewed
        // visit.
        calls << QStringLiteral("rozpoznanie %1").arg(d.ID_WIZYTA);
        // Stored directly in the database while the dialog is open; the card can show it only if
        // the window reads the visit again afterwards.
        addDiagnosis(d.ID_WIZYTA, QStringLiteral("I10"), QStringLiteral("Nadciśnienie tętnicze"));
        QTest::keyClick(&d, Qt::Key_F9);
    });
    // Only the call and its visit id are of interest here, so this editor changes nothing and
    // answers false.
    edytory.lekiWizyty = [&](QWidget *, int id) {
        calls << QStringLiteral("leki %1").arg(id);
        return false;
    };
    edytory.dokumentyWizyty = [&](QWidget *, int id) {
        calls << QStringLiteral("dokumenty %1").arg(id);
        // A referral is stored before the answer true, and the card has to show it once the key
        // has been handled.
        addDocument(id, QStringLiteral("Morfologia"), QStringLiteral("D50"));
        return true;
    };
    auto okno = openWindow(kowalski);
    press(*okno, Qt::Key_F2);
    EXPECT_TRUE(*diagnoses);
    // The keys reach the window again once the diagnoses window has closed.
    QApplication::setActiveWindow(okno.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(okno.get()));
    EXPECT_TRUE(cardText(*okno).contains(QStringLiteral("Nadciśnienie tętnicze"))) << "the card is reloaded";
    press(*okno, Qt::Key_F3);
    press(*okno, Qt::Key_F4);
    EXPECT_TRUE(cardText(*okno).contains(QStringLiteral("SKIEROWANIE NA BADANIE: Morfologia; D50")));
    // The list fixes the order as well as the ids: F2, F3 and F4 each called one editor, once, for
    // the open visit.
    EXPECT_EQ(calls,
              QStringList({QStringLiteral("rozpoznanie %1").arg(open), QStringLiteral("leki %1").arg(open),
                           QStringLiteral("dokumenty %1").arg(open)}));

    // Has to be set up before F1, because the key press does not return while the modal editor is
    // open. The watch gives up after 300 tries at 10 ms, about three seconds, so it is started
    // only now.
    auto ran = whenModal<visits::TF_opis>([](visits::TF_opis &opis) {
        // The letter "ą" lies outside ASCII and takes the second path of typeText, so the text on
        // the card also shows that such letters reach the editor.
        typeText(opis.ramka_opis->RE_opis, QStringLiteral("Gorączka 38,5"));
        QTest::keyClick(opis.ramka_opis->RE_opis, Qt::Key_F9);
    });
    press(*okno, Qt::Key_F1);
    EXPECT_TRUE(*ran);
    EXPECT_TRUE(cardText(*okno).contains(QStringLiteral("Gorączka 38,5"))) << cardText(*okno).toStdString();
}

} // namespace
} // namespace kalvora::test
