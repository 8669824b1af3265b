#include "platform/widgets/data_grid.h"

#include "platform/widgets/dataset_link.h"
#include "platform/widgets/grid_delegates.h"
#include "platform/widgets/shown_columns.h"

#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <utility>

namespace kalvora::widgets
{

namespace
{

// The grid's row header: every section shows the same nothing (the model gives rows no caption), so
// the size of one section's contents is the size of all, worked out once for the font and style and
// not again for every row each time rows come and go.
class RowHeader : public QHeaderView
{
public:
    explicit RowHeader(QWidget *parent) : QHeaderView(Qt::Vertical, parent)
    {
        // As the table's own row header is made.
        setSectionsClickable(true);
        setHighlightSections(true);
    }

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override
    {
        if (!contents_.isValid())
            contents_ = QHeaderView::sectionSizeFromContents(logicalIndex);
        return contents_;
    }

    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
            contents_ = QSize();
        QHeaderView::changeEvent(event);
    }

private:
    mutable QSize contents_;
};

} // namespace

DataGrid::DataGrid(QWidget *parent) : QTableView(parent), model_(new GridModel(this))
{
    setVerticalHeader(new RowHeader(this));
    setModel(model_);
    // An open cell editor belongs to its row: when the rows are replaced it goes with them. A current
    // row beyond the new rows goes with the rows as well, and the view starts again on the first.
    model_->setInPlaceReplacement([this](int rows) {
        return state() != QAbstractItemView::EditingState && currentIndex().row() < rows;
    });
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSortingEnabled(false);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::SelectedClicked);
    setWordWrap(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setFixedWidth(12);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->viewport()->installEventFilter(this);

    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        // The header flips its own mark on a click; the window places the mark when it sorts.
        if (sortColumn_ >= 0)
            horizontalHeader()->setSortIndicator(sortColumn_, sortOrder_);
        emit headerClicked(section);
    });
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        if (size > 0 && section < widths_.size())
            widths_[section] = size;
        if (userResizing_ && !resizedColumns_.contains(section))
            resizedColumns_.append(section);
    });
    connect(model_->link(), &DataSetLink::currentRowChanged, this, &DataGrid::followCurrentRow);
    connect(model_, &QAbstractItemModel::modelReset, this,
            [this] { followCurrentRow(model_->link()->currentRow()); });
    connect(model_, &GridModel::rowsReplaced, this,
            [this] { followCurrentRow(model_->link()->currentRow()); });
    connect(model_, &GridModel::cellEdited, this, [this](int row, int column) {
        // A value typed in a cell editor arrives while the editor is still open. A window that reloads
        // its list on the signal would pull the cell from under the editor, so the signal waits until
        // the editor has closed.
        if (state() == QAbstractItemView::EditingState) {
            pendingEdits_.append({row, column});
            // Should no editor close after all, the signal still comes, a moment later.
            QMetaObject::invokeMethod(this, &DataGrid::reportPendingEdits, Qt::QueuedConnection);
            return;
        }
        emit cellEdited(row, column);
    });
    // A row being inserted becomes the selected one; when it goes, the selection returns to the
    // data set's current row.
    connect(model_, &GridModel::pendingRowShown, this,
            [this] { followCurrentRow(model_->link()->currentRow()); });
    connect(model_, &QAbstractItemModel::rowsRemoved, this, [this] {
        if (!model_->isReplacingRows())
            followCurrentRow(model_->link()->currentRow());
    });
    connect(model_, &QAbstractItemModel::modelReset, this, &DataGrid::scheduleFill);
    connect(model_, &GridModel::rowsReplaced, this, &DataGrid::scheduleFill);
    connect(model_, &QAbstractItemModel::rowsInserted, this, &DataGrid::scheduleFill);
}

void DataGrid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    QTableView::closeEditor(editor, hint);
    reportPendingEdits();
}

void DataGrid::reportPendingEdits()
{
    const QList<QPair<int, int>> edits = std::exchange(pendingEdits_, {});
    for (const auto &[row, column] : edits)
        emit cellEdited(row, column);
}

void DataGrid::scheduleFill()
{
    // Several resets, inserts or resizes before the next turn of the event loop share one fill.
    // The zero timer also keeps fetchMore from running inside the model's own signal.
    if (fillPending_)
        return;
    fillPending_ = true;
    QTimer::singleShot(0, this, &DataGrid::fillViewport);
}

