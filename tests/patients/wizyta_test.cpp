// The patient list on a real database, driven by keys and header clicks: the incremental search on
// each column, clearing it, the shared sort direction in the title, the column menu kept in
// siatka.ini, adding a patient through F2 and opening a visit with Enter.
#include "patients/pacjent.h"
#include "patients/wizyta.h"
#include "support/gui.h"
#include "support/schema_database.h"

#include "platform/text/ini.h"
#include "platform/widgets/bound_edits.h"
#include "platform/widgets/data_grid.h"
#include "support/windows.h"

#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QTimer>

using kalvora::patients::TF_pacjent;
using kalvora::patients::TF_wizyta;

namespace kalvora::test
{
namespace
{

// Drives the list window from outside and reads the outcome from its parts. Before each test the
// fixture stores seven patients, five of which the list shows. A test opens the window, sends keys
// to the grid S_01 or clicks to its header, and checks the rows of p_lista_pacjentow, the search
// text in Label1, the title or the stored ini values. The helpers find these parts by object name;
// surnames() and currentId() read without moving the current row. The expected lists follow from
// the stored names, birth dates and PESEL numbers, so changing one patient here touches several
// tests.
class WizytaTest : public SchemaDatabaseTest
{
protected:
    // Id of the patient made by addKowalski(), set again before each test. Tests compare it to see
    // that the window stayed on, or opened, the right person.
    int kowalski = 0;

    // The base SetUp() comes first, as the patients go into the database it prepares. The two
    // KOWAL rows carry the states USUN and NOWY and must stay out of the list. They would match
    // the search "kow" and the birth date "1985-03", so a lost state condition shows up in several
    // expected lists.
    void SetUp() override
    {
        SchemaDatabaseTest::SetUp();
        kowalski = addKowalski();
        addPatient(QStringLiteral("NOWAK"), QStringLiteral("ANNA"), QStringLiteral("90010112345"),
                   QDate(1990, 1, 1));
        addPatient(QStringLiteral("KOWALCZYK"), QStringLiteral("ADAM"), QStringLiteral("85032011111"),
                   QDate(1985, 3, 20));
        addPatient(QStringLiteral("ZAKOWSKA"), QStringLiteral("EWA"), QStringLiteral("70101055500"),
                   QDate(1970, 10, 10));
        // The one surname here in mixed case: "kow" finds it only when the search ignores case in
        // the stored text too, not just in what was typed.
        addPatient(QStringLiteral("Mikowski"), QStringLiteral("Piotr"), QStringLiteral("77777777777"),
                   QDate(1977, 3, 1));
        addPatient(QStringLiteral("KOWAL"), QStringLiteral("USUNIETY"), QStringLiteral("1"),
                   QDate(1985, 3, 2), QStringLiteral("USUN"));
        addPatient(QStringLiteral("KOWAL"), QStringLiteral("OTWARTY"), QStringLiteral("2"), QDate(1985, 3, 3),
                   QStringLiteral("NOWY"));
    }

    // Surnames of the list's rows in their order.
    static QStringList surnames(TF_wizyta &okno)
    {
        db::DataSet &q = *named<db::DataSet>(okno, "p_lista_pacjentow");
        QStringList names;
        if (!q.isOpen())
            return names;
        // The data set reads rows as they are asked for, so rowCount() is the full count only
        // after this. The loop then reads by row number, which leaves the current row in place for
        // the checks that follow.
        q.fetchAll();
        const int column = q.fieldIndex(QStringLiteral("NAZWISKO"));
        for (int row = 0; row < q.rowCount(); ++row)
            names << q.value(row, column).toString();
        return names;
    }

    // Comparing this id and not a row number keeps a check valid when rows are added or the sort
    // changes.
    static int currentId(TF_wizyta &okno)
    {
        return named<db::DataSet>(okno, "p_lista_pacjentow")->field(QStringLiteral("ID_PACJENT")).toInt();
    }

    // Clicks the middle of the section, away from its edges, where a press would start resizing
    // the column. The position is in viewport coordinates, so the event goes to the header's
    // viewport and not to the header itself. A hidden column has a section of zero width, so the
    // column must be visible.
    static void clickHeader(TF_wizyta &okno, int column)
    {
        QHeaderView *header = named<widgets::DataGrid>(okno, "S_01")->horizontalHeader();
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }

