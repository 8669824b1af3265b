// The diagnoses window on a real database, driven by keys: the incremental search on either column,
// Enter adding the current entry at the database's position, moving diagnoses up and down, removing
// one from the visit or from the dictionary (the printed visit card then leaving it out), defining
// and editing entries through the dialog, the divider's limits and importing an edition from the window.
#include "visits/diagnoses_fixture.h"

#include "core/seams.h"
#include "platform/widgets/bound_edits.h"
#include "platform/widgets/data_grid.h"
#include "support/gui.h"
#include "support/pdf_reader.h"
#include "visit_card_fixture.h"
#include "visits/rozpoznanie_edycja.h"
#include "visits/rozpoznanie_wizyta.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QSplitter>
#include <QTest>

using kalvora::visits::TF_rozpoznanie_edycja;
using kalvora::visits::TF_rozpoznanie_wizyta;

namespace kalvora::test
{
namespace
{

// Gives every test the same small dictionary, an open visit from the base fixture and helpers that
// act on the window. Results are compared twice where it matters: visitList and dictionary read
// the window's datasets, visitCodes and scalar read the tables, so a list that was not refreshed
// and a change that was not stored fail in different places.
class RozpoznanieWizytaTest : public DiagnosesTest
{
protected:
    int j00 = 0, j02 = 0, j10 = 0, j11 = 0, i10 = 0, k30 = 0;

    void SetUp() override
    {
        DiagnosesTest::SetUp();
        // The entries go in out of code order, so a list that comes out sorted was sorted by the
        // window's query and not by the order of insertion.
        j02 = addEntry(QStringLiteral("J02.9"), QStringLiteral("Ostre zapalenie gardła, nieokreślone"));
        j10 =
            addEntry(QStringLiteral("J10"), QStringLiteral("Grypa wywołana zidentyfikowanym wirusem grypy"));
        j00 = addEntry(QStringLiteral("J00"), QStringLiteral("Ostre zapalenie nosogardła [przeziębienie]"));
        i10 = addEntry(QStringLiteral("I10"), QStringLiteral("Samoistne (pierwotne) nadciśnienie"));
        j11 = addEntry(QStringLiteral("J11"), QStringLiteral("GRYPA, wirus niezidentyfikowany"), 1);
        k30 = addEntry(QStringLiteral("K30"), QStringLiteral("Niestrawność"));
        // Marked USUN from the start and left without a variable: it must stay out of the window's
        // lists. That makes six live entries out of seven rows, the numbers the tests below count
        // on.
        addEntry(QStringLiteral("J01"), QStringLiteral("Ostre zapalenie zatok"), {}, QStringLiteral("USUN"));
    }

    static QStringList codes(db::DataSet &q)
    {
        QStringList list;
        // A dataset that is not open gives an empty list, the same result as one that is open
        // without rows.
        if (!q.isOpen())
            return list;
        // Remembered and restored at the end, because tests look at the current entry after
        // reading a list, and reading must not move it.
        const int current = q.currentRow();
        // rowCount covers the rows fetched so far, so the rest is brought in before the loop. A
        // long list would otherwise seem to end early.
        q.fetchAll();
        for (int row = 0; row < q.rowCount(); ++row)
            list << q.value(row, q.fieldIndex(QStringLiteral("KOD"))).toString();
        if (current >= 0)
            q.moveTo(current);
        return list;
    }
    static QStringList dictionary(TF_rozpoznanie_wizyta &okno) { return codes(okno.p_sl_rozpoznanie); }
    static QStringList visitList(TF_rozpoznanie_wizyta &okno) { return codes(okno.p_rozpoznanie); }
    static QString currentVisitCode(TF_rozpoznanie_wizyta &okno)
    {
        return okno.p_rozpoznanie.field(QStringLiteral("KOD")).toString();
    }