void DataGrid::fillViewport()
{
    // The view's own check looks at the last row's first column, which may be hidden; this one
    // fetches until the rows reach the bottom of the viewport, whatever columns are shown.
    fillPending_ = false;
    // A hidden grid fetches nothing; showEvent schedules the fill later. With 20-pixel rows in a
    // viewport 400 high, 20 rows end exactly at 400 and fetching goes on; the 21st ends at 420 and
    // stops it.
    while (isVisible() && model_->canFetchMore({})) {
        const int last = model_->rowCount() - 1;
        if (last >= 0 && rowViewportPosition(last) + rowHeight(last) > viewport()->height())
            break;
        const int before = model_->rowCount();
        model_->fetchMore({});
        // A fetch that brought no rows would otherwise repeat for ever while the model still says
        // it can fetch more.
        if (model_->rowCount() == before)
            break;
    }
}

void DataGrid::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    measureFirstScreen();
    scheduleFill();
}

void DataGrid::showEvent(QShowEvent *event)
{
    QTableView::showEvent(event);
    measureFirstScreen();
    scheduleFill();
}

void DataGrid::hideEvent(QHideEvent *event)
{
    QTableView::hideEvent(event);
    // A hidden grid shows no rows: a data set reopened meanwhile fetches only what it needs itself.
    model_->setFirstScreen(0);
}

void DataGrid::measureFirstScreen()
{
    // Rows down to one past the bottom of the viewport: the view then sees its last row below the
    // bottom and asks for no more.
    const int rowHeight = qMax(1, verticalHeader()->defaultSectionSize());
    model_->setFirstScreen(isVisible() ? viewport()->height() / rowHeight + 2 : 0);
}

void DataGrid::setDataSet(db::DataSet *dataSet)
{
    model_->setDataSet(dataSet);
}

void DataGrid::setColumns(const QList<GridColumn> &columns)
{
    // The model takes the columns first, since both steps after it read them back from there.
    model_->setColumns(columns);
    applyColumnLayout();
    installEditors();
}

void DataGrid::applyColumnLayout()
{
    // Filled before any section is resized, because the sectionResized handler stores a width only
    // for indexes that widths_ already has.
    widths_.clear();
    for (const GridColumn &c : model_->columns())
        widths_.append(c.width);
    for (int i = 0; i < model_->columnCount(); ++i) {
        const GridColumn &c = model_->column(i);
        QTableView::setColumnWidth(i, c.width);
        setColumnHidden(i, !c.visible);
    }
}

void DataGrid::installEditors()
{
    for (int i = 0; i < model_->columnCount(); ++i) {
        QAbstractItemDelegate *old = itemDelegateForColumn(i);
        // The view does not own its delegates, so the old one is detached and then deleted;
        // otherwise each change of columns would leave it alive as a child of the grid. Columns of
        // other kinds fall back to the view's common delegate.
        setItemDelegateForColumn(i, nullptr);
        delete old;
        const GridColumn &c = model_->column(i);
        if (c.kind == GridColumn::Kind::Combo)
            setItemDelegateForColumn(i, new ComboDelegate(c.pickList, this));
        else if (c.kind == GridColumn::Kind::CheckBox)
            setItemDelegateForColumn(i, new CheckBoxDelegate(this));
    }
}

int DataGrid::columnWidth(int index) const
{
    // A hidden section reports width 0; the width it comes back with is the one that matters.
    if (index < 0 || index >= widths_.size())
        return 0;
    return isColumnHidden(index) ? widths_.at(index) : QTableView::columnWidth(index);
}

void DataGrid::setColumnWidth(int index, int width)
{
    if (index < 0 || index >= model_->columnCount())
        return;
    // Stored directly, as a hidden section takes its new size without emitting sectionResized.
    widths_[index] = width;
    // Qt keeps the size given to a hidden section and restores it on showing.
    horizontalHeader()->resizeSection(index, width);
}

bool DataGrid::isColumnVisible(int index) const
{
    return index >= 0 && index < model_->columnCount() && !isColumnHidden(index);
}

void DataGrid::setColumnVisible(int index, bool visible)
{
    if (index >= 0 && index < model_->columnCount())
        setColumnHidden(index, !visible);
}

void DataGrid::showAllColumns()
{
    for (int i = 0; i < model_->columnCount(); ++i)
        setColumnHidden(i, false);
}

void DataGrid::setSortMark(int column, Qt::SortOrder order)
{
    // Remembered so that the click handler can put the mark back after the header has moved it;
    // this only draws the mark and sorts nothing.
    sortColumn_ = column;
    sortOrder_ = order;
    horizontalHeader()->setSortIndicatorShown(true);
    horizontalHeader()->setSortIndicator(column, order);
}

void DataGrid::clearSortMark()
{
    // -1 tells the click handler that there is no mark to restore.
    sortColumn_ = -1;
    horizontalHeader()->setSortIndicatorShown(false);
}

void DataGrid::suspendRepaint()
{
    // Calls nest: after two suspends only the second resume turns painting on again.
    if (suspendDepth_++ == 0)
        setUpdatesEnabled(false);
}

