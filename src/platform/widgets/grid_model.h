// The table model behind a data grid: rows come from the data set's cursor only as far as the view
// scrolls, columns from the grid's column definitions; tick boxes and in-place edits write the field.
#pragma once

#include "platform/widgets/grid_column.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QSet>
#include <functional>

namespace kalvora::db
{
class DataSet;
}

namespace kalvora::widgets
{

class DataSetLink;

// Colours of one data row; an invalid colour keeps the grid's own.
struct RowColors {
    QColor text;
    QColor background;
};

class GridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using RowColorFunction = std::function<RowColors(int row)>;
    using EditAllowedFunction = std::function<bool(int row, int column)>;

    // Rows fetched per step when the view asks for more.
    static constexpr int fetchStep = 64;

    explicit GridModel(QObject *parent = nullptr);
    ~GridModel() override;

    void setDataSet(db::DataSet *dataSet);
    db::DataSet *dataSet() const;
    DataSetLink *link() const { return link_; }

    void setColumns(const QList<GridColumn> &columns);
    const QList<GridColumn> &columns() const { return columns_; }
    const GridColumn &column(int index) const { return columns_.at(index); }

    // Rows the view shows at once (0: unknown). A data set reopened under the view comes with this many
    // rows fetched, so that the view lays its rows out once and not first for one row and then again.
    void setFirstScreen(int rows) { firstScreen_ = qMax(0, rows); }
    // Whether the `rows` first rows of a data set reopened under the view may take the places of the
    // rows shown, row for row, instead of all going and the new ones coming (asked at each reopening;
    // without it they always go and come). The view keeps its selection, current index and layout then.
    void setInPlaceReplacement(std::function<bool(int rows)> allowed)
    {
        inPlaceAllowed_ = std::move(allowed);
    }

    void setRowColorFunction(RowColorFunction f);
    void setEditAllowedFunction(EditAllowedFunction f);

    // Rows of the model are the data set's fetched rows, plus the row being inserted (shown where it
    // will stand once posted) while there is one. Without a pending insert the two numberings agree.
    int pendingRow() const { return pending_; }
    // True while rows are being added, removed or reset: a current index the view moves meanwhile is
    // the view's bookkeeping, not the user's choice.
    bool isRestructuring() const { return restructuring_ > 0; }
    // True while every row is being taken away and the data set's rows shown anew (rowsReplaced
    // follows): the rows removed meanwhile are not a row the user deleted.
    bool isReplacingRows() const { return replacing_; }
    int modelRowOf(int dataSetRow) const;
    int dataSetRowOf(int modelRow) const; // -1 for the pending row

    // Makes the data set's current row the one shown at modelRow; leaving a pending insert posts it
    // when it was changed and drops it when not.
    void moveTo(int modelRow);

    // The value of a column's field in a row (for colour callbacks and windows).
    QVariant value(int row, const QString &field) const;

    // Tick boxes of columns without a field are kept here, per row; they are cleared whenever the
    // data set is reopened, because the rows they belonged to are gone.
    bool isChecked(int row, int column) const;
    void setChecked(int row, int column, bool checked);
    int checkedCount(int column) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    // Takes in rows the data set fetched on its own (a locate far down) before the view looks at them.
    void catchUp();
    void fetchMore(const QModelIndex &parent) override;

signals:
    // A cell was changed by the user (tick box toggled or in-place edit finished).
    void cellEdited(int row, int column);
    // A row being inserted appeared at this model row.
    void pendingRowShown(int row);
    // Every row was taken away and the data set's rows shown in their place (the data set was opened,
    // closed or requeried); the columns stayed.
    void rowsReplaced();

private:
    void onReset();
    bool replaceInPlace();
    void onRowsAdded(int first, int last);
    void onRowsRemoved(int first, int last);
    void onRowChanged(int row);
    void onStateChanged();
    QVariant cellValue(int modelRow, int field) const;
    int pendingPosition() const;
    void resolveFields();
    bool fieldChecked(const QVariant &stored, const GridColumn &column) const;

    DataSetLink *link_;
    QList<GridColumn> columns_;
    QList<int> fieldIndexes_;
    QList<int> fieldScales_;
    int rows_ = 0;     // fetched rows of the data set
    int pending_ = -1; // model row of the row being inserted
    int restructuring_ = 0;
    bool replacing_ = false;
    int firstScreen_ = 0;
    RowColorFunction rowColors_;
    EditAllowedFunction editAllowed_;
    std::function<bool(int)> inPlaceAllowed_;
    QList<QSet<int>> ownTicks_;
};

} // namespace kalvora::widgets