    static void press(TF_rozpoznanie_wizyta &okno, const char *button)
    {
        // Buttons are looked up by their object name. The ASSERT leaves this helper when the name
        // is wrong, but not the test that called it, so the test goes on and fails at its next
        // check too.
        auto *b = okno.findChild<QAbstractButton *>(QString::fromLatin1(button));
        ASSERT_NE(b, nullptr) << button;
        QTest::mouseClick(b, Qt::LeftButton);
    }

    // The visit's card printed and read back from its PDF, from the "Rozpoznanie" heading to the end
    // of the page (the visit has nothing listed after its diagnoses), on one line; empty when the card
    // prints no such heading.
    QString printedCard()
    {
        const QString path = file(QStringLiteral("karta.pdf"));
        EXPECT_TRUE(printVisitCard(pacjent, wizyta, path));
        PdfReader pdf(path);
        // The text is taken from page 0, so a card that ran over to a second page would be read in
        // part; this check reports that.
        EXPECT_EQ(pdf.pageCount(), 1);
        // Runs of spaces and line breaks become single spaces, so the comparison does not depend
        // on where the card wraps its lines.
        const QString text = pdf.text(0).simplified();
        const qsizetype heading = text.indexOf(QStringLiteral("Rozpoznanie"));
        return heading < 0 ? QString() : text.mid(heading);
    }

