// Grid layouts in siatka.ini: by column index, and by column header with the column menu.
#include "core/siatka.h"
#include "core/ustawienia.h"
#include "platform/text/ini.h"
#include "platform/widgets/data_grid.h"
#include "program_folder_fixture.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QMenu>
#include <QStandardItemModel>
#include <QTableView>
#include <gtest/gtest.h>

using namespace kalvora::core;
using kalvora::test::ProgramFolderTest;

namespace
{

// Works on one QTableView named "S_01" over a model whose headers each test picks. The object name
// doubles as the ini section, so a grid under another name would not be found by width().
class GridLayoutTest : public ProgramFolderTest
{
protected:
    QStandardItemModel model;
    QTableView grid;

    void SetUp() override
    {
        // The base goes first, because it points the program folder at the temporary directory
        // where siatka.ini is looked for.
        ProgramFolderTest::SetUp();
        grid.setObjectName(QStringLiteral("S_01"));
        grid.setModel(&model);
    }
    // Sets the column count explicitly, so the model has exactly as many columns as there are
    // names.
    void headers(const QStringList &names)
    {
        model.setColumnCount(int(names.size()));
        model.setHorizontalHeaderLabels(names);
    }
    // Returns -1 for a key that is not in the file, which is how tests prove that nothing was
    // stored. Keys are bytes, so a Polish letter has to be given as its code page byte.
    int width(const char *key) { return kalvora::text::readIniInt(sciezka_siatka_ini(), "S_01", key, -1); }
};

TEST_F(GridLayoutTest, ByIndexWritesHiddenColumnsToo)
{
    headers({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    grid.setColumnWidth(0, 40);
    grid.setColumnWidth(1, 55);
    grid.setColumnWidth(2, 70);
    // Qt reports width 0 for a hidden section, so finding 55 under key "1" below shows that saving
    // recovers the width the column had before it was hidden.
    grid.setColumnHidden(1, true);
    zapisz_siatke(&grid);
    EXPECT_EQ(width("0"), 40);
    EXPECT_EQ(width("1"), 55);
    EXPECT_EQ(width("2"), 70);

    // A second view with the same object name reads the same section. It has a fourth column
    // without a key, and column 2 starts hidden to show what loading does about visibility.
    QTableView other;
    other.setObjectName(QStringLiteral("S_01"));
    QStandardItemModel otherModel(0, 4);
    other.setModel(&otherModel);
    other.setColumnHidden(2, true);
    wczytaj_siatke(&other);
    EXPECT_EQ(other.columnWidth(0), 40);
    EXPECT_EQ(other.columnWidth(1), 55);
    EXPECT_EQ(other.columnWidth(2), 70);
    EXPECT_EQ(other.columnWidth(3), 100); // not in the file
    // Loading by index shows the columns again: column 1 was hidden when saved and column 2 was
    // hidden before the load, yet both end up visible.
    for (int c = 0; c < 4; ++c)
        EXPECT_FALSE(other.isColumnHidden(c));
    // A view left with updates disabled would no longer repaint, so loading has to switch them
    // back on.
    EXPECT_TRUE(other.updatesEnabled());
}

TEST_F(GridLayoutTest, ByIndexWithoutAFileLeavesTheDesign)
{
    headers({QStringLiteral("A"), QStringLiteral("B")});
    grid.setColumnWidth(0, 33);
    grid.setColumnHidden(1, true);
    // With no file the load must not unhide column 1, unlike a load that finds one, and must not
    // create the file either.
    wczytaj_siatke(&grid);
    EXPECT_EQ(grid.columnWidth(0), 33);
    EXPECT_TRUE(grid.isColumnHidden(1));
    EXPECT_FALSE(QFile::exists(sciezka_siatka_ini()));
}

TEST_F(GridLayoutTest, ByHeaderBuildsTheMenuAndHidesUncheckedColumns)
{
    // The headers cover the awkward cases: a letter outside ASCII, the same name twice, and an
    // ampersand.
    headers({QStringLiteral("ID"), QStringLiteral("Nazwisko"), QStringLiteral("Imię"), QStringLiteral("Tel"),
             QStringLiteral("Tel"), QStringLiteral("R&D")});
    QMenu menu;
    int clicks = 0;
    auto handler = [&](QAction *item) {
        ++clicks;
        przelacz_kolumne(&grid, &menu, item, {});
    };
    wczytaj_kolumny(&grid, &menu, handler);
    EXPECT_TRUE(menu.actions().isEmpty()); // no siatka.ini yet: all as designed

    const QString path = sciezka_siatka_ini();
    // The header itself is the key of the width, and the header with "_A" added is the key of the
    // shown flag.
    ASSERT_TRUE(kalvora::text::writeIniInt(path, "S_01", "Nazwisko", 150));
    ASSERT_TRUE(kalvora::text::writeIniBool(path, "S_01", "Tel_A", false));
    ASSERT_TRUE(kalvora::text::writeIniInt(path, "S_01", "Tel", 80));
    ASSERT_TRUE(kalvora::text::writeIniInt(path, "S_01", "Imi\xea", 66));
    wczytaj_kolumny(&grid, &menu, handler);

    const QList<QAction *> items = menu.actions();
    // Since column 0 gets no item, item i stands for column i + 1: items[2] is column 3, the first
    // "Tel", and items[4] is column 5.
    ASSERT_EQ(items.size(), 5); // column 0 is left out
    EXPECT_EQ(items[0]->text(), QStringLiteral("Nazwisko"));
    EXPECT_EQ(items[4]->text(), QStringLiteral("R&&D")); // a literal '&', not an accelerator
    // There is no "Nazwisko_A" key yet, and a missing flag counts as shown.
    EXPECT_TRUE(items[0]->isChecked());
    EXPECT_FALSE(items[2]->isChecked());
    EXPECT_EQ(grid.columnWidth(1), 150);
    EXPECT_EQ(grid.columnWidth(2), 66);
    EXPECT_EQ(grid.columnWidth(5), 100);
    EXPECT_FALSE(grid.isColumnHidden(0));
    EXPECT_FALSE(grid.isColumnHidden(1));
    EXPECT_TRUE(grid.isColumnHidden(3)); // both "Tel" columns share one key
    EXPECT_TRUE(grid.isColumnHidden(4));

    // Clicking an item flips it, stores it and rebuilds the menu under the click.
    items[0]->trigger();
    EXPECT_EQ(clicks, 1);
    // The default passed here is true, so false can only come from a value the click stored.
    EXPECT_FALSE(kalvora::text::readIniBool(path, "S_01", "Nazwisko_A", true));
    EXPECT_TRUE(grid.isColumnHidden(1));
    // The menu is asked for its actions again, because the pointers in items belong to the menu as
    // it was before the click.
    ASSERT_EQ(menu.actions().size(), 5);
    EXPECT_FALSE(menu.actions()[0]->isChecked());
    // No event loop runs in this test, so objects released with deleteLater() during the click are
    // destroyed here, while the grid and the menu still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(GridLayoutTest, TheProgramsDataGridKeepsHiddenWidthsThroughSaveAndLoad)
{
    using kalvora::widgets::GridColumn;
    kalvora::widgets::DataGrid saved;
    saved.setObjectName(QStringLiteral("S_02"));
    saved.setColumns({GridColumn::text(QStringLiteral("A"), QStringLiteral("A"), 40),
                      GridColumn::text(QStringLiteral("B"), QStringLiteral("B"), 55),
                      GridColumn::text(QStringLiteral("C"), QStringLiteral("C"), 70)});
    saved.setColumnVisible(1, false);
    zapisz_siatke(&saved);
    const int widths[] = {40, 55, 70};
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(kalvora::text::readIniInt(sciezka_siatka_ini(), "S_02", QByteArray::number(c), -1),
                  widths[c]);

    kalvora::widgets::DataGrid loaded;
    loaded.setObjectName(QStringLiteral("S_02"));
    // No widths are given this time, so the 55 and 70 checked below come from the file.
    loaded.setColumns({GridColumn::text(QStringLiteral("A"), QStringLiteral("A")),
                       GridColumn::text(QStringLiteral("B"), QStringLiteral("B")),
                       GridColumn::text(QStringLiteral("C"), QStringLiteral("C"))});
    loaded.setColumnVisible(2, false);
    wczytaj_siatke(&loaded);
    EXPECT_EQ(loaded.columnWidth(1), 55);
    EXPECT_TRUE(loaded.isColumnVisible(2));
    EXPECT_EQ(loaded.columnWidth(2), 70);
    EXPECT_FALSE(loaded.isRepaintSuspended());
    loaded.setColumnVisible(1, false); // the grid still knows the width it will come back with
    EXPECT_EQ(loaded.columnWidth(1), 55);
}

TEST_F(GridLayoutTest, ResizedColumnIsFoundAmongTheShownOnes)
{
    headers(
        {QStringLiteral("ID"), QStringLiteral("Nazwisko"), QStringLiteral("Imię"), QStringLiteral("PESEL")});
    // The shown columns are now ID, Imię and PESEL at positions 0, 1 and 2.
    grid.setColumnHidden(1, true);
    grid.setColumnWidth(2, 77);
    grid.setColumnWidth(3, 88);
    zapisz_kolumne(&grid, 1); // the second shown column is Imię, real index 2
    EXPECT_EQ(width("Imi\xea"), 77);
    EXPECT_EQ(width("Nazwisko"), -1);
    // 3 is the real index of PESEL, but the shown positions end at 2, so a mix-up of the two
    // numberings would store 88 here.
    zapisz_kolumne(&grid, 3); // past the shown columns: nothing
    EXPECT_EQ(width("PESEL"), -1);
}

TEST_F(GridLayoutTest, ResizedColumnIsStoredUnderItsHeader)
{
    headers({QStringLiteral("ID"), QStringLiteral("Nazwisko"), QStringLiteral("PESEL")});
    grid.horizontalHeader()->moveSection(2, 0); // PESEL shown first
    // setColumnWidth takes the model's index, which moving the section does not change, while
    // zapisz_kolumne below takes the position on screen: position 0 is index 2.
    grid.setColumnWidth(2, 123);
    zapisz_kolumne(&grid, 0);
    EXPECT_EQ(width("PESEL"), 123);
    EXPECT_EQ(width("ID"), -1);
}

} // namespace
