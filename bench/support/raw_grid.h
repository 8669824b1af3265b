// The raw path of a list with a grid: the same statement through the Firebird OO API as RawList, its
// rows kept as the engine's messages in a minimal table model of its own and shown by a plain
// QTableView, as a competent programmer would write a list window without our platform: the rows go
// and come as rows (no reset of the model), and a cell is decoded only when the view asks for it.
#pragma once

#include "support/raw_list.h"

#include <QAbstractTableModel>
#include <QTableView>
#include <memory>

namespace kalvora::bench
{

class RawGrid : public RawList
{
public:
    explicit RawGrid(db::Connection &connection);
    ~RawGrid();

    // The view, for placing and showing it beside the window it is set against.
    QTableView &view() { return view_; }

    // The statement read as RawList::read does, its rows handed to the view's model; the rows read.
    int show(const QString &sql, const QString &pattern, int rows);

private:
    class Model;
    std::unique_ptr<Model> model_;
    QTableView view_;
};

} // namespace kalvora::bench
