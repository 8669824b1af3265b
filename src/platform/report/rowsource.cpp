/*
 * Keeps a table in memory and walks it through a list of row indexes, so filtering leaves the rows
 * themselves where they are. Linking and first() rebuild that list from the master's current row;
 * next(), atEnd() and value() work on the list and a position in it. Once the master has moved,
 * first() must run again before the detail rows match it.
 */
#include "platform/report/rowsource.h"

namespace kalvora::report
{

MemoryRows::MemoryRows(QStringList columns) : columns_(std::move(columns)) {}

void MemoryRows::setColumns(QStringList columns)
{
    columns_ = std::move(columns);
}

void MemoryRows::addRow(QVariantList values)
{
    // A short row is padded with null values and a long one cut, to the number of columns set at
    // this moment.
    values.resize(columns_.size());
    rows_.append(std::move(values));
    // A linked source picks its rows at first(); an unlinked one shows them all.
    if (!master_)
        visible_.append(int(rows_.size() - 1));
}

void MemoryRows::clear()
{
    rows_.clear();
    visible_.clear();
    position_ = 0;
}

void MemoryRows::linkTo(const RowSource *master, QString masterField, QString detailField)
{
    master_ = master;
    masterField_ = std::move(masterField);
    detailField_ = std::move(detailField);
    collectVisibleRows();
}

void MemoryRows::collectVisibleRows()
{
    visible_.clear();
    const int detail = columnIndex(detailField_);
    // Without a master, or when the detail field is not a column, the rows all stay visible.
    const bool filtered = master_ && detail >= 0;
    const QVariant key = filtered && !master_->atEnd() ? master_->value(masterField_) : QVariant();
    for (int i = 0; i < rows_.size(); ++i) {
        // A null key, also used when the master is at its end, matches no row; key 7 against 7, 3,
        // 7 leaves indexes 0 and 2.
        if (!filtered || (!key.isNull() && rows_[i][detail] == key))
            visible_.append(i);
    }
}

void MemoryRows::first()
{
    collectVisibleRows();
    position_ = 0;
}

void MemoryRows::next()
{
    if (position_ < visible_.size())
        ++position_;
}

bool MemoryRows::atEnd() const
{
    return position_ >= visible_.size();
}

int MemoryRows::rowCount() const
{
    return int(visible_.size());
}

bool MemoryRows::hasField(const QString &name) const
{
    return columnIndex(name) >= 0;
}

QVariant MemoryRows::value(const QString &field) const
{
    const int column = columnIndex(field);
    if (column < 0 || atEnd())
        return {};
    return rows_[visible_[position_]][column];
}

int MemoryRows::columnIndex(const QString &name) const
{
    if (name.isEmpty())
        return -1;
    for (int i = 0; i < columns_.size(); ++i) {
        if (columns_[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

} // namespace kalvora::report
