// The description window and the template editor on a real database: templates inserted at the caret
// or over the selection, saving as RTF (nothing stored for an empty editor), the close box, a save that
// fails and is made again, and templates saved in the editor offered at once.
#include "visits_fixture.h"

#include "platform/richtext/richtextedit.h"
#include "platform/widgets/bound_edits.h"
#include "platform/widgets/data_grid.h"
#include "platform/widgets/dataset_navigator.h"
#include "support/gui.h"
#include "visits/opis.h"
#include "visits/opis_szablon.h"
#include "visits/ramka_opis.h"

#include <QMenu>
#include <QTest>
#include <QTextCursor>
#include <QToolButton>

namespace kalvora::test
{
namespace
{

using visits::TF_opis;
using visits::TF_opis_szablon;
using N = widgets::DataSetNavigator;

// Tests work in the order seen throughout this fixture: put rows in the database, open the window
// on a visit, act through keys or menu actions, then compare two things separately. The helpers
// below read the screen, while storedDescription and scalar read the table, so a test can tell a
// change that stayed in the editor from one that was written.
class OpisTest : public VisitWindowTest
{
protected:
    // The visit is loaded before the window is shown, so a description or template that should be
    // there on opening must be inserted before this call. The caller owns the window, which is
    // destroyed when the returned pointer goes out of scope.
    std::unique_ptr<TF_opis> openDescription(int wizyta)
    {
        auto okno = std::make_unique<TF_opis>();
        okno->zaladuj_dane(wizyta);
        okno->show();
        // Key presses and focus checks depend on an active window. The wait is an EXPECT, so a
        // window that does not become active is reported, yet it is still returned and the test
        // goes on.
        QApplication::setActiveWindow(okno.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(okno.get()));
        return okno;
    }

    static QStringList menuEntries(const TF_opis &okno)
    {
        QStringList names;
        // Template entries are told apart from the fixed commands of the same menu by the data
        // attached to their action. M_zapisz_jako_szablon carries none, which is why this list can
        // be empty while the menu is not.
        for (QAction *a : okno.M_definicje->actions())
            if (a->data().isValid())
                names << a->text();
        return names;
    }

    // Triggers the entry's action directly, without opening the menu on screen. The first action
    // whose text equals the name is taken.
    static void chooseTemplate(TF_opis &okno, const QString &name)
    {
        for (QAction *a : okno.M_definicje->actions()) {
            if (a->text() == name) {
                a->trigger();
                return;
            }
        }
        // Reached when no action matched, because a match returns from inside the loop. The
        // failure is not fatal, so the test's later text comparison fails as well.
        ADD_FAILURE() << "no template " << name.toStdString() << " in Definicje";
    }

    static QString editorText(const TF_opis &okno) { return okno.ramka_opis->RE_opis->toPlainText(); }

    // Positions count characters from 0 over the whole document, with each paragraph break
    // counting as one. With selected left at 0 the result is a plain caret.
    static void putCaret(TF_opis &okno, int position, int selected = 0)
    {
        QTextCursor cursor(okno.ramka_opis->RE_opis->document());
        // This call moves both ends of the cursor. The second call, with KeepAnchor, moves one end
        // and leaves the other, so position 11 with 3 selected covers characters 11, 12 and 13.
        cursor.setPosition(position);
        if (selected)
            cursor.setPosition(position + selected, QTextCursor::KeepAnchor);
        // The cursor built above is a separate object on the same document, so the visible caret
        // does not move until it is handed back to the editor here.
        okno.ramka_opis->RE_opis->setTextCursor(cursor);
    }

