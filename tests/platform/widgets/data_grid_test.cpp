/*
 * Drives a real, shown grid with mouse clicks, key presses and header drags, and checks that it
 * stays in step with the data set feeding it. Each test gets its own database, data set and grid
 * from a fixture; input goes to the grid's viewport or header, then the test compares the grid's
 * model, selection and scrolling with the data set's current row, state and row count. Rows carry
 * IDs from 1 upwards and names N1, N2 and so on, so row r of the full list shows N(r+1). Much of
 * the work in Qt is queued, so steps that rely on painting, scrolling or closing an editor first
 * process events.
 */
#include "platform/widgets/data_grid.h"

#include "platform/db/db_error.h"
#include "platform/widgets/shown_columns.h"
#include "widgets_database.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using kalvora::db::DataSet;
using kalvora::widgets::DataGrid;
using kalvora::widgets::GridColumn;
using kalvora::widgets::realColumnIndex;
using kalvora::widgets::RowColors;
using kalvora::widgets::test::WidgetsDatabase;

namespace
{

// Values are real column indexes in the model, hidden columns included, so the order has to match
// the list built in columns().
enum Col { Id, Nazwa, Druk, Znak, Data, Refundacja, Wybor, Kwota, Info };

// The Id column starts hidden, which shifts visible positions by one against Col. The tick column
// with an empty field name belongs to the grid alone; DRUK and ZNAK are tick boxes that store 1/0
// and T/N in their fields.
QList<GridColumn> columns()
{
    return {
        GridColumn::text(QStringLiteral("ID"), QStringLiteral("Id"), 50).hidden(),
        GridColumn::text(QStringLiteral("NAZWA"), QStringLiteral("Nazwa"), 120),
        GridColumn::checkBox(QStringLiteral("DRUK"), QStringLiteral("Druk"), 1, 0),
        GridColumn::checkBox(QStringLiteral("ZNAK"), QStringLiteral("Znak"), QStringLiteral("T"),
                             QStringLiteral("N")),
        GridColumn::text(QStringLiteral("DATA"), QStringLiteral("Data"), 90)
            .format(QStringLiteral("dd.MM.yyyy")),
        GridColumn::combo(QStringLiteral("REFUNDACJA"), QStringLiteral("Refundacja"),
                          {QStringLiteral("100%"), QStringLiteral("50%"), QStringLiteral("30%"),
                           QStringLiteral("R"), QStringLiteral("B")}),
        GridColumn::checkBox(QString(), QStringLiteral("Wybór")),
        GridColumn::text(QStringLiteral("KWOTA"), QStringLiteral("Kwota"))
            .aligned(Qt::AlignRight | Qt::AlignVCenter),
        GridColumn::text(QStringLiteral("INFO"), QStringLiteral("Info")).editable(),
    };
}

// Opens the list and shows it in a grid of fixed size, so the number of rows on a screen stays
// small against the row counts the tests use. Tests that need more than one screen of unfetched
// rows derive from the bigger fixture below.
struct GridFixture : ::testing::Test {
    explicit GridFixture(int rowCount = 40) : db(rowCount), rows(db.openRows())
    {
        grid.resize(600, 300);
        grid.setColumns(columns());
        grid.setDataSet(rows.get());
        grid.show();
        // Lets the show and layout events run; without them the cell rectangles used for clicking
        // could still be those of an unlaid-out view.
        QApplication::processEvents();
    }

    // Scrolls before measuring, because visualRect() depends on the scroll position. The point is
    // in viewport coordinates, so it must be used on the viewport and not on the grid itself.
    QPoint cellCentre(int row, int column)
    {
        grid.scrollTo(grid.model()->index(row, column));
        return grid.visualRect(grid.model()->index(row, column)).center();
    }
    void click(int row, int column)
    {
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cellCentre(row, column));
    }

    // Declaration order matters: rows is opened from db, and the grid points at rows. Destruction
    // runs backwards, so the grid goes first, then the data set, then the database.
    WidgetsDatabase db;
    std::unique_ptr<DataSet> rows;
    DataGrid grid;
};

