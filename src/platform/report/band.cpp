/*
 * Decides whether a band prints, finds objects by name and attaches the child, heading, footer and
 * detail bands, each owned by the band it was added to.
 */
#include "platform/report/band.h"

namespace kalvora::report
{

bool Band::shouldPrint(const Context &context) const
{
    return visible_ && (!printIf_ || printIf_(context));
}

ReportObject *Band::find(const QString &objectName) const
{
    for (const auto &object : objects_) {
        if (object->name() == objectName)
            return object.get();
    }
    return child_ ? child_->find(objectName) : nullptr;
}

Band &Band::addChild(QString name, qreal heightMm)
{
    // A second call destroys the earlier child, so references to it dangle.
    child_ = std::make_unique<Band>(std::move(name), heightMm);
    return *child_;
}

Band &DataBand::addHeader(QString name, qreal heightMm)
{
    header_ = std::make_unique<Band>(std::move(name), heightMm);
    return *header_;
}

Band &DataBand::addFooter(QString name, qreal heightMm)
{
    footer_ = std::make_unique<Band>(std::move(name), heightMm);
    return *footer_;
}

DataBand &DataBand::addDetail(QString dataSet, QString name, qreal heightMm)
{
    // Held by pointer, so references returned earlier survive the vector growing.
    details_.push_back(std::make_unique<DataBand>(std::move(dataSet), std::move(name), heightMm));
    return *details_.back();
}

} // namespace kalvora::report