    // Pads the number to three digits: numbered("Opis", 400) runs from "Opis 001" to "Opis 400".
    // No two lines are equal, so a line lost, doubled or out of place shows up in a comparison.
    static QStringList numbered(const QString &prefix, int count)
    {
        QStringList lines;
        for (int i = 1; i <= count; ++i)
            lines << QStringLiteral("%1 %2").arg(prefix).arg(i, 3, 10, QLatin1Char('0'));
        return lines;
    }
};

TEST_F(OpisTest, TemplateInsertedAtTheCaretKeepsTheTextAroundItInOneUndoStep)
{
    const int wizyta = addVisit(kowalski, QStringLiteral("NOWY"), now());
    // Kept in its own variable because its length is also the caret position: 16 characters, which
    // puts the caret just before "ból".
    const QString poczatek = QStringLiteral("Pacjent zgłasza ");
    setDescription(
        wizyta, rtfOf({poczatek + QStringLiteral("ból głowy."), QStringLiteral("Zalecenia: odpoczynek.")}));
    addTemplate(QStringLiteral("Ciśnienie"), rtfOf({QStringLiteral("RR 120/80 mmHg, ")}));
    auto okno = openDescription(wizyta);
    EXPECT_EQ(okno->windowTitle(), QString::number(wizyta));
    // Read from the editor after loading, so that the undo below is compared with what the window
    // really showed.
    const QString original = editorText(*okno);

    putCaret(*okno, int(poczatek.size()));
    chooseTemplate(*okno, QStringLiteral("Ciśnienie"));
    const QString expected =
        QStringLiteral("Pacjent zgłasza RR 120/80 mmHg, ból głowy.\nZalecenia: odpoczynek.");
    EXPECT_EQ(editorText(*okno), expected);
    // One undo has to bring back the whole loaded text. An insertion recorded as several edits
    // would stop at a half-way state here.
    okno->ramka_opis->RE_opis->undo();
    EXPECT_EQ(editorText(*okno), original);
    // The template has to be back in the text before F9, otherwise the save would write the
    // original description and the last check would fail.
    okno->ramka_opis->RE_opis->redo();

    QTest::keyClick(okno->ramka_opis->RE_opis, Qt::Key_F9);
    EXPECT_EQ(okno->result(), QDialog::Accepted);
    // The comparison is on plain text, since the RTF the editor writes need not match, byte for
    // byte, the RTF that rtfOf builds.
    EXPECT_EQ(plainTextOf(storedDescription(wizyta)), expected);
}

TEST_F(OpisTest, TemplateReplacesTheSelection)
{
    const int wizyta = addVisit(kowalski, QStringLiteral("NOWY"), now());
    setDescription(wizyta, rtfOf({QStringLiteral("Osłuchowo: XXX, bez duszności.")}));
    addTemplate(QStringLiteral("Płuca"), rtfOf({QStringLiteral("szmer pęcherzykowy prawidłowy")}));
    auto okno = openDescription(wizyta);
    // "Osłuchowo: " is 11 characters long, so the selection starts at the first X and its 3
    // characters cover "XXX" exactly. The comma after it has to survive the replacement.
    putCaret(*okno, 11, 3);
    chooseTemplate(*okno, QStringLiteral("Płuca"));
    EXPECT_EQ(editorText(*okno), QStringLiteral("Osłuchowo: szmer pęcherzykowy prawidłowy, bez duszności."));
}

TEST_F(OpisTest, LongTemplateGoesWholeIntoALongDescription)
{
    const int wizyta = addVisit(kowalski, QStringLiteral("NOWY"), now());
    const QStringList opis = numbered(QStringLiteral("Opis"), 400);
    const QStringList szablon = numbered(QStringLiteral("Szablon"), 300);
    setDescription(wizyta, rtfOf(opis));
    addTemplate(QStringLiteral("Długi"), rtfOf(szablon));
    auto okno = openDescription(wizyta);
    const int middle = int(opis.mid(0, 200).join(QLatin1Char('\n')).size()) + 1;
    putCaret(*okno, middle);
    chooseTemplate(*okno, QStringLiteral("Długi"));
    QTest::keyClick(okno->ramka_opis->RE_opis, Qt::Key_F9);

    const QStringList stored = plainTextOf(storedDescription(wizyta)).split(QLatin1Char('\n'));
    QStringList expected = opis.mid(0, 200) + szablon;
    // No paragraph break follows inserted text, so the last template line and the line at the
    // caret become one: "Szablon 300Opis 201".
    expected.last() += opis.at(200);
    // The list now has 200 + 300 + 199 = 699 lines, one less than 400 + 300 because of the joined
    // line.
    expected += opis.mid(201);
    // Checked before the contents, so that a cut-off text is reported as a plain difference in the
    // number of lines.
    EXPECT_EQ(stored.size(), expected.size());
    EXPECT_EQ(stored, expected);
}

TEST_F(OpisTest, F9OnAnUntouchedEmptyVisitStoresNoDocument)
{
    const int wizyta = addVisit(kowalski, QStringLiteral("NOWY"), now());
    auto okno = openDescription(wizyta);
    EXPECT_TRUE(editorText(*okno).isEmpty());
    QTest::keyClick(okno->ramka_opis->RE_opis, Qt::Key_F9);
    EXPECT_EQ(okno->result(), QDialog::Accepted);
    // Counting the row by its key and the NULL together proves two things: the visit still exists,
    // and its column holds no value at all, as opposed to an RTF document without text.
    EXPECT_EQ(
        scalar(
            QStringLiteral("SELECT COUNT(*) FROM WIZYTA WHERE ID_WIZYTA = %1 AND OPIS IS NULL").arg(wizyta))
            .toInt(),
        1);
}

TEST_F(OpisTest, EscapeOrTheCloseBoxNeverDropsAChangedDescriptionWithoutAsking)
{
    // One way of leaving the window with changed text, the answer given to the question, and what
    // must be true afterwards of the window and of the table.
    struct Case {
        const char *name;
        bool closeBox;
        QMessageBox::StandardButton answer;
        bool open;       // the window stays, with the text
        bool savedTyped; // the typed text is stored
    };
    const Case cases[] = {
        {"Escape, back to the text", false, QMessageBox::Cancel, true, false},
        {"close box, back to the text", true, QMessageBox::Cancel, true, false},
        {"Escape, discard", false, QMessageBox::Discard, false, false},
        {"close box, save", true, QMessageBox::Save, false, true},
    };
    const QByteArray stored = rtfOf({QStringLiteral("Opis zapisany wcześniej.")});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int wizyta = addVisit(kowalski, QStringLiteral("NOWY"), now());
        setDescription(wizyta, stored);
        // The list of shown boxes grows through the whole test, so it is emptied for each case.
        // Without this the count of 1 below would hold for the first case and fail for the next.
        boxes.shown.clear();
        auto okno = openDescription(wizyta);
        // Typing goes in where the caret stands after loading, at the very start, hence "dopisane
        // " in front of the stored text in the expectations.
        typeText(okno->ramka_opis->RE_opis, QStringLiteral("dopisane "));
        // The answer must be set before the window is told to close, because the question is asked
        // while close() or the key press is still being handled.
        boxes.answer(c.answer);
        if (c.closeBox)
            okno->close();
        else
            QTest::keyClick(okno->ramka_opis->RE_opis, Qt::Key_Escape);
        // This one is an ASSERT because the next lines read the first element, which would not
        // exist if no question had been asked.
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].caption, QStringLiteral("Pytanie..."));
        EXPECT_EQ(boxes.shown[0].buttons, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
        EXPECT_EQ(okno->isVisible(), c.open);
        if (c.open) {
            EXPECT_EQ(editorText(*okno), QStringLiteral("dopisane Opis zapisany wcześniej."));
        }
        if (c.savedTyped) {
            EXPECT_EQ(plainTextOf(storedDescription(wizyta)),
                      QStringLiteral("dopisane Opis zapisany wcześniej."));
        } else {
            // Covers both Cancel and Discard. Comparing bytes instead of plain text also catches a
            // description that was written again with the same words but different RTF.
            EXPECT_EQ(storedDescription(wizyta), stored);
        }
    }

