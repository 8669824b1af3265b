/*
 * Presents a data set as table rows for a view, fetching in steps and writing edits back through
 * the link. The view counts model rows: the rows_ data set rows already announced to it, plus one
 * extra row at pending_ while a row is being inserted. modelRowOf() and dataSetRowOf() convert
 * between the two numberings. The link's signals drive the changes: each handler compares the
 * link's row count with rows_ and announces the difference, or falls back to onReset() when it
 * can't tell which rows changed.
 */
#include "platform/widgets/grid_model.h"

#include "platform/widgets/dataset_link.h"

#include <QScopeGuard>

namespace kalvora::widgets
{

GridModel::GridModel(QObject *parent) : QAbstractTableModel(parent), link_(new DataSetLink(this))
{
    connect(link_, &DataSetLink::reset, this, &GridModel::onReset);
    connect(link_, &DataSetLink::rowsAdded, this, &GridModel::onRowsAdded);
    connect(link_, &DataSetLink::rowsRemoved, this, &GridModel::onRowsRemoved);
    connect(link_, &DataSetLink::rowChanged, this, &GridModel::onRowChanged);
    // The whole row is repainted, not just the field's cell, because the row colours may depend on
    // any field.
    connect(link_, &DataSetLink::fieldChanged, this, [this] {
        if (pending_ >= 0)
            emit dataChanged(index(pending_, 0), index(pending_, int(columns_.size()) - 1));
        else
            onRowChanged(link_->currentRow());
    });
    connect(link_, &DataSetLink::stateChanged, this, &GridModel::onStateChanged);
}

// With pending_ at 2, data set rows 0 and 1 keep their numbers and row 2 is shown as model row 3.
int GridModel::modelRowOf(int dataSetRow) const
{
    return pending_ >= 0 && dataSetRow >= pending_ ? dataSetRow + 1 : dataSetRow;
}

int GridModel::dataSetRowOf(int modelRow) const
{
    if (pending_ < 0 || modelRow < pending_)
        return modelRow;
    // The pending row has no data set row yet, hence -1. With pending_ at 2, model row 3 is data
    // set row 2.
    return modelRow == pending_ ? -1 : modelRow - 1;
}

int GridModel::pendingPosition() const
{
    // Clamped to the rows the view knows: with rows_ at 7, an edit row of 10 gives 7, just after
    // the last one.
    return link_->isInserting() ? qBound(0, link_->editRow(), rows_) : -1;
}

QVariant GridModel::cellValue(int modelRow, int field) const
{
    if (field < 0)
        return {};
    // The second test matters when nothing is pending: pending_ is then -1 and would match a model
    // row of -1.
    if (modelRow == pending_ && pending_ >= 0)
        return link_->currentValue(field);
    return link_->value(dataSetRowOf(modelRow), field);
}

// Makes a model row current before it is written. A row being inserted elsewhere is posted or
// dropped first, which can renumber the target.
void GridModel::moveTo(int modelRow)
{
    if (pending_ < 0) {
        link_->setCurrentRow(modelRow);
        return;
    }
    if (modelRow == pending_)
        return;
    // Both are copied beforehand because finishPending() sends signals whose handlers change
    // pending_ and rows_.
    const int at = pending_;
    const int before = rows_;
    link_->finishPending();
    // Posted, the pending row became a fetched row in its place and the numberings agree again;
    // dropped, the rows below it moved up by one.
    const int target = rows_ > before ? modelRow : (modelRow > at ? modelRow - 1 : modelRow);
    link_->setCurrentRow(qMin(target, rows_ - 1));
}

// Shows or removes the extra row as the data set enters or leaves insert state. Plain edit state
// has no pending position, so it changes nothing here.
void GridModel::onStateChanged()
{
    const int at = pendingPosition();
    // A counter and not a flag, because onRowsAdded() can call onReset() while its own guard is
    // still held. The guard lowers it on every way out.
    ++restructuring_;
    const auto done = qScopeGuard([this] { --restructuring_; });
    if (at >= 0 && pending_ < 0) {
        beginInsertRows({}, at, at);
        // rowCount() depends on pending_, so it has to change between the begin and end calls, as
        // Qt requires of a model.
        pending_ = at;
        endInsertRows();
        emit pendingRowShown(at);
    } else if (at < 0 && pending_ >= 0) {
        const int was = pending_;
        beginRemoveRows({}, was, was);
        pending_ = -1;
        endRemoveRows();
    }
}

GridModel::~GridModel() = default;

void GridModel::setDataSet(db::DataSet *dataSet)
{
    // The link changes its data set silently, so the rows are rebuilt explicitly. This happens
    // even when the same data set is passed again.
    link_->setDataSet(dataSet);
    onReset();
}

db::DataSet *GridModel::dataSet() const
{
    return link_->dataSet();
}

void GridModel::setColumns(const QList<GridColumn> &columns)
{
    ++restructuring_;
    const auto done = qScopeGuard([this] { --restructuring_; });
    // The number of columns may change, so here a full model reset is needed, unlike in onReset().
    beginResetModel();
    columns_ = columns;
    // One set of ticks per column, all empty: ticks made under the old columns are lost.
    ownTicks_ = QList<QSet<int>>(columns_.size());
    resolveFields();
    endResetModel();
}

void GridModel::setRowColorFunction(RowColorFunction f)
{
    rowColors_ = std::move(f);
    // Without rows there is no valid index to report.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, int(columns_.size()) - 1));
}

void GridModel::setEditAllowedFunction(EditAllowedFunction f)
{
    editAllowed_ = std::move(f);
}

// Fills two lists parallel to columns_. Field positions belong to the open data set, so this runs
// again on each reset; a closed data set or a column without a field gives -1, with scale 0.
void GridModel::resolveFields()
{
    fieldIndexes_.clear();
    fieldScales_.clear();
    for (const GridColumn &c : std::as_const(columns_)) {
        const int f = c.field.isEmpty() || !link_->isOpen() ? -1 : link_->fieldIndex(c.field);
        fieldIndexes_.append(f);
        fieldScales_.append(link_->numericScale(f));
    }
}

QVariant GridModel::value(int row, const QString &field) const
{
    if (row < 0 || row >= rowCount())
        return {};
    // Looked up by name rather than in fieldIndexes_, so the field need not be one of the columns.
    return cellValue(row, link_->fieldIndex(field));
}

bool GridModel::isChecked(int row, int column) const
{
    if (column < 0 || column >= columns_.size() || row < 0 || row >= rowCount())
        return false;
    const GridColumn &c = columns_.at(column);
    // The grid's own ticks belong to fetched rows; a row being inserted has none yet.
    if (c.field.isEmpty())
        return ownTicks_.at(column).contains(dataSetRowOf(row));
    const int f = fieldIndexes_.value(column, -1);
    return f >= 0 && fieldChecked(cellValue(row, f), c);
}

void GridModel::setChecked(int row, int column, bool checked)
{
    // Going through setData() keeps the read-only and edit-allowed checks in force; a position out
    // of range gives an invalid index, which is refused there.
    setData(index(row, column), checked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
}

int GridModel::checkedCount(int column) const
{
    int n = 0;
    // Covers the rows shown so far, the pending one included; rows not yet fetched are not
    // counted.
    for (int r = 0; r < rowCount(); ++r)
        n += isChecked(r, column) ? 1 : 0;
    return n;
}

bool GridModel::fieldChecked(const QVariant &stored, const GridColumn &column) const
{
    // A null is unticked, as is any value other than checkedValue, even one that is not
    // uncheckedValue either. Trimming below lets a padded CHAR value match.
    if (stored.isNull())
        return false;
    // Stored values come back as the engine's types (a SMALLINT 1, a CHAR(1) "T"); compare as text so
    // that 1 and "1" are the same tick.
    return stored.toString().trimmed() == column.checkedValue.toString();
}

int GridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : rows_ + (pending_ >= 0 ? 1 : 0);
}

int GridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columns_.size())
        return {};
    const GridColumn &c = columns_.at(index.column());
    const int f = fieldIndexes_.value(index.column(), -1);
    switch (role) {
    case Qt::DisplayRole:
        if (c.kind == GridColumn::Kind::CheckBox || f < 0)
            return {};
        return formatGridValue(cellValue(index.row(), f), c.displayFormat,
                               fieldScales_.value(index.column()));
    case Qt::EditRole:
        // Edited as text whatever the field's type: the item editors Qt would pick for numbers clamp
        // them to a small range, and a null gives no editor at all. The engine converts the text back.
        if (c.kind == GridColumn::Kind::CheckBox)
            return cellValue(index.row(), f);
        return formatGridValue(cellValue(index.row(), f), QString(), fieldScales_.value(index.column()));
    case Qt::CheckStateRole:
        if (c.kind != GridColumn::Kind::CheckBox)
            return {};
        return isChecked(index.row(), index.column()) ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(c.alignment);
    case Qt::ForegroundRole:
    case Qt::BackgroundRole:
        if (rowColors_) {
            // The function receives a model row, which may be the pending one. An invalid colour
            // leaves the view's default in place.
            const RowColors colors = rowColors_(index.row());
            const QColor &color = role == Qt::ForegroundRole ? colors.text : colors.background;
            if (color.isValid())
                return color;
        }
        return {};
    default:
        return {};
    }
}