    // Rows count from 0. The click goes to the viewport, which is where a grid receives its mouse
    // events, and visualRect gives its position in the same coordinates.
    static void goToVisitRow(TF_rozpoznanie_wizyta &okno, int row)
    {
        okno.S_04->setFocus();
        QTest::mouseClick(okno.S_04->viewport(), Qt::LeftButton, {},
                          okno.S_04->visualRect(okno.S_04->model()->index(row, 0)).center());
    }
};

TEST_F(RozpoznanieWizytaTest, LoadingShowsTheLiveDictionaryByCodeAndTheVisitsDiagnoses)
{
    addDiagnosis(k30);
    auto okno = otworz<TF_rozpoznanie_wizyta>(wizyta);
    EXPECT_EQ(okno->windowTitle(), QStringLiteral("Rozpoznanie"));
    EXPECT_EQ(okno->sortowanie, QStringLiteral("KOD"));
    // Six codes in code order; "J01", marked USUN, is missing between J00 and J02.9.
    EXPECT_EQ(dictionary(*okno), QStringList({"I10", "J00", "J02.9", "J10", "J11", "K30"}));
    EXPECT_EQ(visitList(*okno), QStringList({"K30"}));
    ASSERT_EQ(okno->ComboBox1->count(), 2);
    EXPECT_EQ(okno->ComboBox1->itemText(0), QStringLiteral("KOD"));
    EXPECT_EQ(okno->ComboBox1->itemText(1), QStringLiteral("OPIS"));
    EXPECT_EQ(okno->ComboBox1->currentIndex(), 0);
    EXPECT_EQ(okno->tekst_szukania(), QString());
    // The focus starts in the dictionary grid, so the user can type a search without clicking
    // anywhere first.
    EXPECT_EQ(QApplication::focusWidget(), okno->S_05);
}

TEST_F(RozpoznanieWizytaTest, TypingSearchesTheChosenColumnInAnyCase)
{
    struct Case {
        const char *name;
        int column;
        QString typed;
        QStringList expected;
    };
    // "J0" finds J00 and J02.9 but not J10, so the text is matched from the start of the code.
    // "grypa" has to find both "Grypa" and "GRYPA", and a percent sign must match itself and not
    // everything.
    const Case cases[] = {
        {"J0 on the code", 0, QStringLiteral("J0"), {"J00", "J02.9"}},
        {"j0 on the code", 0, QStringLiteral("j0"), {"J00", "J02.9"}},
        {"grypa on the description", 1, QStringLiteral("grypa"), {"J10", "J11"}},
        {"Polish letters on the description", 1, QStringLiteral("niestrawNOŚĆ"), {"K30"}},
        {"wildcards and quotes are only text", 1, QStringLiteral("'%"), {}},
    };
    // The window is shared by all the cases, so each one has to end with an empty search or its
    // text would run into the next.
    auto okno = otworz<TF_rozpoznanie_wizyta>(wizyta);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        okno->ComboBox1->setCurrentIndex(c.column);
        typeText(okno->S_05, c.typed);
        EXPECT_EQ(okno->tekst_szukania(), c.typed);
        EXPECT_EQ(dictionary(*okno), c.expected);
        // A single Backspace clears the whole search, however many letters were typed, and the
        // full list of six comes back.
        QTest::keyClick(okno->S_05, Qt::Key_Backspace);
        EXPECT_EQ(okno->tekst_szukania(), QString());
        EXPECT_EQ(dictionary(*okno).size(), 6);
    }
}

TEST_F(RozpoznanieWizytaTest, EnterAddsTheCurrentEntryAtTheNextPositionAndClearsTheSearch)
{
    addDiagnosis(k30);
    auto okno = otworz<TF_rozpoznanie_wizyta>(wizyta);
    typeText(okno->S_05, QStringLiteral("i1"));
    // Enter adds whatever entry is current, so the search must first have narrowed the list to I10
    // alone.
    ASSERT_EQ(dictionary(*okno), QStringList({"I10"}));
    QTest::keyClick(okno->S_05, Qt::Key_Return);
    EXPECT_EQ(okno->tekst_szukania(), QString());
    EXPECT_EQ(dictionary(*okno).size(), 6);
    // I10 stands after K30 although its code sorts first, because the visit's list follows the
    // position and not the code.
    EXPECT_EQ(visitList(*okno), QStringList({"K30", "I10"}));
    EXPECT_EQ(currentVisitCode(*okno), QStringLiteral("I10"));
    // The database filled what the window did not write.
    EXPECT_EQ(scalar(QStringLiteral("SELECT OPIS || '|' || LP || '|' || STAN FROM WIZYTA_ROZPOZNANIE "
                                    "WHERE ROZPOZNANIE_ID = %1")
                         .arg(i10))
                  .toString(),
              QStringLiteral("Samoistne (pierwotne) nadciśnienie|2|OK"));

    // F5 adds the current entry too, and the same entry may come twice.
    QTest::keyClick(okno->S_05, Qt::Key_F5);
    QTest::keyClick(okno->S_05, Qt::Key_F5);
    // One I10 came from Enter and two from F5. Clearing the search has to leave I10 as the current
    // dictionary entry, or F5 would have added another one.
    EXPECT_EQ(visitCodes(), QStringList({"K30", "I10", "I10", "I10"}));

    // So does a double click on a dictionary row.
    const QRect second = okno->S_05->visualRect(okno->S_05->model()->index(1, 0));
    // Row 1 is the second one, J00 in code order. The plain click and the double click together
    // must add it once, as the single J00 below shows.
    QTest::mouseClick(okno->S_05->viewport(), Qt::LeftButton, {}, second.center());
    QTest::mouseDClick(okno->S_05->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(visitCodes(), QStringList({"K30", "I10", "I10", "I10", "J00"}));
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(RozpoznanieWizytaTest, MovingExchangesNeighboursAndStopsAtTheEnds)
{
    struct Case {
        const char *name;
        int row;
        const char *button;
        QStringList expected;
        const char *current;
    };
    // In the first case J11 on row 2 changes places with J10 above it, giving J00, J11, J10. At
    // the two ends there is no neighbour, so the order stays as it was and no error is expected.
    const Case cases[] = {
        {"up on the third", 2, "B_gora", {"J00", "J11", "J10"}, "J11"},
        {"down on the first", 0, "B_dol", {"J10", "J00", "J11"}, "J00"},
        {"up on the first", 0, "B_gora", {"J00", "J10", "J11"}, "J00"},
        {"down on the last", 2, "B_dol", {"J00", "J10", "J11"}, "J11"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Starts every case from the same three positions, since the case before may have left
        // them exchanged.
        sql(QStringLiteral("DELETE FROM WIZYTA_ROZPOZNANIE"));
        addDiagnosis(j00);
        addDiagnosis(j10);
        addDiagnosis(j11);
        auto okno = otworz<TF_rozpoznanie_wizyta>(wizyta);
        goToVisitRow(*okno, c.row);
        // Makes sure the click really selected the row. A move that starts from another row would
        // give a misleading failure below.
        ASSERT_EQ(okno->p_rozpoznanie.currentRow(), c.row);
        press(*okno, c.button);
        EXPECT_EQ(visitList(*okno), c.expected);
        // The same order is asked of the window and of the table, which catches both a move that
        // was only shown and one that was stored without refreshing the list.
        EXPECT_EQ(visitCodes(), c.expected);
        // The moved entry stays current, so pressing the button again carries the same entry
        // further.
        EXPECT_EQ(currentVisitCode(*okno), QString::fromLatin1(c.current));
    }
}

TEST_F(RozpoznanieWizytaTest, RemovingFromTheVisitAsksNothingAndMovingStillWorksAcrossTheGap)
{
    addDiagnosis(j00);
    addDiagnosis(j10);
    addDiagnosis(j11);
    auto okno = otworz<TF_rozpoznanie_wizyta>(wizyta);
    goToVisitRow(*okno, 1);
    QTest::keyClick(okno->S_04, Qt::Key_F6);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(visitCodes(), QStringList({"J00", "J11"}));
    // Removing a diagnosis from the visit must leave the dictionary alone, both on screen and in
    // the table.
    EXPECT_EQ(dictionary(*okno).size(), 6);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ROZPOZNANIE WHERE STAN = 'OK'")).toInt(), 6);

    // Positions 1 and 3 are left; the last one still goes above the first.
    goToVisitRow(*okno, 1);
    press(*okno, "B_gora");
    // J11 at position 3 exchanges with J00 at position 1. The neighbour is therefore found by
    // order in the list; looking for position 2 would find nothing to exchange with.
    EXPECT_EQ(visitCodes(), QStringList({"J11", "J00"}));
}

TEST_F(RozpoznanieWizytaTest, RemovingFromTheDictionaryAsksAndTheCardNoLongerPrintsIt)
{
    addDiagnosis(j10);
    addDiagnosis(k30);
    auto okno = otworz<TF_rozpoznanie_wizyta>(wizyta);
    EXPECT_EQ(printedCard(), QStringLiteral("Rozpoznanie J10 Grypa wywołana zidentyfikowanym wirusem grypy "
                                            "K30 Niestrawność"));
    typeText(okno->S_05, QStringLiteral("K3"));
    ASSERT_EQ(dictionary(*okno), QStringList({"K30"}));

    // The refusal comes first: after No the entry must still be listed, which lets the same entry
    // be used for the Yes below.
    boxes.answer(QMessageBox::No);
    press(*okno, "B_usun_z_bazy");
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("Czy na pewno usunąć ?"));
    EXPECT_EQ(dictionary(*okno), QStringList({"K30"}));

    boxes.answer(QMessageBox::Yes);
    // The key does the same as the button pressed above and asks the same way. The list of boxes
    // is not cleared in between, so the count goes on to 2.
    QTest::keyClick(okno->S_05, Qt::Key_F4);
    EXPECT_EQ(boxes.shown.size(), 2u);
    // The search still says "K3", and no live entry matches it any more.
    EXPECT_TRUE(dictionary(*okno).isEmpty());
    // The entry is not deleted but marked, so visits that refer to it keep a valid reference.
    // trimmed() makes the check independent of padding in the column.
    EXPECT_EQ(scalar(QStringLiteral("SELECT STAN FROM ROZPOZNANIE WHERE ID_ROZPOZNANIE = %1").arg(k30))
                  .toString()
                  .trimmed(),
              QStringLiteral("USUN"));
    // The visit keeps its row; the card printed again leaves the removed entry out.
    EXPECT_EQ(visitCodes(), QStringList({"J10", "K30"}));
    EXPECT_EQ(printedCard(), QStringLiteral("Rozpoznanie J10 Grypa wywołana zidentyfikowanym wirusem grypy"));

    // With the last entry of the visit removed too, the card has no list and so no heading.
    QTest::keyClick(okno->S_05, Qt::Key_Backspace);
    QTest::keyClick(okno->S_05, Qt::Key_Backspace);
    // The old search has to be gone before this is typed, otherwise the new letters would be added
    // to "K3" and find nothing.
    typeText(okno->S_05, QStringLiteral("J10"));
    ASSERT_EQ(dictionary(*okno), QStringList({"J10"}));
    boxes.answer(QMessageBox::Yes);
    QTest::keyClick(okno->S_05, Qt::Key_F4);
    EXPECT_EQ(boxes.shown.size(), 3u);
    EXPECT_EQ(printedCard(), QString());
}

TEST_F(RozpoznanieWizytaTest, DefiningJ069LeavesTheDictionaryShowingIt)
{
    auto okno = otworz<TF_rozpoznanie_wizyta>(wizyta);
    // The search is switched to the description first, so the return to KOD checked below must
    // come from the saved definition.
    okno->ComboBox1->setCurrentIndex(1);
    auto saved = whenModal<TF_rozpoznanie_edycja>([](TF_rozpoznanie_edycja &dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Dodanie rozpoznania"));
        typeText(dialog.E_kod, QStringLiteral("J06.9"));
        dialog.M_opis->setFocus();
        typeText(dialog.M_opis, QStringLiteral("Ostre zakażenie górnych dróg oddechowych"));
        QTest::keyClick(dialog.M_opis, Qt::Key_F9);
    });
    QTest::keyClick(okno->S_05, Qt::Key_F2);
    // The entry is looked up by its code next, which makes sense only if the dialog really opened
    // and its callback ran.
    ASSERT_TRUE(*saved);
    const int id =
        scalar(QStringLiteral("SELECT ID_ROZPOZNANIE FROM ROZPOZNANIE WHERE KOD = 'J06.9'")).toInt();
    // toInt gives 0 when the query finds no row, so a positive number means that the entry was
    // stored.
    ASSERT_GT(id, 0);
    EXPECT_EQ(okno->windowTitle(), QString::number(id));
    // After the save the window searches for the new code by itself, which narrows the list to
    // that entry and makes it current.
    EXPECT_EQ(okno->tekst_szukania(), QStringLiteral("J06.9"));
    EXPECT_EQ(okno->ComboBox1->currentText(), QStringLiteral("KOD"));
    EXPECT_EQ(dictionary(*okno), QStringList({"J06.9"}));
    EXPECT_EQ(okno->p_sl_rozpoznanie.field(QStringLiteral("ID_ROZPOZNANIE")).toInt(), id);
    EXPECT_EQ(okno->focusWidget(), okno->S_05);
    EXPECT_EQ(scalar(QStringLiteral("SELECT STAN FROM V_ROZPOZNANIE WHERE ID_ROZPOZNANIE = %1").arg(id))
                  .toString()
                  .trimmed(),
              QStringLiteral("OK"));
}

TEST_F(RozpoznanieWizytaTest, EditingAnEntryShowsItUnderItsNewCode)
{
    auto okno = otworz<TF_rozpoznanie_wizyta>(wizyta);
    typeText(okno->S_05, QStringLiteral("K30"));
    auto saved = whenModal<TF_rozpoznanie_edycja>([](TF_rozpoznanie_edycja &dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Edycja rozpoznania"));
        EXPECT_EQ(dialog.E_kod->text(), QStringLiteral("K30"));
        // Selects the old code so that typing replaces it. Otherwise the new text would be added
        // to "K30".
        dialog.E_kod->selectAll();
        typeText(dialog.E_kod, QStringLiteral("K30.0"));
        QTest::keyClick(dialog.E_kod, Qt::Key_F9);
    });
    QTest::keyClick(okno->S_05, Qt::Key_F3);
    ASSERT_TRUE(*saved);
    // The title shows the key the entry had from the start, so the edit changed the existing row
    // and did not create another.
    EXPECT_EQ(okno->windowTitle(), QString::number(k30));
    EXPECT_EQ(okno->tekst_szukania(), QStringLiteral("K30.0"));
    EXPECT_EQ(dictionary(*okno), QStringList({"K30.0"}));
}

TEST_F(RozpoznanieWizytaTest, F2OpensTheDialogOnAnEmptiedListAndF3DoesNothing)
{
    auto okno = otworz<TF_rozpoznanie_wizyta>(wizyta);
    typeText(okno->S_05, QStringLiteral("QQ"));
    ASSERT_TRUE(dictionary(*okno).isEmpty());

    // The callback is empty because it should not run; its flag is what the test looks at.
    auto edited = whenModal<TF_rozpoznanie_edycja>([](TF_rozpoznanie_edycja &) {});
    QTest::keyClick(okno->S_05, Qt::Key_F3);
    // Gives a dialog that opens with a delay the time to appear, so that the flag is not read too
    // early.
    QTest::qWait(100);
    EXPECT_FALSE(*edited);
    edited.reset(); // the watch ends here, or it would take the next dialog

    auto defined = whenModal<TF_rozpoznanie_edycja>([](TF_rozpoznanie_edycja &dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Dodanie rozpoznania"));
    });
    QTest::keyClick(okno->S_05, Qt::Key_F2);
    EXPECT_TRUE(*defined);
    // Seven rows are the six live entries and the one marked USUN, so opening the dialog without
    // saving has added nothing.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ROZPOZNANIE")).toInt(), 7);
}

TEST_F(RozpoznanieWizytaTest, HeaderClickSortsDescendingFirstAndNamesTheSortInTheTitle)
{
    auto okno = otworz<TF_rozpoznanie_wizyta>(wizyta);
    QHeaderView *header = okno->S_05->horizontalHeader();
    // Clicks 10 pixels inside the left edge of the column, because a press right on the border
    // between two columns would start a resize and not a sort.
    const auto click = [&](int column) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 10, header->height() / 2));
    };
    // The list is already sorted by code when the window opens, so the first click on that column
    // turns the order round.
    click(0);
    EXPECT_EQ(okno->windowTitle(), QStringLiteral("KOD desc"));
    EXPECT_EQ(dictionary(*okno), QStringList({"K30", "J11", "J10", "J02.9", "J00", "I10"}));
    // A click on a column that was not the sorted one starts ascending, and the title then has no
    // "desc".
    click(1);
    EXPECT_EQ(okno->windowTitle(), QStringLiteral("OPIS"));
    EXPECT_EQ(dictionary(*okno).first(), QStringLiteral("J11")); // "GRYPA..." before "Grypa..."
}