    // A description left as it was closes without a question and stays byte for byte.
    const int wizyta = addVisit(kowalski, QStringLiteral("NOWY"), now());
    setDescription(wizyta, stored);
    boxes.shown.clear();
    auto okno = openDescription(wizyta);
    QTest::keyClick(okno->ramka_opis->RE_opis, Qt::Key_Escape);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_FALSE(okno->isVisible());
    // Rejected tells the caller that nothing was saved, in contrast to the Accepted that F9 gives.
    EXPECT_EQ(okno->result(), QDialog::Rejected);
    EXPECT_EQ(storedDescription(wizyta), stored);
}

TEST_F(OpisTest, ADescriptionSavedMeanwhileElsewhereIsShownBeforeItIsWrittenOver)
{
    const QByteArray stored = rtfOf({QStringLiteral("Pierwszy opis.")});
    const QByteArray elsewhere = rtfOf({QStringLiteral("Opis z drugiego gabinetu.")});

    // Text left alone: the other desk's description replaces it in the frame, and a save keeps it.
    {
        const int wizyta = addVisit(kowalski, QStringLiteral("NOWY"), now());
        setDescription(wizyta, stored);
        auto okno = openDescription(wizyta);
        // Changes the row underneath the open window, standing in for another desk. It has to come
        // after openDescription, or the window would simply load the newer text.
        setDescription(wizyta, elsewhere);
        boxes.shown.clear();
        QTest::keyClick(okno->ramka_opis->RE_opis, Qt::Key_F9);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_TRUE(boxes.shown[0].text.contains(QStringLiteral("Opis z drugiego gabinetu.")))
            << boxes.shown[0].text.toStdString();
        // The first F9 ends in a notice and not in a save: the window stays, and the user can look
        // at the other text before deciding.
        EXPECT_TRUE(okno->isVisible());
        EXPECT_EQ(editorText(*okno), QStringLiteral("Opis z drugiego gabinetu."));
        QTest::keyClick(okno->ramka_opis->RE_opis, Qt::Key_F9);
        EXPECT_EQ(okno->result(), QDialog::Accepted);
        // Equal bytes show that the text put into the frame after the notice was not treated as
        // something typed here and rewritten by the second save.
        EXPECT_EQ(storedDescription(wizyta), elsewhere);
    }
    // Text changed here: it stays on top, the notice quotes the other desk's text, the next save writes.
    {
        const int wizyta = addVisit(kowalski, QStringLiteral("NOWY"), now());
        setDescription(wizyta, stored);
        auto okno = openDescription(wizyta);
        // This makes the text in the window differ from what was loaded, which is what separates
        // this case from the one above.
        typeText(okno->ramka_opis->RE_opis, QStringLiteral("Mój "));
        setDescription(wizyta, elsewhere);
        boxes.shown.clear();
        QTest::keyClick(okno->ramka_opis->RE_opis, Qt::Key_F9);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_TRUE(boxes.shown[0].text.contains(QStringLiteral("Opis wizyty:")));
        EXPECT_TRUE(boxes.shown[0].text.contains(QStringLiteral("Opis z drugiego gabinetu.")));
        EXPECT_EQ(storedDescription(wizyta), elsewhere) << "nothing is written before the user has seen it";
        // The other desk's text appears in the notice alone. Putting it into the frame here would
        // destroy what the user has typed.
        EXPECT_EQ(editorText(*okno), QStringLiteral("Mój Pierwszy opis."));
        QTest::keyClick(okno->ramka_opis->RE_opis, Qt::Key_F9);
        EXPECT_EQ(okno->result(), QDialog::Accepted);
        // With the notice seen, the second F9 writes the local text over the other desk's
        // description.
        EXPECT_EQ(plainTextOf(storedDescription(wizyta)), QStringLiteral("Mój Pierwszy opis."));
    }
}

