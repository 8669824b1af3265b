// The data grid of the program's list windows: a table bound to a data set that selects whole rows,
// keeps its selection and the data set's current row together, and reports header clicks and column
// resizes to the window, which decides what they mean (the grid never sorts by itself).
#pragma once

#include "platform/widgets/grid_model.h"

#include <QList>
#include <QPair>
#include <QTableView>

namespace kalvora::widgets
{

class DataGrid : public QTableView
{
    Q_OBJECT
public:
    explicit DataGrid(QWidget *parent = nullptr);

    void setDataSet(db::DataSet *dataSet);
    db::DataSet *dataSet() const { return model_->dataSet(); }
    GridModel *gridModel() const { return model_; }

    // Columns in their real order; hidden ones keep their place and index.
    void setColumns(const QList<GridColumn> &columns);
    int columnCount() const { return model_->columnCount(); }
    const GridColumn &column(int index) const { return model_->column(index); }
    QString columnCaption(int index) const { return model_->column(index).caption; }
    QString columnField(int index) const { return model_->column(index).field; }
    int columnWidth(int index) const;
    void setColumnWidth(int index, int width);
    bool isColumnVisible(int index) const;
    void setColumnVisible(int index, bool visible);
    void showAllColumns();

    void setRowColorFunction(GridModel::RowColorFunction f) { model_->setRowColorFunction(std::move(f)); }
    void setEditAllowedFunction(GridModel::EditAllowedFunction f)
    {
        model_->setEditAllowedFunction(std::move(f));
    }

    // Characters typed while the grid has the focus and is not editing a cell: printable ones,
    // backspace (8), Enter (13) and Escape (27). The handler returns true when it used the key, which
    // then goes no further.
    using TypingHandler = std::function<bool(QChar)>;
    void setTypingHandler(TypingHandler handler) { typingHandler_ = std::move(handler); }

    // The sort mark of the clicked column is the window's to place.
    void setSortMark(int column, Qt::SortOrder order);
    void clearSortMark();

    // Nested; repainting resumes when the outermost bracket ends.
    void suspendRepaint();
    void resumeRepaint();
    bool isRepaintSuspended() const { return suspendDepth_ > 0; }

    // Repaints one row at once (its colours follow a tick).
    void repaintRow(int row);

signals:
    void headerClicked(int column);
    // The user finished resizing a column (not emitted for widths set in code).
    void columnResized(int column, int width);
    void rowDoubleClicked(int row);
    // A cell's value was written; for an in-place editor, once the editor has closed (a window that
    // reloads its list on it never pulls a cell from under an open editor).
    void cellEdited(int row, int column);

protected:
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyboardSearch(const QString &search) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void reportPendingEdits();
    void applyColumnLayout();
    void followCurrentRow(int row);
    void installEditors();
    void measureFirstScreen();
    void scheduleFill();
    void fillViewport();

    GridModel *model_;
    TypingHandler typingHandler_;
    int suspendDepth_ = 0;
    bool syncing_ = false;
    bool userResizing_ = false;
    bool fillPending_ = false;
    QList<int> resizedColumns_;
    QList<int> widths_;
    int sortColumn_ = -1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
    QList<QPair<int, int>> pendingEdits_;
};

} // namespace kalvora::widgets