bool GridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.row() >= rowCount())
        return false;
    // Not const: moveTo() may renumber the rows, so the row is worked out again before the signals
    // go out.
    int row = index.row();
    const int column = index.column();
    const GridColumn &c = columns_.at(column);
    if (c.readOnly)
        return false;
    if (editAllowed_ && !editAllowed_(row, column))
        return false;

    if (c.kind == GridColumn::Kind::CheckBox) {
        if (role != Qt::CheckStateRole)
            return false;
        // Only Qt::Checked, which is 2, ticks the box; a bool true converts to 1 and would untick
        // it.
        const bool checked = value.toInt() == Qt::Checked;
        if (c.field.isEmpty()) {
            // Ticks are stored by data set row, so a pending row appearing above them does not
            // shift them. The pending row itself gives -1 and is refused.
            const int dataRow = dataSetRowOf(row);
            if (dataRow < 0)
                return false;
            if (checked)
                ownTicks_[column].insert(dataRow);
            else
                ownTicks_[column].remove(dataRow);
        } else {
            const int f = fieldIndexes_.value(column, -1);
            if (f < 0)
                return false;
            // The link writes to the current row, so the move must come first.
            moveTo(row);
            link_->setCurrentValue(f, checked ? c.checkedValue : c.uncheckedValue);
            row = pending_ >= 0 ? pending_ : modelRowOf(link_->currentRow());
        }
        // The row's colours may depend on the tick.
        emit dataChanged(this->index(row, 0), this->index(row, int(columns_.size()) - 1));
        emit cellEdited(row, column);
        return true;
    }

    if (role != Qt::EditRole)
        return false;
    const int f = fieldIndexes_.value(column, -1);
    if (f < 0)
        return false;
    // Closing an editor on unchanged text ends here, so the data set does not enter edit state and
    // the cursor stays put.
    if (data(index, Qt::EditRole) == value)
        return true;
    moveTo(row);
    // A cleared cell is written as null, not as an empty string.
    link_->setCurrentValue(f, value.toString().isEmpty() ? QVariant() : value);
    row = pending_ >= 0 ? pending_ : modelRowOf(link_->currentRow());
    emit dataChanged(this->index(row, 0), this->index(row, int(columns_.size()) - 1));
    emit cellEdited(row, column);
    return true;
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && section >= 0 && section < columns_.size()) {
        if (role == Qt::DisplayRole)
            return columns_.at(section).caption;
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    }
    if (orientation == Qt::Vertical && role == Qt::DisplayRole)
        return QString();
    return {};
}