TEST_F(OpisTest, DefinicjeOpensWithoutTemplatesAndSavesTheDescriptionAsANewTemplate)
{
    const int wizyta = addVisit(kowalski, QStringLiteral("NOWY"), now());
    setDescription(wizyta, rtfOf({QStringLiteral("Osłuchowo bez zmian.")}));
    auto okno = openDescription(wizyta);
    EXPECT_TRUE(menuEntries(*okno).isEmpty());
    EXPECT_FALSE(okno->M_definicje->isEmpty()) << "an empty submenu never opens";
    EXPECT_TRUE(okno->M_definicje->actions().contains(okno->M_zapisz_jako_szablon));
    EXPECT_TRUE(okno->M_zapisz_jako_szablon->isEnabled());

    // The action opens the editor modally, so trigger() does not return until it is closed. What
    // happens inside the editor must therefore be prepared beforehand, as a callback that runs
    // while the dialog is open.
    auto ran = whenModal<TF_opis_szablon>([](TF_opis_szablon &edytor) {
        // The editor opens with a new template that already holds the description's text, so the
        // name is all that has to be typed.
        EXPECT_EQ(edytor.ramka_opis->RE_opis->toPlainText(), QStringLiteral("Osłuchowo bez zmian."));
        typeText(edytor.E_nazwa, QStringLiteral("Płuca"));
        // "Zamknij" with the new template unsaved asks; Save keeps it.
        QTest::keyClick(edytor.E_nazwa, Qt::Key_F9);
    });
    // Meant for the question the editor asks on F9, which comes up inside the trigger() call on
    // the next line.
    boxes.answer(QMessageBox::Save);
    okno->M_zapisz_jako_szablon->trigger();
    // Proves that the callback ran. If the editor had not opened, the checks inside the callback
    // would have been skipped without a failure.
    EXPECT_TRUE(*ran);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, QStringLiteral("Pytanie..."));
    EXPECT_EQ(menuEntries(*okno), QStringList({QStringLiteral("Płuca")}));
    EXPECT_EQ(plainTextOf(scalar(QStringLiteral("SELECT OPIS FROM SZABLON_ROZPOZNANIE WHERE NAZWA = 'Płuca'"))
                              .toByteArray()),
              QStringLiteral("Osłuchowo bez zmian."));
}

