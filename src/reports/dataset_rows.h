// The rows of a database data set as a printout walks them: the report engine knows no database, so
// this adapter lets a band run over an open query (and a detail query follow its master).
#pragma once

#include "platform/report/rowsource.h"

namespace kalvora::db
{
class DataSet;
}

namespace kalvora::reports
{

class DataSetRows : public report::RowSource
{
public:
    explicit DataSetRows(db::DataSet &dataSet) : dataSet_(&dataSet) {}

    void first() override;
    void next() override;
    bool atEnd() const override;
    // Fetches the whole result: a printout reads every row anyway.
    int rowCount() const override;
    bool hasField(const QString &name) const override;
    // Null past the end and for a closed data set, so labels print with empty values.
    QVariant value(const QString &field) const override;

private:
    db::DataSet *dataSet_;
};

// One row copied from the current row of a data set (the patient chosen in a list): a band over it
// prints once, whatever the list's cursor does meanwhile.
report::MemoryRows currentRowOf(const db::DataSet &dataSet);

} // namespace kalvora::reports