TEST_F(RozpoznanieWizytaTest, TheDividerKeepsBothHalvesAtTheirLeast)
{
    auto okno = otworz<TF_rozpoznanie_wizyta>(wizyta);
    // The window is made tall enough for both halves to have room above their minimum, and the
    // pending events are processed so that the divider has its final place before it is dragged.
    okno->resize(1000, 900);
    QApplication::processEvents();
    // Handle 1 is the one between the first and the second part; QSplitter keeps handle 0 hidden.
    QSplitterHandle *handle = okno->Splitter1->handle(1);
    const auto drag = [&](int dy) {
        const QPoint middle = handle->rect().center();
        QTest::mousePress(handle, Qt::LeftButton, {}, middle);
        // The move is built by hand so that the left button is reported as held, without which the
        // divider ignores it. The global position matters too, since the divider works out its new
        // place from it.
        QMouseEvent move(QEvent::MouseMove, QPointF(middle + QPoint(0, dy)),
                         handle->mapToGlobal(QPointF(middle + QPoint(0, dy))), Qt::LeftButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(handle, &move);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, middle + QPoint(0, dy));
    };
    // A negative distance drags upwards, here much further than the upper part can shrink, so it
    // has to stop at its least height.
    drag(-600);
    EXPECT_EQ(okno->GB_wizyta->height(), TF_rozpoznanie_wizyta::najmniejsza_gora);
    // As far as the window is tall, so the lower part reaches its limit wherever the first drag
    // left the divider.
    drag(900);
    EXPECT_EQ(okno->GB_baza->height(), TF_rozpoznanie_wizyta::najmniejszy_slownik);
}

