// What a template's expressions see while a report is laid out: the data sets
// by name with their current rows, the printing date and the page numbers.
#pragma once

#include <QDate>
#include <QHash>
#include <QString>
#include <QVariant>
#include <stdexcept>

namespace kalvora::report
{

class RowSource;

// A template that names a data set or field the report does not have.
class ReportError : public std::runtime_error
{
public:
    explicit ReportError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

// How field values print: dates as yyyy-MM-dd, times to the second, numbers
// with a decimal comma, null as nothing.
QString formatValue(const QVariant &value);

class Context
{
public:
    void addDataSet(const QString &name, RowSource *rows);
    RowSource *dataSet(const QString &name) const;

    void setDate(const QDateTime &now) { now_ = now; }
    QDateTime now() const { return now_; }

    // The current value of a field; throws ReportError for an unknown name.
    QVariant value(const QString &dataSet, const QString &field) const;
    QString text(const QString &dataSet, const QString &field) const;
    bool isEmpty(const QString &dataSet, const QString &field) const;

    // Replaces [Set."FIELD"], [Date] and [Time]. Page numbers stay as written
    // until the page count is known (see expandPageTokens).
    QString expand(const QString &text) const;

private:
    QHash<QString, RowSource *> sets_; // by the name in lower case
    QHash<QString, RowSource *> exactNames_;
    QDateTime now_;
};

bool hasPageTokens(const QString &text);
// [Page], [Page#], [TotalPages], [TotalPages#].
QString expandPageTokens(QString text, int page, int totalPages);

} // namespace kalvora::report
