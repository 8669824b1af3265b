// The patient record dialog on a real database, driven by keys: defaults of a new patient, the PESEL
// as it is typed, the save checks in their order, the city proposal and what Cancel leaves behind.
#include "patients/pacjent.h"
#include "support/gui.h"
#include "support/schema_database.h"

#include "platform/db/statement.h"
#include "platform/widgets/bound_edits.h"
#include "platform/widgets/lookup_combo.h"

#include <QComboBox>
#include <QTest>

using kalvora::patients::TF_pacjent;

namespace kalvora::test
{
namespace
{

// The tests open the dialog with key 0 for a new patient or with a stored key for an edit, find
// its widgets by object name and drive them. Results are then read from the widgets, from the
// boxes recorded in `boxes.shown`, from error.txt and from the PACJENT table.
class PacjentTest : public SchemaDatabaseTest
{
protected:
    // Sends real key presses instead of setting the text, so filters and change handlers run as
    // they do for a user. It neither selects nor clears first: a field that already holds text
    // must be emptied or selected by the caller.
    static void type(QWidget *field, const QString &text)
    {
        field->setFocus();
        typeText(field, text);
    }

    // Base is the palette role Qt paints behind the text of an entry field, and the dialog shows
    // the state of the PESEL through it.
    static QColor background(const QWidget *w) { return w->palette().color(QPalette::Base); }

    // The condition is pasted into the SQL as it stands, so it must be complete and carry its own
    // quotes. Passing `1 = 1` counts the whole table.
    int count(const QString &where)
    {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM PACJENT WHERE ") + where).toInt();
    }

