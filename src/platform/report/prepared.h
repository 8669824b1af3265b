// Prepared pages: the result of laying a report out, pages of positioned
// drawables whose page numbers are filled in, ready to paint anywhere.
#pragma once

#include "platform/report/drawable.h"

#include <QMarginsF>
#include <QSizeF>
#include <QStringList>
#include <QVector>

namespace kalvora::report
{

struct PageSetup {
    QSizeF sizeMm{210, 297};
    QMarginsF marginsMm{10, 10, 10, 10};

    static PageSetup a4Portrait(QMarginsF margins = {10, 10, 10, 10}) { return {{210, 297}, margins}; }
    static PageSetup a5Landscape(QMarginsF margins = {10, 10, 10, 10}) { return {{210, 148}, margins}; }
    QRectF printableMm() const { return QRectF(QPointF(0, 0), sizeMm).marginsRemoved(marginsMm); }
};

struct PreparedItem {
    QString objectName;
    QRectF rectMm; // on the page
    // The window of the content shown here: a part when the object was cut.
    qreal from = 0;
    qreal to = 0;
    bool printable = true;
    DrawablePtr drawable;

    QString text() const { return drawable ? drawable->text() : QString(); }
};

struct PreparedPage {
    QVector<PreparedItem> items;

    // Items of one template object, in the order they were placed.
    QVector<const PreparedItem *> itemsNamed(const QString &objectName) const;
};

struct PreparedReport {
    PageSetup page;
    QVector<PreparedPage> pages;

    int pageCount() const { return int(pages.size()); }
    bool fitsOnOnePage() const { return pages.size() <= 1; }
    // The texts that do not fit their boxes even in their smallest type, in page order.
    QStringList overflowingTexts() const;
};

} // namespace kalvora::report