TEST_F(OpisTest, AFailedSaveKeepsTheWindowAndTheTextForASecondTry)
{
    const int wizyta = addVisit(kowalski, QStringLiteral("NOWY"), now());
    // The table and the exception go in a batch of their own because the body of the trigger names
    // both, so they must exist before it is created.
    sql({QStringLiteral("CREATE TABLE TEST_BLOKADA (X INTEGER)"),
         QStringLiteral("CREATE EXCEPTION E_TEST_ZAPIS "
                        "'zapis zablokowany'")});
    // The trigger refuses an update of WIZYTA while TEST_BLOKADA holds a row. Deleting that row
    // later lets saves through again, with no need to drop the trigger while the window is open.
    sql({QStringLiteral(
             "CREATE TRIGGER T_TEST_ZAPIS FOR WIZYTA BEFORE UPDATE AS BEGIN IF (EXISTS (SELECT 1 FROM "
             "TEST_BLOKADA)) THEN EXCEPTION E_TEST_ZAPIS; END"),
         QStringLiteral("INSERT INTO TEST_BLOKADA VALUES (1)")});
    auto okno = openDescription(wizyta);
    typeText(okno->ramka_opis->RE_opis, QStringLiteral("Nowy opis"));
    QTest::keyClick(okno->ramka_opis->RE_opis, Qt::Key_F9);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown.front().caption, QStringLiteral("BŁĄD"));
    // The database's own exception text has to reach the user, so the message says why the save
    // failed.
    EXPECT_TRUE(boxes.shown.front().text.contains(QStringLiteral("zapis zablokowany")));
    EXPECT_TRUE(okno->isVisible()) << "the text is not lost";
    EXPECT_EQ(editorText(*okno), QStringLiteral("Nowy opis"));

    sql(QStringLiteral("DELETE FROM TEST_BLOKADA"));
    // The same window and the same text are used for the second try. A failed save must therefore
    // leave nothing behind that blocks or falsely completes the next one.
    QTest::keyClick(okno->ramka_opis->RE_opis, Qt::Key_F9);
    EXPECT_EQ(okno->result(), QDialog::Accepted);
    EXPECT_EQ(plainTextOf(storedDescription(wizyta)), QStringLiteral("Nowy opis"));
}