// Enough rows that the first screens leave most of the result unfetched.
struct BigGridFixture : GridFixture {
    BigGridFixture() : GridFixture(5000) {}
};

} // namespace

TEST_F(BigGridFixture, RowsAreFetchedOnlyAsTheViewScrolls)
{
    const int first = grid.model()->rowCount();
    EXPECT_GT(first, 0);
    // The limits are loose on purpose of size: the exact number depends on font and style, but it
    // must stay far below 5000.
    EXPECT_LT(first, 500);
    EXPECT_EQ(rows->rowCount(), first);
    EXPECT_FALSE(rows->allFetched());

    QScrollBar *bar = grid.verticalScrollBar();
    // Moving the bar to its end is what makes the view ask the model for more; one such step must
    // add rows without reading the whole result.
    bar->setValue(bar->maximum());
    QApplication::processEvents();
    const int second = grid.model()->rowCount();
    EXPECT_GT(second, first);
    EXPECT_LT(second, 1000);

    // The bar's maximum grows with the rows, so it is set anew in each pass. The guard ends the
    // loop if fetching stops making progress, and the count below then fails instead of the test
    // hanging.
    for (int guard = 0; guard < 500 && grid.model()->canFetchMore({}); ++guard) {
        bar->setValue(bar->maximum());
        QApplication::processEvents();
    }
    EXPECT_EQ(grid.model()->rowCount(), 5000);
    EXPECT_EQ(grid.model()->index(4999, Nazwa).data().toString(), QStringLiteral("N5000"));
}