    // Looks a column up by its database field, so the tests do not depend on the order of the
    // grid's columns. Returns -1 when no column shows the field.
    static int columnOf(TF_wizyta &okno, const QString &field)
    {
        for (int c = 0; c < named<widgets::DataGrid>(okno, "S_01")->columnCount(); ++c)
            if (named<widgets::DataGrid>(okno, "S_01")->columnField(c) == field)
                return c;
        return -1;
    }
};

TEST_F(WizytaTest, ListShowsLivePatientsSortedBySurnameAndFirstName)
{
    auto okno = otworz<TF_wizyta>(0);
    EXPECT_EQ(okno->windowTitle(), QStringLiteral("Lista pacjentów"));
    EXPECT_EQ(surnames(*okno), QStringList({"KOWALCZYK", "KOWALSKI", "Mikowski", "NOWAK", "ZAKOWSKA"}));
    EXPECT_EQ(okno->sortowanie_listy(), QStringLiteral("NAZWISKO, IMIE"));
    EXPECT_EQ(named<QComboBox>(*okno, "ComboBox1")->currentText(), QStringLiteral("NAZWISKO"));
    // The grid has the focus from the start, so a search can be typed at once.
    EXPECT_EQ(QApplication::focusWidget(), named<widgets::DataGrid>(*okno, "S_01"));
}

TEST_F(WizytaTest, TypingSearchesTheChosenColumnAnywhereInAnyCase)
{
    // column is the index in ComboBox1, which picks the searched column: 0 surname, 1 PESEL, 2
    // date of birth. expected holds the surnames in the opening sort order.
    struct Case {
        const char *name;
        int column;
        QString typed;
        QStringList expected;
    };
    // The text may stand anywhere in the value, so "kow" also matches Mikowski and ZAKOWSKA. In
    // "l%z_k" the % takes any run of characters and _ exactly one: KOWALCZYK fits because after
    // its L the % takes C, then comes Z, the _ takes Y, and K follows. KOWALSKI has no Z and drops
    // out.
    const Case cases[] = {
        {"surname, lower case", 0, QStringLiteral("kow"), {"KOWALCZYK", "KOWALSKI", "Mikowski", "ZAKOWSKA"}},
        {"surname, narrowed", 0, QStringLiteral("kowals"), {"KOWALSKI"}},
        {"typed % and _ are wildcards", 0, QStringLiteral("l%z_k"), {"KOWALCZYK"}},
        {"a quote is only a character", 0, QStringLiteral("o'k"), {}},
        {"PESEL", 1, QStringLiteral("8503"), {"KOWALCZYK", "KOWALSKI"}},
        {"date of birth as text", 2, QStringLiteral("1985-03"), {"KOWALCZYK", "KOWALSKI"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new window for every case starts with an empty search, so the typed texts do not add
        // up from one case to the next.
        auto okno = otworz<TF_wizyta>(0);
        named<QComboBox>(*okno, "ComboBox1")->setCurrentIndex(c.column);
        typeText(named<widgets::DataGrid>(*okno, "S_01"), c.typed);
        EXPECT_EQ(named<QLabel>(*okno, "Label1")->text(), c.typed);
        EXPECT_EQ(surnames(*okno), c.expected);
        // No typed character may end in a message box. The quote in "o'k" is the case to watch, as
        // it would close a string literal if it were pasted into the SQL text.
        EXPECT_TRUE(boxes.shown.empty());
        // An empty result has no row 0 to stand on, so the current row is checked only where
        // someone was found.
        if (!c.expected.isEmpty()) {
            EXPECT_EQ(named<db::DataSet>(*okno, "p_lista_pacjentow")->currentRow(), 0);
        }
    }
}

TEST_F(WizytaTest, BackspaceOrEscapeClearsTheWholeSearch)
{
    for (Qt::Key key : {Qt::Key_Backspace, Qt::Key_Escape}) {
        auto okno = otworz<TF_wizyta>(0);
        typeText(named<widgets::DataGrid>(*okno, "S_01"), QStringLiteral("kowa"));
        // "kowa" fits KOWALCZYK and KOWALSKI only; in Mikowski and ZAKOWSKA an S follows "kow".
        // Two rows prove that a search was active before the key is pressed.
        ASSERT_EQ(surnames(*okno).size(), 2);
        // One press drops all four letters, unlike Backspace in an edit field, which takes one.
        QTest::keyClick(named<widgets::DataGrid>(*okno, "S_01"), key);
        EXPECT_EQ(named<QLabel>(*okno, "Label1")->text(), QString());
        EXPECT_EQ(surnames(*okno).size(), 5);
        EXPECT_TRUE(okno->isVisible()) << "Escape in the grid clears the search, it does not close the list";
    }
}

TEST_F(WizytaTest, HeaderClicksFlipOneSharedDirectionAndShowTheSortInTheTitle)
{
    auto okno = otworz<TF_wizyta>(0);
    const int nazwisko = columnOf(*okno, QStringLiteral("NAZWISKO"));
    const int pesel = columnOf(*okno, QStringLiteral("PESEL"));
    typeText(named<widgets::DataGrid>(*okno, "S_01"), QStringLiteral("kow"));

    // The window opens sorted ascending, so the very first click on the surname already gives
    // descending. Only the ascending form adds IMIE as a second key, which is why the two titles
    // differ in more than the direction.
    clickHeader(*okno, nazwisko);
    EXPECT_EQ(okno->sortowanie_listy(), QStringLiteral("NAZWISKO desc"));
    EXPECT_EQ(okno->windowTitle(), QStringLiteral("NAZWISKO desc"));
    EXPECT_EQ(surnames(*okno), QStringList({"ZAKOWSKA", "Mikowski", "KOWALSKI", "KOWALCZYK"}))
        << "the search stays";

    clickHeader(*okno, nazwisko);
    EXPECT_EQ(okno->windowTitle(), QStringLiteral("NAZWISKO,IMIE"));
    EXPECT_EQ(surnames(*okno).first(), QStringLiteral("KOWALCZYK"));

    // The direction is shared: the next click on any column sorts descending. With the surname
    // column hidden its search no longer applies.
    named<widgets::DataGrid>(*okno, "S_01")->setColumnVisible(nazwisko, false);
    clickHeader(*okno, pesel);
    EXPECT_EQ(okno->windowTitle(), QStringLiteral("PESEL desc"));
    // Descending by PESEL: 9001 for NOWAK, the two numbers with 8503, then 7777 and 7010. NOWAK,
    // whose surname lacks "kow", is back among the five.
    EXPECT_EQ(surnames(*okno), QStringList({"NOWAK", "KOWALCZYK", "KOWALSKI", "Mikowski", "ZAKOWSKA"}));
    EXPECT_EQ(named<widgets::DataGrid>(*okno, "S_01")->horizontalHeader()->sortIndicatorSection(), pesel);
}

TEST_F(WizytaTest, F1ReopensWithTheSearchAndSortAndStaysOnThePatient)
{
    auto okno = otworz<TF_wizyta>(0);
    typeText(named<widgets::DataGrid>(*okno, "S_01"), QStringLiteral("kow"));
    clickHeader(*okno, columnOf(*okno, QStringLiteral("NAZWISKO")));
    // Puts the current row on KOWALSKI, the third of four, so a reopening that fell back to the
    // first row would fail the id check below.
    ASSERT_TRUE(
        named<db::DataSet>(*okno, "p_lista_pacjentow")->locate(QStringLiteral("ID_PACJENT"), kowalski));
    // Another desk adds a patient the search finds.
    addPatient(QStringLiteral("KOWALEWSKA"), QStringLiteral("ZOFIA"), QStringLiteral("4"), QDate(1950, 5, 5));
    QTest::keyClick(named<widgets::DataGrid>(*okno, "S_01"), Qt::Key_F1);
    // KOWALEWSKA lands between KOWALSKI and KOWALCZYK: after the common KOWAL the descending order
    // is S, E, C. Her presence shows that F1 ran the query again, and her place that the clicked
    // sort was kept.
    EXPECT_EQ(surnames(*okno), QStringList({"ZAKOWSKA", "Mikowski", "KOWALSKI", "KOWALEWSKA", "KOWALCZYK"}));
    EXPECT_EQ(currentId(*okno), kowalski);
    EXPECT_EQ(named<QLabel>(*okno, "Label1")->text(), QStringLiteral("kow"));
}

TEST_F(WizytaTest, HiddenColumnsAreStoredUnderTheGridAndRestored)
{
    // Each block below ends one window's life before the next window opens, so the settings can
    // pass between them only through this file.
    const QString siatka = home.filePath(QStringLiteral("siatka.ini"));
    {
        // The first resize creates the file; the column menu is filled from it.
        auto okno = otworz<TF_wizyta>(0);
        EXPECT_TRUE(named<QMenu>(*okno, "PopupMenu1")->actions().isEmpty());
        const int nazwisko = columnOf(*okno, QStringLiteral("NAZWISKO"));
        named<widgets::DataGrid>(*okno, "S_01")->horizontalHeader()->resizeSection(nazwisko, 150);
        // The signal is sent by hand with the width to store. The key in the ini is the column's
        // caption, Nazwisko, not the field name. As the read defaults to 0, the 150 can only come
        // from the file.
        emit named<widgets::DataGrid>(*okno, "S_01")->columnResized(nazwisko, 150);
        EXPECT_EQ(text::readIniInt(siatka, "S_01", "Nazwisko", 0), 150);
    }
    {
        auto okno = otworz<TF_wizyta>(0);
        const int pesel = columnOf(*okno, QStringLiteral("PESEL"));
        EXPECT_EQ(
            named<widgets::DataGrid>(*okno, "S_01")->columnWidth(columnOf(*okno, QStringLiteral("NAZWISKO"))),
            150);
        QAction *pozycja = nullptr;
        for (QAction *a : named<QMenu>(*okno, "PopupMenu1")->actions())
            if (a->text() == QStringLiteral("Pesel"))
                pozycja = a;
        ASSERT_NE(pozycja, nullptr);
        // One column of the grid has no entry in the menu, hence the - 1.
        EXPECT_EQ(named<QMenu>(*okno, "PopupMenu1")->actions().size(),
                  named<widgets::DataGrid>(*okno, "S_01")->columnCount() - 1);
        pozycja->trigger();
        EXPECT_FALSE(named<widgets::DataGrid>(*okno, "S_01")->isColumnVisible(pesel));
        // Visibility is kept beside the width, under the caption with _A added. The default here
        // is true, so false proves that the key was written.
        EXPECT_FALSE(text::readIniBool(siatka, "S_01", "Pesel_A", true));

        // A hidden column is not searched.
        named<QComboBox>(*okno, "ComboBox1")->setCurrentIndex(1);
        // With PESEL visible this text would leave KOWALCZYK and KOWALSKI; five rows mean that it
        // was not applied.
        typeText(named<widgets::DataGrid>(*okno, "S_01"), QStringLiteral("8503"));
        EXPECT_EQ(surnames(*okno).size(), 5);
    }
    auto okno = otworz<TF_wizyta>(0);
    EXPECT_FALSE(
        named<widgets::DataGrid>(*okno, "S_01")->isColumnVisible(columnOf(*okno, QStringLiteral("PESEL"))));
    EXPECT_TRUE(named<widgets::DataGrid>(*okno, "S_01")
                    ->isColumnVisible(columnOf(*okno, QStringLiteral("NAZWISKO"))));
    // A check mark means that the column is visible, so every entry but Pesel must be ticked.
    for (QAction *a : named<QMenu>(*okno, "PopupMenu1")->actions())
        EXPECT_EQ(a->isChecked(), a->text() != QStringLiteral("Pesel")) << a->text().toStdString();

    // With Pesel hidden, a column to its right keeps its own width key.
    const int urodzenie = columnOf(*okno, QStringLiteral("DATA_URODZENIA"));
    named<widgets::DataGrid>(*okno, "S_01")->horizontalHeader()->resizeSection(urodzenie, 133);
    emit named<widgets::DataGrid>(*okno, "S_01")->columnResized(urodzenie, 133);
    // If the key were worked out from visible columns only, a column to the right of the hidden
    // one could write under a neighbour's caption. That is why Ulica is read as well and must
    // still be without a width.
    EXPECT_EQ(text::readIniInt(siatka, "S_01", "Data urodzenia", 0), 133);
    EXPECT_EQ(text::readIniInt(siatka, "S_01", "Ulica", 0), 0);
}

TEST_F(WizytaTest, PatientAddedThroughF2IsCurrentAfterTheDialog)
{
    auto okno = otworz<TF_wizyta>(0);
    // Sets up a state in which the new patient could not be seen: "zak" does not match her
    // surname, and the sort is on PESEL. The checks after the dialog expect both to be reset.
    typeText(named<widgets::DataGrid>(*okno, "S_01"), QStringLiteral("zak"));
    clickHeader(*okno, columnOf(*okno, QStringLiteral("PESEL")));
    // Registered before F2 is sent, because the modal dialog runs inside that key click and the
    // lines after it wait until the dialog closes. The result points to a flag that tells whether
    // the dialog came up.
    auto typed = whenModal<TF_pacjent>([](TF_pacjent &karta) {
        named<widgets::BoundLineEdit>(karta, "E_nazwisko")->setFocus();
        typeText(named<widgets::BoundLineEdit>(karta, "E_nazwisko"), QStringLiteral("wiśniewska"));
        named<widgets::BoundLineEdit>(karta, "E_imie")->setFocus();
        typeText(named<widgets::BoundLineEdit>(karta, "E_imie"), QStringLiteral("ola"));
        QTest::keyClick(named<widgets::BoundLineEdit>(karta, "E_imie"), Qt::Key_F9);
    });
    QTest::keyClick(named<widgets::DataGrid>(*okno, "S_01"), Qt::Key_F2);
    ASSERT_TRUE(*typed);
    EXPECT_EQ(named<QLabel>(*okno, "Label1")->text(), QString());
    EXPECT_EQ(okno->sortowanie_listy(), QStringLiteral("NAZWISKO, IMIE"));
    // Five listed patients plus the new one. Her surname was typed in lower case and comes back in
    // capitals, Ś included.
    EXPECT_EQ(surnames(*okno).size(), 6);
    EXPECT_EQ(named<db::DataSet>(*okno, "p_lista_pacjentow")->field(QStringLiteral("NAZWISKO")).toString(),
              QStringLiteral("WIŚNIEWSKA"));
    // The grid has a current index of its own, which must point at the same row as the data set
    // after the list was read again.
    EXPECT_EQ(named<widgets::DataGrid>(*okno, "S_01")->currentIndex().row(),
              named<db::DataSet>(*okno, "p_lista_pacjentow")->currentRow());
    EXPECT_EQ(okno->focusWidget(), named<widgets::DataGrid>(*okno, "S_01"));

    // Editing with F3 goes back to the same row after the save.
    const int id = currentId(*okno);
    auto edited = whenModal<TF_pacjent>([](TF_pacjent &karta) {
        EXPECT_EQ(named<widgets::BoundLineEdit>(karta, "E_nazwisko")->text(), QStringLiteral("WIŚNIEWSKA"));
        named<widgets::BoundLineEdit>(karta, "E_imie")->setFocus();
        // Moves the cursor behind OLA and drops any selection, so the typed "la" is added to give
        // OLALA and does not replace the name.
        named<widgets::BoundLineEdit>(karta, "E_imie")->end(false);
        typeText(named<widgets::BoundLineEdit>(karta, "E_imie"), QStringLiteral("la"));
        QTest::keyClick(named<widgets::BoundLineEdit>(karta, "E_imie"), Qt::Key_F9);
    });
    QApplication::setActiveWindow(okno.get());
    QTest::keyClick(named<widgets::DataGrid>(*okno, "S_01"), Qt::Key_F3);
    ASSERT_TRUE(*edited);
    EXPECT_EQ(currentId(*okno), id);
    EXPECT_EQ(named<db::DataSet>(*okno, "p_lista_pacjentow")->field(QStringLiteral("IMIE")).toString(),
              QStringLiteral("OLALA"));
}

TEST_F(WizytaTest, EditingAPatientRemovedMeanwhileRefreshesTheList)
{
    auto okno = otworz<TF_wizyta>(0);
    typeText(named<widgets::DataGrid>(*okno, "S_01"), QStringLiteral("kowals"));
    ASSERT_EQ(currentId(*okno), kowalski);
    // Removes the row behind the window's back: the list still shows it, and only the database can
    // tell that it is gone.
    sql(QStringLiteral("DELETE FROM PACJENT WHERE ID_PACJENT = %1").arg(kowalski));
    // The handler does nothing; it is registered for its flag, which has to stay false.
    auto shown = whenModal<TF_pacjent>([](TF_pacjent &) {});
    QTest::keyClick(named<widgets::DataGrid>(*okno, "S_01"), Qt::Key_F3);
    EXPECT_FALSE(*shown) << "no record dialog for a patient who is gone";
    EXPECT_TRUE(surnames(*okno).isEmpty());
    EXPECT_EQ(named<QLabel>(*okno, "Label1")->text(), QStringLiteral("kowals"));
    EXPECT_EQ(okno->focusWidget(), named<widgets::DataGrid>(*okno, "S_01"));
}

TEST_F(WizytaTest, EnterOpensTheVisitOfTheCurrentPatientAfterItsInformation)
{
    // ADAMSKA comes first in the opening order and is the sixth patient on the list.
    const int zInfo = addPatient(QStringLiteral("ADAMSKA"), QStringLiteral("IGA"), QStringLiteral("3"),
                                 QDate(1960, 1, 1), QStringLiteral("OK"), QStringLiteral("Alergia na jod"));
    QList<int> opened;
    std::size_t boxesWhenOpened = 0;
    KeptWindows kept;
    // Stands in for the function that opens a visit. It notes the id and how many boxes had been
    // shown by then, so the order of box and visit can be checked after the key click.
    core::okna().badanie = [&](QWidget *, int id) {
        opened << id;
        boxesWhenOpened = boxes.shown.size();
    };
    auto okno = otworz<TF_wizyta>(0);

    // Only the surname is searched, so KOWALCZYK, whose first name is ADAM, does not match.
    typeText(named<widgets::DataGrid>(*okno, "S_01"), QStringLiteral("adam"));
    QTest::keyClick(named<widgets::DataGrid>(*okno, "S_01"), Qt::Key_Return);
    ASSERT_EQ(opened, QList<int>({zInfo}));
    // An ASSERT, because without that one box the reads of boxes.shown[0] below would go past the
    // end.
    ASSERT_EQ(boxesWhenOpened, 1u) << "the information is shown before the visit opens";
    EXPECT_EQ(boxes.shown[0].caption, QStringLiteral("Informacja na temat pacjenta"));
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("Alergia na jod"));
    EXPECT_EQ(boxes.shown[0].icon, QMessageBox::Information);
    // After the visit the list starts afresh: no search, all six patients and the first one
    // current.
    EXPECT_EQ(named<QLabel>(*okno, "Label1")->text(), QString());
    EXPECT_EQ(surnames(*okno).size(), 6);
    EXPECT_EQ(named<db::DataSet>(*okno, "p_lista_pacjentow")->currentRow(), 0);

    typeText(named<widgets::DataGrid>(*okno, "S_01"), QStringLiteral("kowals"));
    QTest::keyClick(named<widgets::DataGrid>(*okno, "S_01"), Qt::Key_F5);
    EXPECT_EQ(opened, QList<int>({zInfo, kowalski}));
    EXPECT_EQ(boxes.shown.size(), 1u) << "no information, no box";

    // A double click on a row opens it too.
    const QRect row = named<widgets::DataGrid>(*okno, "S_01")
                          ->visualRect(named<widgets::DataGrid>(*okno, "S_01")->model()->index(0, 1));
    // visualRect() answers in viewport coordinates, so the double click is sent to the viewport
    // and not to the grid.
    QTest::mouseDClick(named<widgets::DataGrid>(*okno, "S_01")->viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_EQ(opened.size(), 3);

    // On an empty list nothing opens and the search stays.
    typeText(named<widgets::DataGrid>(*okno, "S_01"), QStringLiteral("qqq"));
    QTest::keyClick(named<widgets::DataGrid>(*okno, "S_01"), Qt::Key_Return);
    EXPECT_EQ(opened.size(), 3);
    EXPECT_EQ(named<QLabel>(*okno, "Label1")->text(), QStringLiteral("qqq"));
}

} // namespace
} // namespace kalvora::test