TEST_F(OpisTest, TemplateSavedInTheEditorIsOfferedAtOnceInNameOrder)
{
    const int wizyta = addVisit(kowalski, QStringLiteral("NOWY"), now());
    addTemplate(QStringLiteral("Badanie ogólne"), rtfOf({QStringLiteral("ogólne")}));
    addTemplate(QStringLiteral("Dermatologia"), rtfOf({QStringLiteral("skóra")}));
    auto okno = openDescription(wizyta);
    EXPECT_EQ(menuEntries(*okno),
              QStringList({QStringLiteral("Badanie ogólne"), QStringLiteral("Dermatologia")}));

    auto ran = whenModal<TF_opis_szablon>([](TF_opis_szablon &edytor) {
        QTest::mouseClick(edytor.DBNavigator1->button(N::Add), Qt::LeftButton);
        typeText(edytor.E_nazwa, QStringLiteral("Ciśnienie"));
        typeText(edytor.ramka_opis->RE_opis, QStringLiteral("RR w normie"));
        // The template is posted before F9, so it is already in the table when the editor closes
        // and the description window reads its menu again.
        QTest::mouseClick(edytor.DBNavigator1->button(N::Save), Qt::LeftButton);
        QTest::keyClick(edytor.E_nazwa, Qt::Key_F9);
    });
    okno->M_szablon->trigger();
    EXPECT_TRUE(*ran);
    // "Ciśnienie" was added last but must stand between the other two. Appending it to the old
    // menu would leave it at the end.
    EXPECT_EQ(menuEntries(*okno), QStringList({QStringLiteral("Badanie ogólne"), QStringLiteral("Ciśnienie"),
                                               QStringLiteral("Dermatologia")}));
    // The test typed neither of these columns, so their values show that a template saved through
    // the editor gets its owner and state filled in.
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT PERSONEL_ID || '/' || STAN FROM SZABLON_ROZPOZNANIE WHERE NAZWA = "
                              "'Ciśnienie'"))
            .toString(),
        QStringLiteral("1/OK"));
    // Picking the new entry shows that it brings its text along, and not just its name. The visit
    // had no description, so the editor ends up with the template alone.
    chooseTemplate(*okno, QStringLiteral("Ciśnienie"));
    EXPECT_EQ(editorText(*okno), QStringLiteral("RR w normie"));
}

// Opens the template editor by itself, without a description window behind it, and checks how its
// grid, name field, text frame and navigator share the one dataset p_szablon: moving in the grid
// changes the frame, and typing in the frame changes the dataset's state.
class OpisSzablonTest : public VisitWindowTest
{
protected:
    std::unique_ptr<TF_opis_szablon> openEditor()
    {
        auto okno = std::make_unique<TF_opis_szablon>();
        okno->show();
        QApplication::setActiveWindow(okno.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(okno.get()));
        return okno;
    }

    QString storedTemplate(const QString &nazwa)
    {
        return plainTextOf(
            scalar(QStringLiteral("SELECT OPIS FROM SZABLON_ROZPOZNANIE WHERE NAZWA = '%1'").arg(nazwa))
                .toByteArray());
    }
};