    // A new patient typed in full, ready for F9.
    void fillNewPatient(TF_pacjent &okno, const QString &pesel)
    {
        // The names go in lower case on purpose: tests that look for NOWAK and ANNA afterwards
        // also prove the change to capitals.
        type(named<widgets::BoundLineEdit>(okno, "E_nazwisko"), QStringLiteral("nowak"));
        type(named<widgets::BoundLineEdit>(okno, "E_imie"), QStringLiteral("anna"));
        // The number comes last. An empty string presses no key, which leaves the patient without
        // a PESEL; birth date and sex are not typed here at all.
        type(named<widgets::BoundLineEdit>(okno, "E_pesel"), pesel);
    }
};

TEST_F(PacjentTest, NewPatientStartsWithTodayWomanAndTheDictionaryDefaults)
{
    struct Case {
        const char *name;
        QStringList setup;
        int uprawnienia;
        int kasa;
    };
    // The expected key is read from the dictionary instead of being written down here. Several
    // entitlements may be marked as default, and the lowest KOD among the live ones is the one the
    // dialog must choose.
    const int markedUprawnienia =
        scalar(QStringLiteral("SELECT FIRST 1 ID_PACJENT_UPRAWNIENIA FROM SL_PACJENT_UPRAWNIENIA "
                              "WHERE STAN = 'OK' AND DOMYSLNY = 'T' ORDER BY KOD"))
            .toInt();
    // A query without a row would turn into 0 here, and the comparison in the first case would
    // then say nothing about a marked default.
    ASSERT_GT(markedUprawnienia, 0) << "the delivered dictionary marks a default entitlement";
    // The order matters. The updates of the second case are not undone, so the delivered defaults
    // have to be checked before them. With nothing marked, both combos are expected to fall back
    // to key 1.
    const Case cases[] = {
        {"delivered defaults", {}, markedUprawnienia, 9},
        {"nothing marked",
         {QStringLiteral("UPDATE SL_PACJENT_UPRAWNIENIA SET DOMYSLNY = 'N'"),
          QStringLiteral("UPDATE SL_KASA_CHORYCH SET DOMYSLNY = 'N'")},
         1,
         1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The updates run before the shared transaction is ended, so the transaction the next
        // dialog works in starts after them.
        if (!c.setup.isEmpty())
            sql(c.setup);
        // The list under the dialog reopens in a fresh shared transaction before each dialog.
        if (baza->IBTransaction1.isActive())
            baza->IBTransaction1.commit();
        auto okno = otworz<TF_pacjent>(0);
        EXPECT_EQ(okno->windowTitle(), QStringLiteral("Karta pacjenta"));
        EXPECT_EQ(named<widgets::BoundDateEdit>(*okno, "E_data_urodzenia")->date(), today());
        EXPECT_EQ(named<QComboBox>(*okno, "CB_plec")->currentText(), QStringLiteral("Kobieta"));
        EXPECT_EQ(named<widgets::LookupCombo>(*okno, "CB_uprawnienia")->keyValue().toInt(), c.uprawnienia);
        EXPECT_EQ(named<widgets::LookupCombo>(*okno, "CB_kasa_chorych")->keyValue().toInt(), c.kasa);
        // The new key stays 0 until a save succeeds; opening the dialog must not report one.
        EXPECT_EQ(okno->nowy_id(), 0);
    }
}

TEST_F(PacjentTest, TypedPeselIsFilteredColouredAndGivesBirthDateAndSex)
{
    auto okno = otworz<TF_pacjent>(0);
    // Taken while the field is still empty, as the reference for the uncoloured state that a
    // loaded patient is compared with at the end.
    const QColor normal = background(named<widgets::BoundLineEdit>(*okno, "E_pesel"));
    // Moves the sex away from its default, Kobieta. Without this the later check for Kobieta would
    // pass even if the number had no effect on the combo.
    named<QComboBox>(*okno, "CB_plec")->setCurrentIndex(1);

    // Letters and punctuation never reach the field.
    type(named<widgets::BoundLineEdit>(*okno, "E_pesel"), QStringLiteral("8a5-0 3x1512 34"));
    // Ten digits remain of the typed text: 8, 5, 0, 3, 1, 5, 1, 2, 3, 4. That is one short of the
    // eleven a PESEL has, so the field must take the colour of an incomplete number.
    EXPECT_EQ(named<widgets::BoundLineEdit>(*okno, "E_pesel")->text(), QStringLiteral("8503151234"));
    EXPECT_EQ(background(named<widgets::BoundLineEdit>(*okno, "E_pesel")),
              QColor(TF_pacjent::kolorPeselNiepelny));
    EXPECT_EQ(named<widgets::BoundDateEdit>(*okno, "E_data_urodzenia")->date(), today())
        << "an incomplete number leaves the date";

    // The eleventh digit completes 85031512344. Its first six digits, 85 03 15, give 15 March
    // 1985, and its tenth digit, 4, is even, which codes a woman.
    QTest::keyClick(named<widgets::BoundLineEdit>(*okno, "E_pesel"), Qt::Key_4);
    EXPECT_EQ(background(named<widgets::BoundLineEdit>(*okno, "E_pesel")),
              QColor(TF_pacjent::kolorPeselPoprawny));
    EXPECT_EQ(named<widgets::BoundDateEdit>(*okno, "E_data_urodzenia")->date(), QDate(1985, 3, 15));
    EXPECT_EQ(named<QComboBox>(*okno, "CB_plec")->currentText(), QStringLiteral("Kobieta"));

    // Backspace works and makes it incomplete again.
    QTest::keyClick(named<widgets::BoundLineEdit>(*okno, "E_pesel"), Qt::Key_Backspace);
    EXPECT_EQ(named<widgets::BoundLineEdit>(*okno, "E_pesel")->text(), QStringLiteral("8503151234"));
    EXPECT_EQ(background(named<widgets::BoundLineEdit>(*okno, "E_pesel")),
              QColor(TF_pacjent::kolorPeselNiepelny));

    // A valid number loaded with a patient keeps the normal colour.
    const int id = addPatient(QStringLiteral("KOWALSKI"), QStringLiteral("JAN"),
                              QStringLiteral("99810122257"), QDate(1899, 1, 1));
    // In 99810122257 the month is written as 81, that is January plus 80 for the 1800s, hence 1
    // January 1899. The tenth digit, 5, is odd and codes a man, while the record is expected to
    // show index 0, so a dialog that recalculated the sex on loading would fail here.
    auto edycja = otworz<TF_pacjent>(id);
    EXPECT_EQ(background(named<widgets::BoundLineEdit>(*edycja, "E_pesel")), normal);
    EXPECT_EQ(named<QComboBox>(*edycja, "CB_plec")->currentIndex(), 0)
        << "the stored sex wins over the one the number codes";
}

TEST_F(PacjentTest, StoredPeselWithALetterIsReportedAndChangesNothing)
{
    // The stored value has the full eleven characters, so its length alone does not give it away.
    // The stored birth date differs from the 1985-03-15 its digits spell, which makes an unwanted
    // recalculation visible.
    const int id = addPatient(QStringLiteral("KOWALSKI"), QStringLiteral("JAN"),
                              QStringLiteral("8503151234X"), QDate(1980, 1, 2));
    auto okno = otworz<TF_pacjent>(id);
    // Opening the record must produce exactly one box. This is an ASSERT because the next line
    // reads element 0.
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].icon, QMessageBox::Critical);
    EXPECT_EQ(named<widgets::BoundDateEdit>(*okno, "E_data_urodzenia")->date(), QDate(1980, 1, 2));
    EXPECT_NE(background(named<widgets::BoundLineEdit>(*okno, "E_pesel")),
              QColor(TF_pacjent::kolorPeselPoprawny));
    // The number is not enforced beyond its uniqueness: the patient still saves.
    QTest::keyClick(named<widgets::BoundLineEdit>(*okno, "E_nazwisko"), Qt::Key_F9);
    EXPECT_EQ(okno->result(), QDialog::Accepted);
}

TEST_F(PacjentTest, SavedNewPatientIsWrittenInCapitalsWithItsConstants)
{
    auto okno = otworz<TF_pacjent>(0);
    fillNewPatient(*okno, QStringLiteral("85031512344"));
    // The page is brought up before its fields are typed into, because Qt does not give the focus
    // to a widget on a hidden page.
    named<QTabWidget>(*okno, "PageControl1")->setCurrentIndex(0);
    type(named<widgets::BoundLineEdit>(*okno, "E_ulica"), QStringLiteral("polna 3"));
    type(named<widgets::BoundLineEdit>(*okno, "E_telefon"), QStringLiteral("tel 123"));
    named<QTabWidget>(*okno, "PageControl1")->setCurrentIndex(2);
    type(named<widgets::BoundMemo>(*okno, "M_info"), QStringLiteral("Uczulenie na penicylinę"));
    QTest::keyClick(named<widgets::BoundLineEdit>(*okno, "E_nazwisko"), Qt::Key_F9);

    EXPECT_EQ(okno->result(), QDialog::Accepted);
    ASSERT_GT(okno->nowy_id(), 0);
    // The key reported by the dialog picks the row, so the checks below also prove that
    // `nowy_id()` names the record that was really written.
    const QString row = QStringLiteral("ID_PACJENT = %1").arg(okno->nowy_id());
    // One query tests all the columns together, so a single wrong value makes the count 0. Birth
    // date and sex were never typed: they come from the PESEL. The card number, state, blood
    // group, insurance and KASA_CHORYCH values were not typed either.
    EXPECT_EQ(
        count(row + QStringLiteral(" AND NAZWISKO = 'NOWAK' AND IMIE = 'ANNA' AND PESEL = '85031512344' "
                                   "AND DATA_URODZENIA = '1985-03-15' AND PLEC = 0 AND ULICA = 'POLNA 3' "
                                   "AND TELEFON = 'TEL 123' AND NR_KARTY = 'BRAK' AND STAN = 'OK' "
                                   "AND GRUPA_KRWI_ID = 1 AND UBEZPIECZENIE_ID = 1 AND KASA_CHORYCH = 9")),
        1);
    // The memo keeps its text exactly as typed, unlike the line edits above, whose text is stored
    // in capitals.
    EXPECT_EQ(scalar(QStringLiteral("SELECT INFO FROM PACJENT WHERE ") + row).toString(),
              QStringLiteral("Uczulenie na penicylinę"));
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(PacjentTest, DuplicatePeselIsRefusedOnlyForAnotherLivePatient)
{
    const QString pesel = QStringLiteral("85031512344");
    // Two stored numbers take part: this one belongs to a live patient, the next to one whose
    // state is USUN and who must no longer block the number.
    const int own = addPatient(QStringLiteral("KOWALSKA"), QStringLiteral("EWA"), pesel, QDate(1985, 3, 15));
    const int removed = addPatient(QStringLiteral("USUNIETA"), QStringLiteral("ALA"),
                                   QStringLiteral("02270803624"), QDate(2002, 7, 8), QStringLiteral("USUN"));
    Q_UNUSED(removed);

    struct Case {
        const char *name;
        int id;
        QString pesel;
        bool refused;
    };
    // The refused case has to stay first, because it expects no NOWAK in the table and the last
    // case saves one. The second case edits the stored patient without typing, so its empty PESEL
    // is not used.
    const Case cases[] = {
        {"a new patient with another's number", 0, pesel, true},
        {"the patient's own number", own, QString(), false},
        {"the number of a removed patient", 0, QStringLiteral("02270803624"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Boxes pile up over the loop, so the list is emptied for each case to count its own.
        boxes.shown.clear();
        auto okno = otworz<TF_pacjent>(c.id);
        if (c.id == 0)
            fillNewPatient(*okno, c.pesel);
        QTest::keyClick(named<widgets::BoundLineEdit>(*okno, "E_imie"), Qt::Key_F9);
        if (c.refused) {
            ASSERT_EQ(boxes.shown.size(), 1u);
            EXPECT_EQ(boxes.shown[0].caption, QStringLiteral("Komunikat"));
            EXPECT_EQ(boxes.shown[0].text, QStringLiteral("PESEL już jest przypisany do innego pacjenta !"));
            EXPECT_EQ(boxes.shown[0].icon, QMessageBox::Information);
            EXPECT_TRUE(okno->isVisible());
            EXPECT_EQ(QApplication::focusWidget(), named<widgets::BoundLineEdit>(*okno, "E_pesel"));
            EXPECT_EQ(count(QStringLiteral("NAZWISKO = 'NOWAK'")), 0);
        } else {
            EXPECT_TRUE(boxes.shown.empty());
            EXPECT_EQ(okno->result(), QDialog::Accepted);
        }
    }
    // The removed patient and the new one saved in the last case now share this number, so
    // uniqueness is not a rule over the whole table.
    EXPECT_EQ(count(QStringLiteral("PESEL = '02270803624'")), 2);
}

TEST_F(PacjentTest, MissingNamesKeepTheDialogOpenWithTheFocusThere)
{
    struct Case {
        const char *name;
        QString nazwisko;
        QString imie;
        const char *focus;
    };
    // The third case types x and erases it with a backspace. The field ends up empty as in the
    // first case, but after an edit, and the save must treat both alike.
    const Case cases[] = {
        {"no surname", {}, QStringLiteral("anna"), "E_nazwisko"},
        {"no first name", QStringLiteral("nowak"), {}, "E_imie"},
        {"surname typed and erased", QStringLiteral("x\b"), QStringLiteral("anna"), "E_nazwisko"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto okno = otworz<TF_pacjent>(0);
        type(named<widgets::BoundLineEdit>(*okno, "E_nazwisko"), c.nazwisko);
        type(named<widgets::BoundLineEdit>(*okno, "E_imie"), c.imie);
        // The focus is parked on a field that is not under test, so finding it on the missing name
        // afterwards shows that the dialog moved it there.
        named<QComboBox>(*okno, "CB_plec")->setFocus();
        QTest::keyClick(named<QComboBox>(*okno, "CB_plec"), Qt::Key_F9);
        EXPECT_TRUE(okno->isVisible());
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), QLatin1String(c.focus));
        EXPECT_TRUE(boxes.shown.empty());
    }
    // The table starts empty and every case is refused, so no row at all may exist.
    EXPECT_EQ(count(QStringLiteral("1 = 1")), 0);
}

TEST_F(PacjentTest, CancelAfterEditingWritesNothing)
{
    const int id = addKowalski();
    auto okno = otworz<TF_pacjent>(id);
    type(named<widgets::BoundLineEdit>(*okno, "E_nazwisko"), QStringLiteral("ZMIANA"));
    // Changes a second field that is not a line edit; the last check expects PLEC still 0.
    named<QComboBox>(*okno, "CB_plec")->setCurrentIndex(1);
    QTest::keyClick(named<widgets::BoundLineEdit>(*okno, "E_nazwisko"), Qt::Key_F10);
    EXPECT_EQ(okno->result(), QDialog::Rejected);
    // The dialog's transaction is committed when the dialog is destroyed. Both dialogs are
    // therefore gone before the table is counted, so that a change Cancel had left pending would
    // show up.
    okno.reset();

    auto nowy = otworz<TF_pacjent>(0);
    fillNewPatient(*nowy, QStringLiteral("1"));
    QTest::keyClick(named<widgets::BoundLineEdit>(*nowy, "E_nazwisko"), Qt::Key_F10);
    nowy.reset();

    EXPECT_EQ(count(QStringLiteral("1 = 1")), 1);
    EXPECT_EQ(count(QStringLiteral("NAZWISKO = 'KOWALSKI' AND PLEC = 0")), 1);
}

TEST_F(PacjentTest, KnownPostalCodeProposesItsCity)
{
    addPatient(QStringLiteral("KOWALSKI"), QStringLiteral("JAN"), QString(), QDate(1985, 3, 15));
    auto okno = otworz<TF_pacjent>(0);
    type(named<widgets::BoundLineEdit>(*okno, "E_miasto"), QStringLiteral("krosno"));
    type(named<widgets::BoundLineEdit>(*okno, "E_kod_pocztowy"), QStringLiteral("99-999"));
    EXPECT_EQ(named<widgets::BoundLineEdit>(*okno, "E_miasto")->text(), QStringLiteral("KROSNO"))
        << "an unknown code leaves the city";
    // Without this the new code would be typed behind 99-999.
    named<widgets::BoundLineEdit>(*okno, "E_kod_pocztowy")->clear();
    type(named<widgets::BoundLineEdit>(*okno, "E_kod_pocztowy"), QStringLiteral("35-001"));
    // The proposal replaces a city that was already typed, KROSNO, and does not just fill an empty
    // field.
    EXPECT_EQ(named<widgets::BoundLineEdit>(*okno, "E_miasto")->text(), QStringLiteral("RZESZÓW"));

    // The stored patient has no PESEL either, so the accepted save also shows that two patients
    // without a number do not count as duplicates.
    fillNewPatient(*okno, QString());
    QTest::keyClick(named<widgets::BoundLineEdit>(*okno, "E_nazwisko"), Qt::Key_F9);
    ASSERT_EQ(okno->result(), QDialog::Accepted);
    EXPECT_EQ(count(QStringLiteral("NAZWISKO = 'NOWAK' AND MIASTO = 'RZESZÓW' AND KOD_POCZTOWY = '35-001'")),
              1);
}

TEST_F(PacjentTest, ADictionaryThatCannotBeReadIsLoggedUnderItsOwnName)
{
    for (const char *name : {"p_uprawnienia", "p_kasa_chorych", "p_miasto"}) {
        SCOPED_TRACE(name);
        // Built directly instead of through `otworz`, because the query has to be spoiled between
        // construction and loading.
        TF_pacjent okno;
        auto *zbior = okno.findChild<db::DataSet *>(QLatin1String(name));
        ASSERT_NE(zbior, nullptr);
        // RDB$DATABASE exists in every Firebird database, so the statement fails on the unknown
        // column alone.
        zbior->setSelectSql(QStringLiteral("SELECT NO_SUCH_COLUMN FROM RDB$DATABASE"));
        boxes.shown.clear();
        // error.txt keeps growing from case to case. Its size is noted first and just the part
        // added after it is searched, so an entry from an earlier case cannot satisfy the check.
        const qsizetype logged = bytesOf(QStringLiteral("error.txt")).size();
        EXPECT_FALSE(okno.zaladuj_dane(0));
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].caption, QStringLiteral("BŁĄD"));
        const QByteArray added = bytesOf(QStringLiteral("error.txt")).mid(logged);
        EXPECT_TRUE(added.contains(QByteArray("[") + name + "] ")) << added.toStdString();
    }
}

// The dialog's transaction is committed when the dialog goes; a commit the engine refuses then has no
// one to tell, so error.txt keeps its reason.
TEST_F(PacjentTest, ACommitThatFailsWhenTheDialogGoesIsLogged)
{
    // Both patients must share a first name. With different names the unique index could be built
    // and the commit would succeed.
    addKowalski();
    addPatient(QStringLiteral("NOWAK"), QStringLiteral("JAN"), QStringLiteral("90010112345"),
               QDate(1990, 1, 1));
    {
        // The inner block sets the moment of destruction: the dialog goes at its closing brace,
        // and the log is read after that.
        TF_pacjent okno;
        ASSERT_TRUE(okno.zaladuj_dane(0));
        // A unique index over repeated values is built, and refused, only at commit.
        db::Statement st(okno.transakcja(),
                         QStringLiteral("CREATE UNIQUE INDEX IX_TEST_IMIE ON PACJENT (IMIE)"));
        st.execute();
        // Confirms that the work is still uncommitted, so the failure falls into the destruction
        // of the dialog and not into the statement.
        ASSERT_TRUE(okno.transakcja().isActive());
    }
    const QByteArray log = bytesOf(QStringLiteral("error.txt"));
    EXPECT_TRUE(log.contains("[t_pacjet] ")) << log.toStdString();
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(PacjentTest, FailedSaveIsReportedAndKeepsWhatWasTyped)
{
    const int id = addKowalski();
    auto okno = otworz<TF_pacjent>(id);
    named<widgets::BoundLineEdit>(*okno, "E_nazwisko")->selectAll();
    type(named<widgets::BoundLineEdit>(*okno, "E_nazwisko"), QStringLiteral("kowalczyk"));
    // The row disappears behind the open dialog, so the update on F9 finds nothing to change and
    // must be treated as an error, not as a save.
    sql(QStringLiteral("DELETE FROM PACJENT WHERE ID_PACJENT = %1").arg(id));

    QTest::keyClick(named<widgets::BoundLineEdit>(*okno, "E_nazwisko"), Qt::Key_F9);
    EXPECT_TRUE(okno->isVisible());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, QStringLiteral("BŁĄD"));
    EXPECT_TRUE(bytesOf(QStringLiteral("error.txt")).contains("[p_pacjent] "));
    EXPECT_EQ(count(QStringLiteral("1 = 1")), 0) << "a removed patient is not written back";

    // A new patient whose key is taken meanwhile fails; the typed values stay and the next try draws
    // a key of its own.
    boxes.shown.clear();
    auto nowy = otworz<TF_pacjent>(0);
    fillNewPatient(*nowy, QStringLiteral("02270803624"));
    // GEN_ID with a step of 0 reads the generator without moving it, so one more is the key the
    // next draw will give. This works because the dialog draws its key on saving, not on opening.
    const int next = scalar(QStringLiteral("SELECT GEN_ID(GEN_PACJENT, 0) FROM RDB$DATABASE")).toInt() + 1;
    sql(QStringLiteral("INSERT INTO PACJENT (ID_PACJENT, NAZWISKO, IMIE, UPRAWNIENIA_ID, KASA_CHORYCH) "
                       "VALUES (%1, 'ZAJETY', 'KLUCZ', 1, 1)")
            .arg(next));
    QTest::keyClick(named<widgets::BoundLineEdit>(*nowy, "E_nazwisko"), Qt::Key_F9);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, QStringLiteral("BŁĄD"));
    EXPECT_TRUE(nowy->isVisible());
    EXPECT_EQ(named<widgets::BoundLineEdit>(*nowy, "E_nazwisko")->text(), QStringLiteral("NOWAK"));
    EXPECT_EQ(named<widgets::BoundLineEdit>(*nowy, "E_pesel")->text(), QStringLiteral("02270803624"));
    QTest::keyClick(named<widgets::BoundLineEdit>(*nowy, "E_nazwisko"), Qt::Key_F9);
    EXPECT_EQ(nowy->result(), QDialog::Accepted);
    EXPECT_EQ(
        count(QStringLiteral("NAZWISKO = 'NOWAK' AND PESEL = '02270803624' AND ID_PACJENT <> %1").arg(next)),
        1);
    // Generators are not rolled back in Firebird, so the failed try has used up its key. If the
    // generator stood at 5, `next` is 6 and is taken by ZAJETY; the first F9 draws 6 and fails,
    // the second draws 7 and is saved.
    EXPECT_EQ(nowy->nowy_id(), next + 1);
}

