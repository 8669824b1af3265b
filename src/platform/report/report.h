// A banded report template: page setup, the bands from title to footer and the
// data sets they print. prepare() lays it out into pages before anything is painted.
#pragma once

#include "platform/report/band.h"
#include "platform/report/context.h"
#include "platform/report/prepared.h"

#include <QDateTime>
#include <QHash>
#include <functional>
#include <memory>
#include <vector>

namespace kalvora::report
{

class RowSource;

// A template is built in code, once, by the window that prints it:
//
//     Report card;
//     card.setPage(PageSetup::a5Landscape());
//     card.addDataSet("frxDBDataset2", &diagnoses);          // any RowSource
//     auto &page = card.pageHeader();
//     page.setHeight(20);
//     page.add<TextObject>("Strona", QRectF(150, 14, 40, 5), "Strona:[Page]/[TotalPages#]");
//     auto &rows = card.addDataBand("frxDBDataset2", "Rozpoznania", 5);
//     rows.addHeader("Naglowek", 6).add<TextObject>("R", QRectF(0, 0, 190, 5), "Rozpoznanie");
//     rows.add<TextObject>("KOD", QRectF(10, 0, 20, 5), "[frxDBDataset2.\"KOD\"]");
//     PreparedReport pages = card.prepare();   // then preview, print or exportPdf
class Report
{
public:
    Report();
    ~Report();
    Report(const Report &) = delete;
    Report &operator=(const Report &) = delete;

    PageSetup &page() { return page_; }
    const PageSetup &page() const { return page_; }
    void setPage(PageSetup page) { page_ = page; }

    // Each is made on first use; a report without one simply has none.
    Band &reportTitle();
    Band &pageHeader();
    Band &columnHeader();
    Band &pageFooter();
    Band &reportSummary();

    // Top-level data bands print one after another, each over its own data set.
    DataBand &addDataBand(QString dataSet, QString name = {}, qreal heightMm = 0);

    // Data sets are not owned; they must outlive prepare().
    void addDataSet(const QString &name, RowSource *rows);
    // The printing date of [Date]; the current time unless set (tests fix it).
    void setClock(std::function<QDateTime()> clock) { clock_ = std::move(clock); }

    // The object of that name in any band (to change its text or hide it).
    ReportObject *find(const QString &objectName) const;
    template <typename T> T *find(const QString &objectName) const
    {
        return dynamic_cast<T *>(find(objectName));
    }

    // Lays the report out; throws ReportError for a template naming an unknown
    // data set or field.
    PreparedReport prepare() const;

private:
    friend class LayoutPass;

    PageSetup page_;
    std::unique_ptr<Band> title_, pageHeader_, columnHeader_, pageFooter_, summary_;
    std::vector<std::unique_ptr<DataBand>> dataBands_;
    QHash<QString, RowSource *> dataSets_;
    std::function<QDateTime()> clock_;
};

} // namespace kalvora::report