void DataGrid::resumeRepaint()
{
    // A resume without its suspend is ignored, so the depth never goes below zero.
    if (suspendDepth_ == 0)
        return;
    if (--suspendDepth_ == 0) {
        setUpdatesEnabled(true);
        viewport()->update();
    }
}

void DataGrid::repaintRow(int row)
{
    if (row < 0 || row >= model_->rowCount())
        return;
    const QRect r = visualRect(model_->index(row, 0));
    viewport()->repaint(QRect(0, r.top(), viewport()->width(), r.height()));
}

void DataGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    // Nothing to do when followCurrentRow made the change, when the model is reshaping its rows,
    // or when only the column changed.
    if (syncing_ || model_->isRestructuring() || !current.isValid() || current.row() == previous.row())
        return;
    // moveTo can report the new current row while the view is still changing its selection; the
    // flag makes followCurrentRow ignore that.
    syncing_ = true;
    try {
        // Leaving an edited row posts it; when that fails the row stays current, and so must the
        // selection, before the error goes on to be shown.
        model_->moveTo(current.row());
    } catch (...) {
        // Cleared before rethrowing, or the grid would stop following the cursor for good. The
        // selection is put back by a queued call, because the selection model is still in the
        // middle of this change.
        syncing_ = false;
        QMetaObject::invokeMethod(
            this, [this] { followCurrentRow(model_->link()->currentRow()); }, Qt::QueuedConnection);
        throw;
    }
    syncing_ = false;
    // Leaving a row being inserted reshapes the rows under the view; show where the cursor ended up.
    const int dataRow = model_->link()->currentRow();
    // A row being inserted takes precedence over the data set's own row, as in followCurrentRow.
    if (currentIndex().row() !=
        (model_->pendingRow() >= 0 ? model_->pendingRow() : model_->modelRowOf(dataRow)))
        followCurrentRow(dataRow);
}

void DataGrid::keyboardSearch(const QString &)
{
    // Typed letters belong to the window's own search; the grid does not jump to a matching row.
}

void DataGrid::keyPressEvent(QKeyEvent *event)
{
    // The handler sees a key before the table does, but not while a cell editor is open.
    if (typingHandler_ && state() != QAbstractItemView::EditingState) {
        const QString text = event->text();
        // Shift is left out, so capitals still count as typing while shortcuts such as Ctrl+C go
        // to the table.
        const bool control = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        if (text.size() == 1 && !control) {
            const QChar ch = text.at(0);
            // Backspace, Enter and Escape are reported although they do not print; Tab is not.
            // When the handler returns false, the table treats the key as usual.
            const bool reported = ch.isPrint() || ch == QChar(8) || ch == QChar(13) || ch == QChar(27);
            if (reported && typingHandler_(ch)) {
                event->accept();
                return;
            }
        }
    }
    QTableView::keyPressEvent(event);
}

void DataGrid::followCurrentRow(int row)
{
    if (syncing_)
        return;
    syncing_ = true;
    // The cursor may stand past the rows the model holds, say at row 250 of 100, so the model
    // catches up before the row is mapped and checked.
    if (row >= model_->rowCount())
        model_->catchUp();
    row = model_->pendingRow() >= 0 ? model_->pendingRow() : model_->modelRowOf(row);
    if (row >= 0 && row < model_->rowCount()) {
        // The column the user was in is kept; only without a current cell is one looked up, and
        // qMax turns a negative answer into 0.
        const int column = currentIndex().isValid() ? currentIndex().column() : realColumnIndex(*this, 0);
        const QModelIndex target = model_->index(row, qMax(0, column));
        // This calls currentChanged, which returns at once because syncing_ is set, so the cursor
        // is not moved a second time.
        selectionModel()->setCurrentIndex(target,
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(target);
    } else {
        selectionModel()->clearSelection();
    }
    syncing_ = false;
}

bool DataGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == horizontalHeader()->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            userResizing_ = true;
            resizedColumns_.clear();
        } else if (event->type() == QEvent::MouseButtonRelease) {
            userResizing_ = false;
            // The list is emptied before the signals go out, so a slot that changes columns cannot
            // disturb the loop. A drag from 80 to 120 pixels gives one columnResized, with 120.
            const QList<int> done = std::exchange(resizedColumns_, {});
            for (int c : done)
                emit columnResized(c, QTableView::columnWidth(c));
        }
    }
    return QTableView::eventFilter(watched, event);
}

void DataGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    QTableView::mouseDoubleClickEvent(event);
    // Cells that can be edited or ticked keep the double click for themselves; only the others
    // report their row.
    if (index.isValid() && !(model_->flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
        emit rowDoubleClicked(index.row());
}

} // namespace kalvora::widgets
