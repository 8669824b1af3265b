/*
 * Drives a DataSetNavigator by clicks and direct presses while it shares one DataSet with a
 * DataGrid, and checks that they agree after each step. The fixture opens five rows, binds both
 * widgets to them and shows the window, so a test starts browsing on the first row. Results are
 * read from the enabled buttons, from the grid's model and from the value stored in the data set's
 * transaction.
 */
#include "platform/widgets/data_grid.h"
#include "platform/widgets/dataset_navigator.h"

#include "widgets_database.h"

#include <QApplication>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using kalvora::db::DataSet;
using kalvora::widgets::DataGrid;
using kalvora::widgets::DataSetNavigator;
using kalvora::widgets::GridColumn;
using kalvora::widgets::test::WidgetsDatabase;
using Nav = DataSetNavigator;

namespace
{

struct NavigatorFixture : ::testing::Test {
    NavigatorFixture() : db(5), rows(db.openRows())
    {
        // openRows sets no delete statement, so the Delete test depends on this one.
        rows->setDeleteSql(QStringLiteral("DELETE FROM POZYCJA WHERE ID = :OLD_ID"));
        grid->setColumns({GridColumn::text(QStringLiteral("NAZWA"), QStringLiteral("Nazwa"))});
        grid->setDataSet(rows.get());
        navigator->setDataSet(rows.get());
        window.show();
        QApplication::processEvents();
    }

    QList<Nav::Button> enabled() const
    {
        // Filled in button number order and compared by position, so expected lists must name the
        // buttons in that order.
        QList<Nav::Button> on;
        for (int b = 0; b < Nav::ButtonCount; ++b)
            if (navigator->button(Nav::Button(b))->isEnabled())
                on << Nav::Button(b);
        return on;
    }

    // Order matters: rows works in a transaction held by db, and members are destroyed in reverse,
    // so the window and its child widgets go first, then rows, then db.
    WidgetsDatabase db;
    std::unique_ptr<DataSet> rows;
    QWidget window;
    DataGrid *grid = new DataGrid(&window);
    DataSetNavigator *navigator = new DataSetNavigator(&window);
};

} // namespace

TEST_F(NavigatorFixture, ButtonsFollowTheStateOfTheDataSet)
{
    using L = QList<Nav::Button>;
    EXPECT_EQ(enabled(), (L{Nav::Next, Nav::Last, Nav::Add, Nav::Delete, Nav::Edit, Nav::Refresh}));
    QTest::mouseClick(navigator->button(Nav::Last), Qt::LeftButton);
    EXPECT_EQ(rows->currentRow(), 4);
    EXPECT_EQ(grid->currentIndex().row(), 4);
    EXPECT_EQ(enabled(), (L{Nav::First, Nav::Prior, Nav::Add, Nav::Delete, Nav::Edit, Nav::Refresh}));
    navigator->press(Nav::Edit);
    EXPECT_EQ(enabled(), (L{Nav::First, Nav::Prior, Nav::Save, Nav::Cancel}));
    rows->close();
    EXPECT_TRUE(enabled().isEmpty());
}

TEST_F(NavigatorFixture, AddSaveCancelAndDeleteWorkOnTheRows)
{
    navigator->press(Nav::Add);
    EXPECT_EQ(rows->state(), DataSet::State::Insert);
    // The five stored rows plus the new one, which the grid shows before it is saved.
    EXPECT_EQ(grid->model()->rowCount(), 6);
    rows->setValue(QStringLiteral("ID"), 77);
    rows->setValue(QStringLiteral("NAZWA"), QStringLiteral("SZABLON"));
    QTest::mouseClick(navigator->button(Nav::Save), Qt::LeftButton);
    EXPECT_EQ(db.stored(77, QStringLiteral("NAZWA")).toString(), QStringLiteral("SZABLON"));

    navigator->press(Nav::Edit);
    rows->setValue(QStringLiteral("NAZWA"), QStringLiteral("ZMIANA"));
    navigator->press(Nav::Cancel);
    EXPECT_EQ(db.stored(77, QStringLiteral("NAZWA")).toString(), QStringLiteral("SZABLON"));
    // The saved row is the sixth, so index 5; column 0 is NAZWA, the grid's single column.
    EXPECT_EQ(grid->model()->index(5, 0).data().toString(), QStringLiteral("SZABLON"));

    // Deleting asks first; a No keeps the row.
    int asked = 0;
    // Captured by reference, so the test can change the reply between two presses.
    bool answer = false;
    navigator->setConfirmDelete([&] {
        ++asked;
        return answer;
    });
    navigator->press(Nav::Delete);
    EXPECT_EQ(rows->rowCount(), 6);
    answer = true;
    navigator->press(Nav::Delete);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(rows->rowCount(), 5);
    EXPECT_FALSE(db.stored(77, QStringLiteral("NAZWA")).isValid());
    EXPECT_EQ(grid->model()->rowCount(), 5);
}