Qt::ItemFlags GridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    const GridColumn &c = columns_.at(index.column());
    // Tick boxes are checkable but not editable, so no text editor opens on them. The edit-allowed
    // function is not asked here but in setData().
    if (!c.readOnly) {
        if (c.kind == GridColumn::Kind::CheckBox)
            f |= Qt::ItemIsUserCheckable;
        else
            f |= Qt::ItemIsEditable;
    }
    return f;
}

bool GridModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && link_->isOpen() && !link_->allFetched();
}

void GridModel::fetchMore(const QModelIndex &parent)
{
    if (parent.isValid())
        return;
    // The link reports the new rows through rowsAdded.
    link_->fetchMore(fetchStep);
}

// Replaces all rows after the data set was opened, closed, requeried or exchanged.
// replaceInPlace() gets the first try; otherwise the old rows are removed and the new ones
// inserted.
void GridModel::onReset()
{
    ++restructuring_;
    // While this is set, onRowsAdded() ignores the rows fetched below, which would otherwise be
    // inserted twice.
    replacing_ = true;
    const auto done = qScopeGuard([this] {
        replacing_ = false;
        --restructuring_;
    });
    if (replaceInPlace()) {
        // Cleared before the signal and not just by the guard, so that a listener that fetches
        // more rows has them inserted normally.
        replacing_ = false;
        emit rowsReplaced();
        return;
    }
    // The rows go and come as rows, not as a reset of the model: the columns are the same, so the
    // view keeps its header as it is and works out none of its sizes again.
    if (const int shown = rowCount(); shown > 0) {
        beginRemoveRows({}, 0, shown - 1);
        rows_ = 0;
        pending_ = -1;
        endRemoveRows();
    }
    // Ticks are kept by row number, and the same numbers now stand for other rows.
    for (QSet<int> &ticks : ownTicks_)
        ticks.clear();
    // Must precede the insertion below, since the view may read the new cells as soon as they are
    // announced.
    resolveFields();
    // The rows fetched here arrive through rowsAdded while the rows are being replaced and join below.
    if (link_->isOpen() && link_->rowCount() < firstScreen_)
        link_->fetchMore(firstScreen_ - link_->rowCount());
    const int rows = link_->isOpen() ? link_->rowCount() : 0;
    const int pending = pendingPosition();
    // With no rows at all nothing is announced, as the range would end at -1.
    if (const int now = rows + (pending >= 0 ? 1 : 0); now > 0) {
        beginInsertRows({}, 0, now - 1);
        rows_ = rows;
        pending_ = pending;
        endInsertRows();
    }
    replacing_ = false;
    emit rowsReplaced();
}

