/*
 * Lets the report engine walk a data set through the row-source interface, and copies one row out
 * where a band must not depend on a cursor. The adapter keeps no position of its own: walking it
 * moves the cursor of the data set itself, which must outlive it.
 */
#include "reports/dataset_rows.h"

#include "platform/db/dataset.h"

namespace kalvora::reports
{

void DataSetRows::first()
{
    if (dataSet_->isOpen())
        dataSet_->first();
}

void DataSetRows::next()
{
    if (dataSet_->isOpen())
        dataSet_->next();
}

bool DataSetRows::atEnd() const
{
    return !dataSet_->isOpen() || dataSet_->isEmpty() || dataSet_->eof();
}

int DataSetRows::rowCount() const
{
    if (!dataSet_->isOpen())
        return 0;
    dataSet_->fetchAll();
    return dataSet_->rowCount();
}

bool DataSetRows::hasField(const QString &name) const
{
    return dataSet_->hasField(name);
}

QVariant DataSetRows::value(const QString &field) const
{
    if (atEnd())
        return {};
    return dataSet_->value(field);
}

report::MemoryRows currentRowOf(const db::DataSet &dataSet)
{
    QStringList columns;
    QVariantList values;
    for (int i = 0; i < dataSet.fieldCount(); ++i) {
        const QString name = dataSet.fieldDef(i).name;
        columns.append(name);
        values.append(dataSet.currentRow() >= 0 ? dataSet.value(name) : QVariant());
    }
    report::MemoryRows rows(columns);
    // Without a current row the result keeps its column names but has no rows, so a band over it
    // prints nothing.
    if (dataSet.currentRow() >= 0)
        rows.addRow(values);
    return rows;
}

} // namespace kalvora::reports
