// Bands of a template: horizontal strips that hold objects. Data bands repeat
// for the rows of a data set and carry their headings and detail lists.
#pragma once

#include "platform/report/objects.h"

#include <functional>
#include <memory>
#include <vector>

namespace kalvora::report
{

class Context;

class Band
{
public:
    explicit Band(QString name = {}, qreal heightMm = 0) : name_(std::move(name)), height_(heightMm) {}
    virtual ~Band() = default;

    const QString &name() const { return name_; }
    qreal height() const { return height_; }
    void setHeight(qreal heightMm) { height_ = heightMm; }

    // Lets a band taller than the room left on the page continue on the next one,
    // cut between lines of its text.
    bool allowSplit() const { return allowSplit_; }
    void setAllowSplit(bool allow) { allowSplit_ = allow; }

    bool isVisible() const { return visible_; }
    void setVisible(bool visible) { visible_ = visible; }
    // Asked for every printing of the band (e.g. "only when the visit has a description").
    void setPrintIf(std::function<bool(const Context &)> condition) { printIf_ = std::move(condition); }
    bool shouldPrint(const Context &context) const;

    // For a page header: false leaves the first page without it.
    bool printOnFirstPage() const { return printOnFirstPage_; }
    void setPrintOnFirstPage(bool print) { printOnFirstPage_ = print; }

    template <typename T, typename... Args> T &add(Args &&...args)
    {
        auto object = std::make_unique<T>(std::forward<Args>(args)...);
        T &ref = *object;
        objects_.push_back(std::move(object));
        return ref;
    }
    const std::vector<std::unique_ptr<ReportObject>> &objects() const { return objects_; }
    ReportObject *find(const QString &objectName) const;

    // A band printed right after this one, whenever this one prints.
    Band &addChild(QString name = {}, qreal heightMm = 0);
    Band *child() const { return child_.get(); }

private:
    QString name_;
    qreal height_;
    bool allowSplit_ = false;
    bool visible_ = true;
    bool printOnFirstPage_ = true;
    std::function<bool(const Context &)> printIf_;
    std::vector<std::unique_ptr<ReportObject>> objects_;
    std::unique_ptr<Band> child_;
};

// A band printed once per row of a data set (once in all without one). Its
// header and footer print only when there are rows, so an empty list prints
// nothing, not even its heading. Details print after each row.
class DataBand : public Band
{
public:
    explicit DataBand(QString dataSet = {}, QString name = {}, qreal heightMm = 0)
        : Band(std::move(name), heightMm), dataSet_(std::move(dataSet))
    {
    }

    const QString &dataSet() const { return dataSet_; }

    Band &addHeader(QString name = {}, qreal heightMm = 0);
    Band &addFooter(QString name = {}, qreal heightMm = 0);
    Band *header() const { return header_.get(); }
    Band *footer() const { return footer_.get(); }

    DataBand &addDetail(QString dataSet, QString name = {}, qreal heightMm = 0);
    const std::vector<std::unique_ptr<DataBand>> &details() const { return details_; }

private:
    QString dataSet_;
    std::unique_ptr<Band> header_;
    std::unique_ptr<Band> footer_;
    std::vector<std::unique_ptr<DataBand>> details_;
};

} // namespace kalvora::report
