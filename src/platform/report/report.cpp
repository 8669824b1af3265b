/*
 * Holds a report template and hands it to LayoutPass for laying out. The single bands are created
 * when first asked for, while data bands are added in printing order and may nest details. Lookup
 * by name walks all of these without creating a band, and the first match wins if a name is
 * repeated.
 */
#include "platform/report/report.h"

#include "platform/report/layoutpass.h"

namespace kalvora::report
{

namespace
{

// Asking for a band is enough to make it part of the report; later calls return the same one.
Band &ensure(std::unique_ptr<Band> &band)
{
    if (!band)
        band = std::make_unique<Band>();
    return *band;
}

// Searches the band itself, then its header and footer, then its details recursively, so an outer
// object hides a nested one of the same name.
ReportObject *findIn(const DataBand &band, const QString &name)
{
    if (auto *found = band.find(name))
        return found;
    for (const Band *b : {band.header(), band.footer()}) {
        if (b) {
            if (auto *found = b->find(name))
                return found;
        }
    }
    for (const auto &detail : band.details()) {
        if (auto *found = findIn(*detail, name))
            return found;
    }
    return nullptr;
}

} // namespace

Report::Report() = default;
Report::~Report() = default;

Band &Report::reportTitle()
{
    return ensure(title_);
}
Band &Report::pageHeader()
{
    return ensure(pageHeader_);
}
Band &Report::columnHeader()
{
    return ensure(columnHeader_);
}
Band &Report::pageFooter()
{
    return ensure(pageFooter_);
}
Band &Report::reportSummary()
{
    return ensure(summary_);
}

DataBand &Report::addDataBand(QString dataSet, QString name, qreal heightMm)
{
    // The vector holds pointers, so references returned earlier stay valid when it grows.
    dataBands_.push_back(std::make_unique<DataBand>(std::move(dataSet), std::move(name), heightMm));
    return *dataBands_.back();
}

void Report::addDataSet(const QString &name, RowSource *rows)
{
    // Adding a name again replaces its earlier row source.
    dataSets_.insert(name, rows);
}

ReportObject *Report::find(const QString &objectName) const
{
    for (const auto *band :
         {title_.get(), pageHeader_.get(), columnHeader_.get(), pageFooter_.get(), summary_.get()}) {
        if (band) {
            if (auto *found = band->find(objectName))
                return found;
        }
    }
    for (const auto &band : dataBands_) {
        if (auto *found = findIn(*band, objectName))
            return found;
    }
    return nullptr;
}

PreparedReport Report::prepare() const
{
    // Each call runs a new pass over the template as it stands then.
    return LayoutPass(*this).run();
}

} // namespace kalvora::report
