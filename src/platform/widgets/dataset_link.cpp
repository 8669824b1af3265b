/*
 * Passes one data set's signals on to the widgets and answers their questions about it. Each
 * accessor first checks that a data set is there; with none, reads fall back to neutral answers
 * such as 0 rows, row -1 or an empty value, so callers need no null checks. Writes go to the
 * current row, so a caller picks the row with setCurrentRow() before calling setCurrentValue().
 */
#include "platform/widgets/dataset_link.h"

#include "platform/db/dataset.h"

namespace kalvora::widgets
{

DataSetLink::DataSetLink(QObject *parent) : QObject(parent) {}

void DataSetLink::setDataSet(db::DataSet *dataSet)
{
    if (dataSet_ == dataSet)
        return;
    // The lambdas in wire() have the link as their context object, so this one call drops them
    // along with the plain connections. No signal announces the change of data set;
    // GridModel::setDataSet() runs its own reset afterwards.
    if (dataSet_)
        disconnect(dataSet_, nullptr, this, nullptr);
    dataSet_ = dataSet;
    wire();
}

db::DataSet *DataSetLink::dataSet() const
{
    return dataSet_;
}

void DataSetLink::wire()
{
    if (!dataSet_)
        return;
    using db::DataSet;
    // Opening and closing announce reset() as well, just before opened() and closed().
    connect(dataSet_, &DataSet::reset, this, &DataSetLink::reset);
    connect(dataSet_, &DataSet::rowsFetched, this, &DataSetLink::rowsAdded);
    // A row inserted or removed anywhere but the end shifts the rows after it: rebuild.
    connect(dataSet_, &DataSet::rowsInserted, this, [this](int from, int to) {
        // With 6 rows now counted, an insertion ending at row 5 passes as added, one ending at row
        // 2 gives a reset.
        if (to == rowCount() - 1)
            emit rowsAdded(from, to);
        else
            emit reset();
    });
    connect(dataSet_, &DataSet::rowsRemoved, this, &DataSetLink::rowsRemoved);
    connect(dataSet_, &DataSet::rowChanged, this, &DataSetLink::rowChanged);
    connect(dataSet_, &DataSet::currentRowChanged, this, &DataSetLink::currentRowChanged);
    connect(dataSet_, &DataSet::stateChanged, this, [this] {
        // Leaving edit state (post or cancel) changes what the current row shows.
        if (dataSet_ && dataSet_->currentRow() >= 0)
            emit rowChanged(dataSet_->currentRow());
        emit stateChanged();
    });
    connect(dataSet_, &DataSet::fieldChanged, this, &DataSetLink::fieldChanged);
    // A QPointer is already cleared when destroyed() is emitted, so whoever handles this reset
    // finds the link closed with 0 rows.
    connect(dataSet_, &QObject::destroyed, this, &DataSetLink::reset);
}

bool DataSetLink::isOpen() const
{
    return dataSet_ && dataSet_->isOpen();
}

int DataSetLink::rowCount() const
{
    return isOpen() ? dataSet_->rowCount() : 0;
}

bool DataSetLink::allFetched() const
{
    // Nothing open counts as fully fetched, which keeps a view from asking for more.
    return !isOpen() || dataSet_->allFetched();
}

void DataSetLink::fetchMore(int count)
{
    if (!isOpen() || dataSet_->allFetched())
        return;
    // The argument is a row index, not a count: with 50 rows and count 100 it is 149.
    dataSet_->ensureFetched(dataSet_->rowCount() + count - 1);
}

int DataSetLink::fieldIndex(const QString &name) const
{
    return dataSet_ ? dataSet_->fieldIndex(name) : -1;
}

int DataSetLink::numericScale(int field) const
{
    if (!isOpen() || field < 0 || field >= dataSet_->fieldCount())
        return 0;
    const db::FieldDef &def = dataSet_->fieldDef(field);
    return def.type == db::FieldType::Numeric ? def.scale : 0;
}

QVariant DataSetLink::value(int row, int field) const
{
    if (!isOpen() || field < 0 || field >= dataSet_->fieldCount() || row < 0 || row >= dataSet_->rowCount())
        return {};
    // The row being edited shows what has been typed, not what is stored. A row being inserted is not
    // among the fetched rows until it is posted, so the current row then shows its stored values.
    if (row == dataSet_->currentRow() && dataSet_->state() == db::DataSet::State::Edit)
        return dataSet_->field(field).toVariant();
    return dataSet_->value(row, field);
}

int DataSetLink::currentRow() const
{
    return isOpen() ? dataSet_->currentRow() : -1;
}

void DataSetLink::setCurrentRow(int row)
{
    if (!isOpen() || row == dataSet_->currentRow())
        return;
    dataSet_->moveTo(row);
}

bool DataSetLink::isEditing() const
{
    if (!dataSet_)
        return false;
    const auto s = dataSet_->state();
    return s == db::DataSet::State::Edit || s == db::DataSet::State::Insert;
}

bool DataSetLink::isInserting() const
{
    return dataSet_ && dataSet_->state() == db::DataSet::State::Insert;
}

int DataSetLink::editRow() const
{
    return isEditing() ? dataSet_->editRow() : -1;
}

void DataSetLink::finishPending()
{
    if (!isEditing())
        return;
    if (dataSet_->isModified())
        dataSet_->post();
    else
        dataSet_->cancel();
}

bool DataSetLink::hasCurrent() const
{
    // An insert into an empty data set has no current row, yet there is a row to show and write,
    // hence the second test.
    return isOpen() && (dataSet_->currentRow() >= 0 || isEditing());
}

QVariant DataSetLink::currentValue(int field) const
{
    if (!hasCurrent() || field < 0 || field >= dataSet_->fieldCount())
        return {};
    return dataSet_->field(field).toVariant();
}

void DataSetLink::setCurrentValue(int field, const QVariant &value)
{
    if (!hasCurrent() || field < 0)
        return;
    // Edit state is entered only from browsing, so a pending edit or insert simply goes on and
    // takes the value.
    if (!isEditing())
        dataSet_->edit();
    dataSet_->setValue(field, value);
}

} // namespace kalvora::widgets
