// The raw path of a list with a grid: the same statement through the Firebird OO API as RawList, its
// rows kept as the engine's messages in a minimal table model of its own and shown by a plain
// QTableView under a plain QLineEdit, as a competent programmer would write a list window without our
// platform: the rows go and come as rows (no reset of the model), and a cell is decoded only when the
// view asks for it.
#pragma once

#include "support/raw_list.h"
#include "support/rounds.h"

#include <QAbstractTableModel>
#include <QLineEdit>
#include <QTableView>
#include <QWidget>
#include <memory>

namespace kalvora::bench
{

class RawGrid : public RawList
{
public:
    explicit RawGrid(db::Connection &connection);
    ~RawGrid();

    // The window of the edit and the view, for sizing and showing it beside the one it is set against.
    QWidget &window() { return window_; }
    // The edit a search is typed into; what its keys do is the caller's to connect.
    QLineEdit &edit() { return *edit_; }

    // The statement read as RawList::read does, its rows handed to the view's model; the rows read.
    int show(const QString &sql, const QString &pattern, int rows);

private:
    class Model;
    std::unique_ptr<Model> model_;
    QWidget window_;
    QLineEdit *edit_;
    QTableView *view_;
};

// The heading of the lines below, then "  label  ours X ms  plain grid Y ms  ratio R" for each step (the
// medians' raw side is the plain window's); no aim.
void printPlainWindowHeading();
void printBesidePlainWindow(const QString &label, const Medians &m);

} // namespace kalvora::bench
