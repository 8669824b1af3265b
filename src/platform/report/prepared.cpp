/*
 * Answers questions about prepared pages by walking their items in stored order: which carry a
 * given name, and which printable texts overflow.
 */
#include "platform/report/prepared.h"

#include <QSet>

namespace kalvora::report
{

// The pointers lead into this page's own items, so they dangle once that list changes or the page
// goes.
QVector<const PreparedItem *> PreparedPage::itemsNamed(const QString &objectName) const
{
    QVector<const PreparedItem *> found;
    for (const auto &item : items) {
        if (item.objectName == objectName)
            found.append(&item);
    }
    return found;
}

QStringList PreparedReport::overflowingTexts() const
{
    QStringList texts;
    QSet<const Drawable *> seen; // a text cut between pages is one text
    for (const auto &page : pages) {
        for (const auto &item : page.items) {
            if (item.drawable && item.printable && item.drawable->overflows() &&
                !seen.contains(item.drawable.get())) {
                // Keyed by drawable, not by wording: two drawables with equal text give two
                // entries.
                seen.insert(item.drawable.get());
                texts.append(item.text());
            }
        }
    }
    return texts;
}

} // namespace kalvora::report