TEST_F(PacjentTest, EscapeOrTheCloseBoxNeverDropsAChangedRecordWithoutAsking)
{
    const int id = addPatient(QStringLiteral("KOWALSKI"), QStringLiteral("JAN"),
                              QStringLiteral("85031512344"), QDate(1985, 3, 15));
    struct Case {
        const char *name;
        int patient;
        std::function<void(TF_pacjent &)> change; // empty: nothing typed
        bool closeBox;
        // NoButton means that no question is expected, and no answer is queued for one.
        QMessageBox::StandardButton answer;
        // `asked` says whether the question must appear, `open` whether the window must still be
        // there after the answer.
        bool asked, open;
        const char *shown;  // the surname the open window shows
        const char *stored; // the surname stored afterwards
    };
    const auto surname = [](TF_pacjent &o) {
        named<widgets::BoundLineEdit>(o, "E_nazwisko")->selectAll();
        type(named<widgets::BoundLineEdit>(o, "E_nazwisko"), QStringLiteral("nowak"));
    };
    // Flips between index 0 and 1, so the value really changes whichever sex is stored.
    const auto sex = [](TF_pacjent &o) {
        auto *plec = named<QComboBox>(o, "CB_plec");
        plec->setCurrentIndex(1 - plec->currentIndex());
    };
    // The saving case must remain last: the database is not reset between cases, and the others
    // expect KOWALSKI to be stored. The second case also shows that the defaults filled into a new
    // record do not count as a change.
    const Case cases[] = {
        {"untouched record, Escape", id, {}, false, QMessageBox::NoButton, false, false, "", "KOWALSKI"},
        {"untouched new record, close box", 0, {}, true, QMessageBox::NoButton, false, false, "", "KOWALSKI"},
        {"changed surname, back", id, surname, false, QMessageBox::Cancel, true, true, "NOWAK", "KOWALSKI"},
        {"changed sex, back", id, sex, true, QMessageBox::Cancel, true, true, "KOWALSKI", "KOWALSKI"},
        {"changed surname, discard", id, surname, true, QMessageBox::Discard, true, false, "", "KOWALSKI"},
        {"changed surname, save", id, surname, false, QMessageBox::Save, true, false, "", "NOWAK"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        boxes.shown.clear();
        // An answer left unused by a failed case must not be given to a question in the next one.
        boxes.answers.clear();
        auto okno = otworz<TF_pacjent>(c.patient);
        if (c.change)
            c.change(*okno);
        // Queued before the window is closed, because the question comes up while the close is
        // still being handled.
        if (c.answer != QMessageBox::NoButton)
            boxes.answer(c.answer);
        if (c.closeBox)
            okno->close();
        else
            QTest::keyClick(named(*okno, "E_nazwisko"), Qt::Key_Escape);
        EXPECT_EQ(boxes.shown.size(), c.asked ? 1u : 0u);
        // The size check above does not stop the test, so element 0 is read only if a box exists.
        if (c.asked && !boxes.shown.empty()) {
            EXPECT_EQ(boxes.shown[0].caption, QStringLiteral("Pytanie..."));
        }
        EXPECT_EQ(okno->isVisible(), c.open);
        if (c.open) {
            EXPECT_EQ(named<widgets::BoundLineEdit>(*okno, "E_nazwisko")->text(), QLatin1String(c.shown))
                << "what was typed stays";
        }
        // This looks at the stored patient in every case, including the one that opened a new
        // record.
        EXPECT_EQ(
            count(QStringLiteral("ID_PACJENT = %1 AND NAZWISKO = '%2'").arg(id).arg(QLatin1String(c.stored))),
            1);
        EXPECT_EQ(count(QStringLiteral("1 = 1")), 1) << "an untouched new record is not saved";
    }
}

} // namespace
} // namespace kalvora::test