TEST_F(RozpoznanieWizytaTest, ImportFromTheWindowShowsASummaryAndTheNewEntries)
{
    auto okno = otworz<TF_rozpoznanie_wizyta>(wizyta);
    const QString path = icd10File(QStringLiteral("probka.claml.xml"));
    core::FileDialogRequest asked;
    // Takes the place of the system's file dialog: it keeps the request for the check below and
    // returns the path at once. The former handler is kept so that it can be put back.
    const auto previous = core::setFileDialogHandler([&](const core::FileDialogRequest &r) {
        asked = r;
        return path;
    });
    press(*okno, "B_import");
    // Put back straight after the import because the handler refers to local variables of this
    // test, which must not be used once the test is over.
    core::setFileDialogHandler(previous);
    EXPECT_EQ(asked.kind, core::FileDialogKind::Open);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, QStringLiteral("Komunikat"));
    // J10 is the practice's own entry already.
    EXPECT_TRUE(boxes.shown[0].text.contains(QStringLiteral("Dodane do słownika: 6")))
        << boxes.shown[0].text.toStdString();
    // This one is J10, which the fixture added and the import leaves as it is.
    EXPECT_TRUE(boxes.shown[0].text.contains(QStringLiteral("Pozostawione wpisy własne: 1")));
    EXPECT_TRUE(boxes.shown[0].text.contains(QStringLiteral("Skrócone opisy: 1")));
    // The six live entries and the six added ones.
    EXPECT_EQ(dictionary(*okno).size(), 12);
    EXPECT_EQ(okno->focusWidget(), okno->S_05);

    // A file that is not an edition is reported and changes nothing.
    core::setFileDialogHandler(
        [&](const core::FileDialogRequest &) { return icd10File(QStringLiteral("uciety.claml.xml")); });
    press(*okno, "B_import");
    core::setFileDialogHandler(previous);
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[1].caption, QStringLiteral("BŁĄD"));
    // Still 12, so the failed import left no part of its entries behind.
    EXPECT_EQ(dictionary(*okno).size(), 12);
}

TEST_F(RozpoznanieWizytaTest, EscapeTypedInTheDictionaryEndsTheWindowAndTheColumnWidthsAreKept)
{
    {
        auto okno = otworz<TF_rozpoznanie_wizyta>(wizyta);
        okno->S_05->setColumnWidth(1, 333);
        // Letters typed in this grid go to the search, so Escape needs checking here: it has to
        // close the window and not be taken as search input.
        QTest::keyClick(okno->S_05, Qt::Key_Escape);
        EXPECT_FALSE(okno->isVisible());
        EXPECT_EQ(okno->result(), QDialog::Rejected);
    }
    // Read after the block, when the first window is closed and destroyed, by which time the
    // widths must be in the file.
    const QByteArray siatka = bytesOf(QStringLiteral("siatka.ini"));
    EXPECT_TRUE(siatka.contains("[S_04]")) << siatka.constData();
    EXPECT_TRUE(siatka.contains("[S_05]"));
    auto again = otworz<TF_rozpoznanie_wizyta>(wizyta);
    // A new window object shows the width, so it was read back from what was kept and not left
    // over from the first one.
    EXPECT_EQ(again->S_05->columnWidth(1), 333);
}

} // namespace
} // namespace kalvora::test