// Checks both directions: a click in the grid moves the data set, and a move in the data set
// changes the grid's selection. Row indexes start at 0 and IDs at 1, so clicking row 3 gives ID 4.
TEST_F(BigGridFixture, SelectionAndCurrentRowFollowEachOther)
{
    click(3, Nazwa);
    EXPECT_EQ(rows->currentRow(), 3);
    EXPECT_EQ(rows->value(QStringLiteral("ID")).toInt(), 4);

    rows->moveTo(7);
    ASSERT_EQ(grid.selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(grid.selectionModel()->selectedRows().first().row(), 7);

    // A row far beyond what the view fetched: the grid grows to it and selects it.
    ASSERT_TRUE(rows->locate(QStringLiteral("ID"), 3001));
    EXPECT_GE(grid.model()->rowCount(), 3001);
    EXPECT_EQ(grid.currentIndex().row(), 3000);
    EXPECT_TRUE(grid.selectionModel()->isRowSelected(3000, {}));

    // One key goes to the viewport and one to the grid. The checks ask only that the row moved
    // past 3000 and that both sides agree, not how many steps were taken.
    QTest::keyClick(grid.viewport(), Qt::Key_Down);
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(rows->currentRow(), grid.currentIndex().row());
    EXPECT_GT(rows->currentRow(), 3000);

    // Reopening starts again at the first row, in both.
    rows->close();
    rows->open();
    EXPECT_EQ(grid.currentIndex().row(), 0);
    EXPECT_EQ(rows->currentRow(), 0);
}

TEST_F(BigGridFixture, AReopenedListShowsItsFirstScreenAtOnceAndKeepsItsColumns)
{
    grid.setColumnWidth(Nazwa, 222);
    grid.setColumnVisible(Kwota, false);
    ASSERT_TRUE(rows->locate(QStringLiteral("ID"), 300));
    QApplication::processEvents();
    QSignalSpy resets(grid.model(), &QAbstractItemModel::modelReset);
    // Integer division, so only rows that fit completely are counted.
    const int fitting = grid.viewport()->height() / grid.verticalHeader()->defaultSectionSize();
    // The case with three rows has to fit with room to spare, otherwise its expectation that
    // everything is fetched would mean nothing.
    ASSERT_GT(fitting, 3);

    struct Case {
        const char *where;
        int firstId;
        bool whole; // every row of the result fits on the first screen
    };
    // With 5000 rows, "ID > 4900" leaves 100 (4901 to 5000), still more than a screen, so
    // allFetched() must be false there; only "ID <= 3" is read to its end.
    const Case cases[] = {{"ID > 1000", 1001, false}, {"ID <= 3", 1, true}, {"ID > 4900", 4901, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.where);
        // The data set is closed before the statement changes, so the grid is seen empty in
        // between. The next test covers the other way, where the old rows stay until open().
        rows->close();
        EXPECT_EQ(grid.model()->rowCount(), 0);
        EXPECT_TRUE(grid.selectionModel()->selectedRows().isEmpty());
        rows->setSelectSql(
            QStringLiteral("SELECT * FROM POZYCJA WHERE %1 ORDER BY ID").arg(QLatin1String(c.where)));
        rows->open();
        // Before any event is processed the grid holds the rows it shows, on the first of them.
        EXPECT_EQ(grid.model()->rowCount(), rows->rowCount());
        EXPECT_GE(rows->rowCount(), c.whole ? 3 : fitting);
        EXPECT_EQ(rows->allFetched(), c.whole);
        EXPECT_EQ(grid.model()->index(0, Nazwa).data().toString(), QStringLiteral("N%1").arg(c.firstId));
        EXPECT_EQ(rows->currentRow(), 0);
        EXPECT_EQ(grid.currentIndex().row(), 0);
        EXPECT_TRUE(grid.selectionModel()->isRowSelected(0, {}));
        // Painting asks for no more than that screen.
        const int fetched = rows->rowCount();
        QApplication::processEvents();
        EXPECT_EQ(rows->rowCount(), fetched);
        EXPECT_EQ(grid.model()->rowCount(), fetched);
    }
    // The rows came and went as rows: the columns kept their widths and hidden ones stayed hidden.
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(grid.columnWidth(Nazwa), 222);
    EXPECT_FALSE(grid.isColumnVisible(Kwota));

    // A hidden grid shows nothing, so its data set reopens with only the row it stands on.
    grid.hide();
    rows->close();
    rows->open();
    EXPECT_EQ(rows->rowCount(), 1);
    EXPECT_EQ(grid.model()->rowCount(), 1);
}

// Reopening without a close lets the model keep rows that exist in both results and report only
// the difference. The cases run on one another's results, so each starts from the row count the
// previous one left.
TEST_F(BigGridFixture, AListReopenedWhileShownPutsTheNewRowsInPlaceOfTheOld)
{
    // 300 rows shown, the first one current.
    ASSERT_TRUE(rows->locate(QStringLiteral("ID"), 300));
    // Locating ID 300 made the grid fetch at least that many rows; going back to the first keeps
    // them fetched but puts the current row where the new first screen also has a place.
    ASSERT_TRUE(rows->first());
    QApplication::processEvents();
    ASSERT_GE(grid.model()->rowCount(), 300);
    const int screen = grid.viewport()->height() / grid.verticalHeader()->defaultSectionSize();
    QSignalSpy resets(grid.model(), &QAbstractItemModel::modelReset);
    QSignalSpy removed(grid.model(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(grid.model(), &QAbstractItemModel::rowsInserted);

    struct Case {
        const char *where;
        int firstId;
        bool whole;    // every row of the result fits on the first screen
        int currentAt; // the row current before the reopening
    };
    // In the second case row 2 is current and the new result has rows 0 to 2, so it just keeps its
    // place. In the last case row 200 lies beyond the new first screen, which takes the other
    // path, where all rows are replaced.
    const Case cases[] = {{"ID > 1000", 1001, false, 0},
                          {"ID <= 3", 1, true, 2},
                          {"ID > 4900", 4901, false, 0},
                          {"ID > 10", 11, false, 2},
                          {"ID > 20", 21, false, -1}}; // -1: a row below the new first screen
    for (const Case &c : cases) {
        SCOPED_TRACE(c.where);
        if (c.currentAt >= 0) {
            ASSERT_TRUE(rows->moveTo(c.currentAt));
        } else {
            ASSERT_TRUE(rows->moveTo(200));
            QApplication::processEvents();
        }
        // Counted after the move, since moving to row 200 can itself fetch rows; the spies are
        // cleared here for the same reason.
        const int before = grid.model()->rowCount();
        removed.clear();
        inserted.clear();
        rows->setSelectSqlForReopen(
            QStringLiteral("SELECT * FROM POZYCJA WHERE %1 ORDER BY ID").arg(QLatin1String(c.where)));
        EXPECT_TRUE(rows->isOpen()) << "the old rows stay until the reopening";
        // Called on a data set that is still open, which is what makes it a reopening in place.
        rows->open();
        const int after = rows->rowCount();
        EXPECT_EQ(grid.model()->rowCount(), after);
        EXPECT_GE(after, c.whole ? 3 : screen);
        EXPECT_EQ(rows->allFetched(), c.whole);
        // Rows kept in place must show the new values, so each one is read, not just the first.
        for (int r = 0; r < after; ++r)
            ASSERT_EQ(grid.model()->index(r, Nazwa).data().toString(),
                      QStringLiteral("N%1").arg(c.firstId + r));
        EXPECT_EQ(rows->currentRow(), 0);
        EXPECT_EQ(grid.currentIndex().row(), 0);
        ASSERT_EQ(grid.selectionModel()->selectedRows().size(), 1);
        EXPECT_TRUE(grid.selectionModel()->isRowSelected(0, {}));
        EXPECT_EQ(grid.verticalScrollBar()->value(), 0);
        if (c.currentAt >= 0) {
            // Only the difference in number went or came, at the end.
            EXPECT_EQ(removed.count(), after < before ? 1 : 0);
            EXPECT_EQ(inserted.count(), after > before ? 1 : 0);
            // The signal's arguments are parent, first and last. Going from 300 rows to 3 reports
            // 3 to 299. The check for an empty spy keeps first() from being called on an empty
            // list after a failed expectation.
            if (after < before && !removed.isEmpty()) {
                EXPECT_EQ(removed.first().at(1).toInt(), after);
                EXPECT_EQ(removed.first().at(2).toInt(), before - 1);
            }
        } else {
            // The current row had no place among the new rows: all went and the new ones came.
            ASSERT_EQ(removed.count(), 1);
            EXPECT_EQ(removed.first().at(1).toInt(), 0);
            EXPECT_EQ(inserted.count(), 1);
        }
        // Painting may fetch further rows, so the two counts are compared again once it has run.
        QApplication::processEvents();
        EXPECT_EQ(grid.model()->rowCount(), rows->rowCount());
    }
    EXPECT_EQ(resets.count(), 0);
}

TEST_F(GridFixture, AReopeningTakesAnOpenCellEditorAwayWithItsRow)
{
    const QModelIndex info = grid.model()->index(3, Info);
    grid.setCurrentIndex(info);
    grid.edit(info);
    // Cell editors are children of the viewport, so finding a line edit there tells whether one is
    // open.
    auto *line = grid.viewport()->findChild<QLineEdit *>();
    ASSERT_NE(line, nullptr);
    // The text is typed but not committed; the reopening must drop it and not write it to the row
    // that takes index 3.
    QTest::keyClicks(line, QStringLiteral("nie tu"));

    rows->setSelectSqlForReopen(QStringLiteral("SELECT * FROM POZYCJA WHERE ID > 20 ORDER BY ID"));
    rows->open();
    QApplication::processEvents();
    // The view disposes of editors with deleteLater(), and processEvents() alone does not carry
    // that out here, so the deferred deletions are flushed explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(grid.viewport()->findChild<QLineEdit *>(), nullptr);
    EXPECT_EQ(grid.model()->index(0, Nazwa).data().toString(), QStringLiteral("N21"));
    EXPECT_EQ(rows->state(), DataSet::State::Browse);
    EXPECT_NE(grid.model()->index(3, Info).data().toString(), QStringLiteral("nie tu"));
}

// The grid only reports header clicks; sorting and moving the sort mark are left to the receiver.
TEST_F(GridFixture, HeaderClickIsReportedAndLeavesTheRowsAlone)
{
    QSignalSpy clicked(&grid, &DataGrid::headerClicked);
    grid.setSortMark(Nazwa, Qt::AscendingOrder);
    QHeaderView *header = grid.horizontalHeader();
    // The middle of the section keeps the click off its edges, where a press would start a resize.
    const int x = header->sectionViewportPosition(Data) + header->sectionSize(Data) / 2;
    for (int i = 0; i < 2; ++i)
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));

    ASSERT_EQ(clicked.count(), 2);
    EXPECT_EQ(clicked.at(0).at(0).toInt(), int(Data));
    for (int r = 0; r < 10; ++r)
        EXPECT_EQ(grid.model()->index(r, Nazwa).data().toString(), QStringLiteral("N%1").arg(r + 1));
    // The mark stays where the window put it until the window moves it.
    EXPECT_EQ(header->sortIndicatorSection(), int(Nazwa));
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    grid.setSortMark(Data, Qt::DescendingOrder);
    EXPECT_EQ(header->sortIndicatorSection(), int(Data));
}

// realColumnIndex() turns a position among visible columns into a model index. With Id hidden,
// positions 0 to 3 are Nazwa, Druk, Znak and Data; hiding Znak too moves Data to position 2.
TEST_F(GridFixture, HiddenColumnsKeepTheirPlaceAndWidth)
{
    EXPECT_FALSE(grid.isColumnVisible(Id));
    EXPECT_EQ(grid.columnWidth(Id), 50);
    EXPECT_EQ(realColumnIndex(grid, 0), int(Nazwa));
    EXPECT_EQ(realColumnIndex(grid, 3), int(Data));

    grid.setColumnVisible(Znak, false);
    // A width set while the column is hidden must be remembered and appear when it is shown.
    grid.setColumnWidth(Znak, 77);
    EXPECT_EQ(realColumnIndex(grid, 2), int(Data));
    EXPECT_EQ(grid.columnWidth(Znak), 77);

    grid.showAllColumns();
    EXPECT_TRUE(grid.isColumnVisible(Id));
    EXPECT_EQ(grid.columnWidth(Id), 50);
    EXPECT_EQ(grid.columnWidth(Znak), 77);
    EXPECT_EQ(realColumnIndex(grid, 0), int(Id));
    EXPECT_EQ(grid.columnCaption(Data), QStringLiteral("Data"));
    EXPECT_EQ(grid.model()->index(0, Data).data().toString(), QStringLiteral("02.01.2021"));
    EXPECT_EQ(grid.model()->index(1, Kwota).data().toString(), QStringLiteral("3.00")); // NUMERIC(9,2)
    EXPECT_EQ(grid.model()->index(1, Kwota).data(Qt::TextAlignmentRole).value<Qt::Alignment>(),
              Qt::AlignRight | Qt::AlignVCenter);
}

TEST_F(GridFixture, TickBoxesWriteTheirFieldAndTheGridKeepsItsOwn)
{
    struct Case {
        int column;
        int row; // row 1 holds DRUK 1 and ZNAK 'N'
        QVariant expectAfter;
    };
    // Clicking turns DRUK from 1 to 0 and ZNAK from N to T, so the pair covers both directions and
    // both kinds of stored value.
    for (const Case &c : {Case{Druk, 1, 0}, Case{Znak, 1, QStringLiteral("T")}}) {
        SCOPED_TRACE(c.column);
        const bool before = grid.gridModel()->isChecked(c.row, c.column);
        click(c.row, c.column);
        EXPECT_EQ(rows->currentRow(), c.row);
        // The click only opens an edit on the row; nothing is in the database until post().
        EXPECT_EQ(rows->state(), DataSet::State::Edit);
        EXPECT_NE(grid.gridModel()->isChecked(c.row, c.column), before);
        EXPECT_EQ(rows->value(grid.columnField(c.column)).toString(), c.expectAfter.toString());
        rows->post();
        // Row 1 holds ID 2. Trimming keeps any padding in the stored text out of the comparison.
        EXPECT_EQ(db.stored(2, grid.columnField(c.column)).toString().trimmed(), c.expectAfter.toString());
    }

    // The grid's own column writes no field and is forgotten when the rows are reread.
    QSignalSpy edited(&grid, &DataGrid::cellEdited);
    click(4, Wybor);
    QTest::keyClick(grid.viewport(), Qt::Key_Space);
    click(5, Wybor);
    EXPECT_FALSE(grid.gridModel()->isChecked(4, Wybor));
    EXPECT_TRUE(grid.gridModel()->isChecked(5, Wybor));
    EXPECT_EQ(grid.gridModel()->checkedCount(Wybor), 1);
    EXPECT_EQ(edited.count(), 3);
    EXPECT_EQ(rows->state(), DataSet::State::Browse);

    // Ticks stay with their rows when a row above them goes.
    rows->setDeleteSql(QStringLiteral("DELETE FROM POZYCJA WHERE ID = :OLD_ID"));
    rows->moveTo(3);
    rows->remove();
    // Removing row 3 moves the ticked row from index 5 to 4, and its tick has to move with it.
    EXPECT_TRUE(grid.gridModel()->isChecked(4, Wybor));
    EXPECT_EQ(grid.gridModel()->checkedCount(Wybor), 1);
    EXPECT_EQ(grid.currentIndex().row(), rows->currentRow());
    EXPECT_EQ(grid.model()->rowCount(), rows->rowCount());
    rows->close();
    rows->open();
    EXPECT_EQ(grid.gridModel()->checkedCount(Wybor), 0);
}

TEST_F(GridFixture, RowColoursComeFromTheCallbackAndFollowATick)
{
    const QColor blue(Qt::blue);
    const QColor chosen(0, 128, 255);
    // The text colour has priority: a row with ZNAK T gets no background even when ticked. A
    // colour left unset must reach the view as an invalid value, so default painting applies.
    grid.setRowColorFunction([this, blue, chosen](int row) {
        RowColors colors;
        if (grid.gridModel()->value(row, QStringLiteral("ZNAK")).toString() == QStringLiteral("T"))
            colors.text = blue;
        else if (grid.gridModel()->isChecked(row, Wybor))
            colors.background = chosen;
        return colors;
    });
    auto *m = grid.model();
    EXPECT_EQ(m->index(2, Nazwa).data(Qt::ForegroundRole).value<QColor>(), blue); // ID 3
    EXPECT_FALSE(m->index(1, Nazwa).data(Qt::ForegroundRole).isValid());
    EXPECT_FALSE(m->index(1, Nazwa).data(Qt::BackgroundRole).isValid());

    QSignalSpy changed(m, &QAbstractItemModel::dataChanged);
    click(1, Wybor);
    EXPECT_EQ(m->index(1, Nazwa).data(Qt::BackgroundRole).value<QColor>(), chosen);
    ASSERT_GE(changed.count(), 1);
    // The colour belongs to the whole row, so one tick must announce a change from the first
    // column to the last; announcing the ticked cell alone would leave the others painted in the
    // old colour.
    EXPECT_EQ(changed.last().at(0).toModelIndex().column(), 0);
    EXPECT_EQ(changed.last().at(1).toModelIndex().column(), m->columnCount() - 1);

    // What is painted: the unselected ticked row carries the colour.
    click(5, Nazwa);
    grid.repaintRow(1);
    const QImage image = grid.viewport()->grab().toImage();
    const QRect cell = grid.visualRect(m->index(1, Nazwa));
    // Sampled just inside the cell's left edge, where background rather than text is expected.
    EXPECT_EQ(image.pixelColor(cell.left() + 2, cell.center().y()), chosen);
}

TEST_F(GridFixture, InPlaceEditorsWriteTheirFieldUnlessTheRowIsLocked)
{
    QSignalSpy edited(&grid, &DataGrid::cellEdited);
    // Locks row 2 only. The combo still opens there, as the loop asserts for both rows; what the
    // lock prevents is the choice being written or reported.
    grid.setEditAllowedFunction([](int row, int) { return row != 2; });
    for (int row : {0, 2}) {
        SCOPED_TRACE(row);
        const QModelIndex index = grid.model()->index(row, Refundacja);
        click(row, Nazwa);
        grid.setCurrentIndex(index);
        grid.edit(index);
        auto *combo = grid.viewport()->findChild<QComboBox *>();
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(combo->currentText(), QStringLiteral("100%"));
        combo->setCurrentIndex(1);
        // Changing the index from code does not emit activated(), which Qt sends for a user's
        // choice, so the test emits it itself.
        emit combo->activated(1);
        // Removes the closed editor now; otherwise findChild() in the next pass could return the
        // combo of the previous row.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(edited.count(), 1) << "reported once its editor has closed";
    EXPECT_EQ(grid.model()->index(0, Refundacja).data().toString(), QStringLiteral("50%"));
    EXPECT_EQ(grid.model()->index(2, Refundacja).data().toString(), QStringLiteral("100%"));

    // A text column edited in place; a read-only one opens no editor.
    grid.setEditAllowedFunction({});
    const QModelIndex info = grid.model()->index(3, Info);
    grid.setCurrentIndex(info);
    grid.edit(info);
    auto *line = grid.viewport()->findChild<QLineEdit *>();
    ASSERT_NE(line, nullptr);
    QTest::keyClicks(line, QStringLiteral("uwagi"));
    QTest::keyClick(line, Qt::Key_Return);
    QApplication::processEvents(); // the editor commits and closes through a queued call
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(rows->currentRow(), 3);
    EXPECT_EQ(rows->value(QStringLiteral("INFO")).toString(), QStringLiteral("uwagi"));
    // One report from the combo on row 0 and one from this text edit; the first argument is the
    // row.
    EXPECT_EQ(edited.count(), 2);
    EXPECT_EQ(edited.last().at(0).toInt(), 3);
    grid.edit(grid.model()->index(3, Nazwa));
    EXPECT_EQ(grid.viewport()->findChild<QLineEdit *>(), nullptr);
}

TEST_F(GridFixture, OnlyAResizeByTheUserIsReported)
{
    QSignalSpy resized(&grid, &DataGrid::columnResized);
    grid.setColumnWidth(Nazwa, 150);
    EXPECT_EQ(resized.count(), 0);

    QHeaderView *header = grid.horizontalHeader();
    // The last pixel of the section, within the strip where the header takes a press as a resize.
    const int edge = header->sectionViewportPosition(Nazwa) + header->sectionSize(Nazwa) - 1;
    const int y = header->height() / 2;
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(edge, y));
    QTest::mouseMove(header->viewport(), QPoint(edge + 20, y));
    // Two moves belong to one drag, and the single report is expected to carry the final width.
    QTest::mouseMove(header->viewport(), QPoint(edge + 40, y));
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(edge + 40, y));
    ASSERT_EQ(resized.count(), 1);
    EXPECT_EQ(resized.at(0).at(0).toInt(), int(Nazwa));
    EXPECT_EQ(resized.at(0).at(1).toInt(), grid.columnWidth(Nazwa));
    EXPECT_GT(grid.columnWidth(Nazwa), 150);
}

