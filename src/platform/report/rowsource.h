// The rows a data band walks: an interface that database data sets and plain
// in-memory tables both offer, so the report engine knows neither.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace kalvora::report
{

// A cursor over rows. The engine calls first() before walking a band, then
// next() until atEnd(). A detail source follows the current row of its master
// by itself (a linked data set re-reads its rows when first() is called).
class RowSource
{
public:
    virtual ~RowSource() = default;

    virtual void first() = 0;
    virtual void next() = 0;
    virtual bool atEnd() const = 0;
    // Rows the source holds now (for a detail source: for the current master row).
    virtual int rowCount() const = 0;
    virtual bool hasField(const QString &name) const = 0;
    // The current row's value; a null QVariant for a null value.
    virtual QVariant value(const QString &field) const = 0;
};

// Rows kept in memory: column names and values. It can follow a master source,
// keeping only the rows whose detail field equals the master's current value.
class MemoryRows : public RowSource
{
public:
    explicit MemoryRows(QStringList columns = {});

    void setColumns(QStringList columns);
    void addRow(QVariantList values);
    void clear();
    // Rows are then filtered by detailField == master.value(masterField) at first().
    void linkTo(const RowSource *master, QString masterField, QString detailField);

    void first() override;
    void next() override;
    bool atEnd() const override;
    int rowCount() const override;
    bool hasField(const QString &name) const override;
    QVariant value(const QString &field) const override;

private:
    int columnIndex(const QString &name) const;
    void collectVisibleRows();

    QStringList columns_;
    QVector<QVariantList> rows_;
    QVector<int> visible_;
    int position_ = 0;
    const RowSource *master_ = nullptr;
    QString masterField_;
    QString detailField_;
};

} // namespace kalvora::report
