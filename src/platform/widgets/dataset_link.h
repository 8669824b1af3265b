// The one place where the widgets meet a data set: row and field access, the cursor, editing, and
// the data set's notifications turned into the few the widgets react to.
#pragma once

#include <QObject>
#include <QPointer>
#include <QVariant>

namespace kalvora::db
{
class DataSet;
}

namespace kalvora::widgets
{

class DataSetLink : public QObject
{
    Q_OBJECT
public:
    explicit DataSetLink(QObject *parent = nullptr);

    void setDataSet(db::DataSet *dataSet);
    db::DataSet *dataSet() const;

    bool isOpen() const;
    // Rows fetched from the cursor so far (plus a row being inserted).
    int rowCount() const;
    bool allFetched() const;
    // Fetches at most count further rows.
    void fetchMore(int count);

    int fieldIndex(const QString &name) const;
    // Decimals of a NUMERIC/DECIMAL field, 0 for any other.
    int numericScale(int field) const;
    QVariant value(int row, int field) const;

    int currentRow() const;
    void setCurrentRow(int row);

    bool isEditing() const;
    bool isInserting() const;
    // Where a pending edit or insert stands (see DataSet::editRow), -1 when browsing.
    int editRow() const;
    // Posts a pending row that was changed and drops one that was not, as leaving it does.
    void finishPending();
    // The current row's value as a bound control shows it: while editing or inserting, the pending one.
    QVariant currentValue(int field) const;
    // True when a bound control has something to show and write: a current row or a row being inserted.
    bool hasCurrent() const;
    // Writes a field of the current row, putting the data set into edit state when it is browsing.
    void setCurrentValue(int field, const QVariant &value);

signals:
    // Opened, closed or requeried: every row may differ.
    void reset();
    void rowsAdded(int first, int last);
    void rowsRemoved(int first, int last);
    void rowChanged(int row);
    void currentRowChanged(int row);
    void stateChanged();
    void fieldChanged(int field);

private:
    void wire();

    QPointer<db::DataSet> dataSet_;
};

} // namespace kalvora::widgets