// Suspensions are counted: after two, the first resume leaves updates off and the second turns
// them on.
TEST_F(GridFixture, RepaintSuspensionNests)
{
    grid.suspendRepaint();
    grid.suspendRepaint();
    grid.resumeRepaint();
    EXPECT_FALSE(grid.updatesEnabled());
    grid.resumeRepaint();
    EXPECT_TRUE(grid.updatesEnabled());
    grid.resumeRepaint(); // one too many does no harm
    EXPECT_TRUE(grid.updatesEnabled());
}

// Moving the grid to another row makes the data set post the open edit first. The value is 40
// characters in a field of 30, so the post fails, the exception comes out of setCurrentIndex(),
// and the move must be undone on both sides.
TEST_F(GridFixture, AFailedPostOnLeavingARowKeepsThatRowCurrentInBoth)
{
    click(1, Nazwa);
    rows->edit();
    rows->setValue(QStringLiteral("NAZWA"), QString(40, QLatin1Char('X'))); // longer than VARCHAR(30)
    EXPECT_THROW(grid.setCurrentIndex(grid.model()->index(5, Nazwa)), kalvora::db::DbError);
    QApplication::processEvents();
    EXPECT_EQ(rows->currentRow(), 1);
    EXPECT_EQ(grid.currentIndex().row(), 1);
    EXPECT_TRUE(grid.selectionModel()->isRowSelected(1, {}));
    // Drops the rejected value so that the edit is not left open when the fixture is torn down.
    rows->cancel();
}

