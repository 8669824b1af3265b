// The two ways a table's columns are counted: by real index, hidden columns included (what the model
// and the layouts in siatka.ini use), and by position among the columns shown, in displayed order.
#pragma once

class QTableView;

namespace kalvora::widgets
{

// The real index of the column shown at position `shownIndex`; -1 when fewer columns are shown.
int realColumnIndex(const QTableView &table, int shownIndex);

// The position among the shown columns of the real column `realIndex`; -1 for a hidden column.
int shownColumnIndex(const QTableView &table, int realIndex);

} // namespace kalvora::widgets