bool GridModel::replaceInPlace()
{
    // Rows shown, a reopened data set in place of their old one, no row being inserted before or
    // after: the new rows take the places of the old ones, and only the difference in number comes
    // or goes at the end.
    const int shown = rows_;
    // Without an inPlaceAllowed_ function the rows are always replaced in full.
    if (shown == 0 || pending_ >= 0 || !link_->isOpen() || pendingPosition() >= 0 || !inPlaceAllowed_)
        return false;
    // Relies on onReset() having set replacing_, so that these rows are not announced on arrival.
    // They are fetched before counting, so the comparison below includes the first screen.
    if (link_->rowCount() < firstScreen_)
        link_->fetchMore(firstScreen_ - link_->rowCount());
    const int rows = link_->rowCount();
    // Nothing shown has been touched yet, so onReset() can still go on with the full replacement.
    if (!inPlaceAllowed_(rows))
        return false;
    for (QSet<int> &ticks : ownTicks_)
        ticks.clear();
    resolveFields();
    // With 40 rows shown and 25 new ones, rows 25 to 39 are removed and 0 to 24 repainted; with 25
    // shown and 40 new, rows 25 to 39 are inserted.
    if (rows < shown) {
        beginRemoveRows({}, rows, shown - 1);
        rows_ = rows;
        endRemoveRows();
    } else if (rows > shown) {
        beginInsertRows({}, shown, rows - 1);
        rows_ = rows;
        endInsertRows();
    }
    if (const int common = qMin(rows, shown); common > 0)
        emit dataChanged(index(0, 0), index(common - 1, int(columns_.size()) - 1));
    return true;
}

void GridModel::catchUp()
{
    // The arguments are ignored; the call announces whatever the link has fetched beyond rows_.
    onRowsAdded(-1, -1);
}

// The reported range is not used: comparing the totals also picks up rows that were never
// announced.
void GridModel::onRowsAdded(int, int)
{
    if (replacing_)
        return;
    const int now = link_->isOpen() ? link_->rowCount() : 0;
    ++restructuring_;
    const auto done = qScopeGuard([this] { --restructuring_; });
    if (now > rows_) {
        // Fetched rows come after every row shown, the pending one included.
        const int shift = pending_ >= 0 ? 1 : 0;
        // From 50 to 150 rows this inserts 50 to 149, or 51 to 150 when a pending row is shown.
        beginInsertRows({}, rows_ + shift, now - 1 + shift);
        rows_ = now;
        endInsertRows();
    } else if (now < rows_) {
        onReset();
    }
}

void GridModel::onRowsRemoved(int first, int last)
{
    const int count = last - first + 1;
    const int now = link_->isOpen() ? link_->rowCount() : 0;
    // Only a removal that accounts exactly for the difference is applied row by row: with 10 rows
    // shown, removing 3 to 4 must leave 8. Anything else means the view is out of step and is
    // rebuilt.
    if (first < 0 || count <= 0 || last >= rows_ || now != rows_ - count) {
        onReset();
        return;
    }
    ++restructuring_;
    const auto done = qScopeGuard([this] { --restructuring_; });
    beginRemoveRows({}, modelRowOf(first), modelRowOf(last));
    rows_ = now;
    // The grid's own ticks stay with their rows.
    for (QSet<int> &ticks : ownTicks_) {
        // With rows 3 to 4 removed, a tick on row 2 stays, one on row 4 goes, and one on row 7
        // moves to 5.
        QSet<int> moved;
        for (int r : std::as_const(ticks)) {
            if (r < first)
                moved.insert(r);
            else if (r > last)
                moved.insert(r - count);
        }
        ticks = std::move(moved);
    }
    endRemoveRows();
}

void GridModel::onRowChanged(int row)
{
    const int now = link_->isOpen() ? link_->rowCount() : 0;
    // A differing count means rows came or went as well, so the totals are reconciled before any
    // single row is repainted.
    if (now != rows_) {
        onRowsAdded(row, row);
        return;
    }
    // The current row passed in by the fieldChanged handler can be -1, which is ignored here.
    if (row >= 0 && row < rows_) {
        const int m = modelRowOf(row);
        emit dataChanged(index(m, 0), index(m, int(columns_.size()) - 1));
    }
}

} // namespace kalvora::widgets