TEST_F(OpisSzablonTest, TypingInTheFrameEditsTheTemplateSoTheSavedTextIsKept)
{
    addTemplate(QStringLiteral("Alergia"), rtfOf({QStringLiteral("Bez alergii.")}));
    addTemplate(QStringLiteral("Zalecenia"), rtfOf({QStringLiteral("Odpoczynek.")}));
    auto okno = openEditor();
    EXPECT_EQ(okno->windowTitle(), QStringLiteral("Definicja szablonów"));
    EXPECT_TRUE(okno->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(okno->ramka_opis->RE_opis->toPlainText(), QStringLiteral("Bez alergii."))
        << "the first template";
    // Filling the frame with the first template must not count as typing. If it did, the dataset
    // would be in Edit as soon as the window opened.
    EXPECT_EQ(okno->p_szablon.state(), db::DataSet::State::Browse);

    QTest::keyClick(okno->S_szablony, Qt::Key_Down);
    EXPECT_EQ(okno->ramka_opis->RE_opis->toPlainText(), QStringLiteral("Odpoczynek."));
    okno->ramka_opis->RE_opis->moveCursor(QTextCursor::End);
    typeText(okno->ramka_opis->RE_opis, QStringLiteral(" Dużo płynów."));
    // Typing in the frame has to move the dataset from Browse to Edit by itself, so that the Save
    // button below has a change to post.
    EXPECT_EQ(okno->p_szablon.state(), db::DataSet::State::Edit);
    QTest::mouseClick(okno->DBNavigator1->button(N::Save), Qt::LeftButton);
    EXPECT_EQ(okno->p_szablon.state(), db::DataSet::State::Browse);
    // Saving may reload the list, and the current row must not fall back to "Alergia", the first
    // one by name.
    EXPECT_EQ(okno->p_szablon.field(QStringLiteral("NAZWA")).toString(), QStringLiteral("Zalecenia"))
        << "back on the saved template";
    EXPECT_EQ(storedTemplate(QStringLiteral("Zalecenia")), QStringLiteral("Odpoczynek. Dużo płynów."));
    // The neighbouring template is read too, to show that the text typed after moving down was not
    // written to the row shown earlier.
    EXPECT_EQ(storedTemplate(QStringLiteral("Alergia")), QStringLiteral("Bez alergii."));
}

TEST_F(OpisSzablonTest, ATemplateWithoutANameIsNotPostedAndStaysInEditMode)
{
    auto okno = openEditor();
    QTest::mouseClick(okno->DBNavigator1->button(N::Add), Qt::LeftButton);
    typeText(okno->ramka_opis->RE_opis, QStringLiteral("Tekst bez nazwy"));
    QTest::mouseClick(okno->DBNavigator1->button(N::Save), Qt::LeftButton);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(boxes.shown.front().text.contains(QStringLiteral("NAZWA")));
    // The row is new, so the state to keep is Insert. Falling back to Browse would throw away the
    // text typed so far.
    EXPECT_EQ(okno->p_szablon.state(), db::DataSet::State::Insert);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM SZABLON_ROZPOZNANIE")).toInt(), 0);

    // Completes the same pending row. The text typed before the refusal is not typed again, and
    // the last check finds it stored under this name.
    typeText(okno->E_nazwa, QStringLiteral("Nazwany"));
    QTest::mouseClick(okno->DBNavigator1->button(N::Save), Qt::LeftButton);
    EXPECT_EQ(storedTemplate(QStringLiteral("Nazwany")), QStringLiteral("Tekst bez nazwy"));
}

TEST_F(OpisSzablonTest, ADeletedTemplateGoesWhenTheEditorCloses)
{
    addTemplate(QStringLiteral("Do usunięcia"), rtfOf({QStringLiteral("stary")}));
    {
        auto okno = openEditor();
        // Deleting asks first, so the answer is set before the click.
        boxes.answer(QMessageBox::Yes);
        QTest::mouseClick(okno->DBNavigator1->button(N::Delete), Qt::LeftButton);
        // The deleted template was the only one, so the frame has nothing to show and must not
        // keep the old text.
        EXPECT_TRUE(okno->ramka_opis->RE_opis->toPlainText().isEmpty());
        QTest::keyClick(okno->S_szablony, Qt::Key_F9);
        EXPECT_FALSE(okno->isVisible());
    }
    // Counted outside the block, when the editor has been closed and destroyed, so the result is
    // what remains for later windows.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM SZABLON_ROZPOZNANIE")).toInt(), 0);
}

} // namespace
} // namespace kalvora::test
