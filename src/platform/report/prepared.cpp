/*
 * Finds placed items by exact name, returning pointers into the page's own list, valid only while
 * it is unchanged.
 */
#include "platform/report/prepared.h"

namespace kalvora::report
{

QVector<const PreparedItem *> PreparedPage::itemsNamed(const QString &objectName) const
{
    QVector<const PreparedItem *> found;
    for (const auto &item : items) {
        if (item.objectName == objectName)
            found.append(&item);
    }
    return found;
}

} // namespace kalvora::report
