// Shown positions and real indices of a table's columns, with columns hidden and moved by the user:
// each is the other's inverse, and a hidden column has no shown position.
#include "platform/widgets/shown_columns.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <gtest/gtest.h>

namespace
{

using kalvora::widgets::realColumnIndex;
using kalvora::widgets::shownColumnIndex;

struct Layout {
    const char *name;
    QList<int> hidden;
    QList<std::pair<int, int>> moves; // visual from, visual to
    QList<int> shownReal;             // the real index at each shown position
};

TEST(ShownColumns, RealAndShownIndicesAreEachOthersInverse)
{
    const Layout layouts[] = {
        {"all shown", {}, {}, {0, 1, 2, 3, 4}},
        {"first hidden", {0}, {}, {1, 2, 3, 4}},
        {"two hidden", {1, 3}, {}, {0, 2, 4}},
        {"moved", {}, {{4, 0}}, {4, 0, 1, 2, 3}},
        {"moved and hidden", {2}, {{0, 4}}, {1, 3, 4, 0}},
        {"all hidden", {0, 1, 2, 3, 4}, {}, {}},
    };
    for (const Layout &l : layouts) {
        SCOPED_TRACE(l.name);
        QStandardItemModel model(2, 5);
        QTableView table;
        table.setModel(&model);
        for (const auto &[from, to] : l.moves)
            table.horizontalHeader()->moveSection(from, to);
        for (int c : l.hidden)
            table.setColumnHidden(c, true);

        for (int shown = 0; shown < l.shownReal.size(); ++shown) {
            EXPECT_EQ(realColumnIndex(table, shown), l.shownReal[shown]) << "shown " << shown;
            EXPECT_EQ(shownColumnIndex(table, l.shownReal[shown]), shown) << "shown " << shown;
        }
        EXPECT_EQ(realColumnIndex(table, int(l.shownReal.size())), -1) << "past the last shown";
        EXPECT_EQ(realColumnIndex(table, -1), -1);
        for (int c : l.hidden)
            EXPECT_EQ(shownColumnIndex(table, c), -1) << "hidden " << c;
        EXPECT_EQ(shownColumnIndex(table, 5), -1) << "no such column";
        EXPECT_EQ(shownColumnIndex(table, -1), -1);
    }
}

} // namespace
