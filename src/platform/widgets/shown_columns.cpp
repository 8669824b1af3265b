/*
 * Converts column numbers both ways by walking the header in displayed order and counting only
 * visible columns, so neither hidden nor moved columns upset the result.
 */
#include "platform/widgets/shown_columns.h"

#include <QHeaderView>
#include <QTableView>

namespace kalvora::widgets
{

int realColumnIndex(const QTableView &table, int shownIndex)
{
    const QHeaderView *header = table.horizontalHeader();
    int shown = -1;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int real = header->logicalIndex(visual);
        // The counter moves only for visible columns: in an unmoved header with just column 0
        // hidden, position 0 gives real index 1.
        if (!table.isColumnHidden(real) && ++shown == shownIndex)
            return real;
    }
    return -1;
}

int shownColumnIndex(const QTableView &table, int realIndex)
{
    const QHeaderView *header = table.horizontalHeader();
    if (realIndex < 0 || realIndex >= header->count() || table.isColumnHidden(realIndex))
        return -1;
    int shown = 0;
    for (int visual = 0; visual < header->visualIndex(realIndex); ++visual)
        if (!table.isColumnHidden(header->logicalIndex(visual)))
            ++shown;
    return shown;
}

} // namespace kalvora::widgets