TEST_F(GridFixture, TypedCharactersGoToTheWindowNotToARowSearch)
{
    QString typed;
    // Records the character before answering, so x appears in the result although the handler
    // returns false for it.
    grid.setTypingHandler([&typed](QChar ch) {
        typed += ch;
        return ch != QLatin1Char('x');
    });
    grid.setFocus();
    click(0, Nazwa);
    QTest::keyClicks(&grid, QStringLiteral("N3x"));
    QTest::keyClick(&grid, Qt::Key_Backspace);
    QTest::keyClick(&grid, Qt::Key_Return);
    QTest::keyClick(&grid, Qt::Key_Down); // no text: moves as usual
    // Backspace and Return arrive as the characters \b and \r. Ending on row 1 comes from the Down
    // key alone; a search by typed text could have jumped to N3 at row 2.
    EXPECT_EQ(typed, QStringLiteral("N3x\b\r"));
    EXPECT_EQ(rows->currentRow(), 1);
}

// The pending row counts in the model from append() on: 40 rows become 41 with the new one at
// index 40. Posting turns it into an ordinary row without changing the count, while cancelling
// removes it and returns to the row left.
TEST_F(GridFixture, ARowBeingAppendedIsShownAndSelectedUntilPostedOrDropped)
{
    auto *m = grid.model();
    rows->append();
    ASSERT_EQ(m->rowCount(), 41);
    EXPECT_EQ(grid.currentIndex().row(), 40);
    rows->setValue(QStringLiteral("ID"), 1000);
    rows->setValue(QStringLiteral("NAZWA"), QStringLiteral("NOWY"));
    EXPECT_EQ(m->index(40, Nazwa).data().toString(), QStringLiteral("NOWY"));
    EXPECT_EQ(m->index(39, Nazwa).data().toString(), QStringLiteral("N40"));
    rows->post();
    EXPECT_EQ(m->rowCount(), 41);
    EXPECT_EQ(grid.currentIndex().row(), 40);
    EXPECT_EQ(m->index(40, Nazwa).data().toString(), QStringLiteral("NOWY"));

    click(3, Nazwa);
    rows->append();
    EXPECT_EQ(m->rowCount(), 42);
    rows->cancel();
    EXPECT_EQ(m->rowCount(), 41);
    EXPECT_EQ(rows->currentRow(), 3);
    EXPECT_EQ(grid.currentIndex().row(), 3);
}

TEST_F(GridFixture, LeavingARowBeingInsertedPostsItWhenChangedAndDropsItWhenNot)
{
    // The unchanged pass runs first because it leaves the rows as they were, so the second pass
    // starts from the same list.
    for (const bool changed : {false, true}) {
        SCOPED_TRACE(changed);
        click(2, Nazwa);
        // The empty row takes index 2 and pushes the rest down: N3 goes to 3 and N5 from 4 to 5.
        rows->insert();
        auto *m = grid.model();
        ASSERT_EQ(grid.currentIndex().row(), 2);
        EXPECT_TRUE(m->index(2, Nazwa).data().toString().isEmpty());
        EXPECT_EQ(m->index(5, Nazwa).data().toString(), QStringLiteral("N5"));
        // Taken while the insert is pending. The data set's count does not include that row yet,
        // so it grows by one when the row is posted and stays the same when it is dropped.
        const int before = rows->rowCount();
        if (changed) {
            rows->setValue(QStringLiteral("ID"), 2000);
            rows->setValue(QStringLiteral("NAZWA"), QStringLiteral("WSTAWIONY"));
        }
        click(5, Nazwa); // the row showing N5
        EXPECT_EQ(rows->state(), DataSet::State::Browse);
        EXPECT_EQ(rows->rowCount(), before + (changed ? 1 : 0));
        EXPECT_EQ(rows->value(QStringLiteral("NAZWA")).toString(), QStringLiteral("N5"));
        // After a drop N5 is back at index 4, after a post it stays at 5; the current index is
        // used so that both outcomes are checked by content.
        EXPECT_EQ(m->index(grid.currentIndex().row(), Nazwa).data().toString(), QStringLiteral("N5"));
        EXPECT_EQ(m->index(2, Nazwa).data().toString(),
                  changed ? QStringLiteral("WSTAWIONY") : QStringLiteral("N3"));
    }
}
