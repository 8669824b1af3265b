// The navigator bar over a data set: buttons to move through the rows, add, delete, edit, save and
// cancel a row, each enabled only when its step applies to the data set's state.
#pragma once

#include <QWidget>
#include <functional>

class QToolButton;

namespace kalvora::db
{
class DataSet;
}

namespace kalvora::widgets
{

class DataSetLink;

class DataSetNavigator : public QWidget
{
    Q_OBJECT
public:
    enum Button { First, Prior, Next, Last, Add, Delete, Edit, Save, Cancel, Refresh, ButtonCount };
    using Buttons = QList<Button>;

    explicit DataSetNavigator(QWidget *parent = nullptr);

    void setDataSet(db::DataSet *dataSet);
    db::DataSet *dataSet() const;

    // Which buttons are shown, in this order.
    void setVisibleButtons(const Buttons &buttons);
    QToolButton *button(Button b) const { return buttons_[b]; }

    // Asked before a row is deleted; the row goes only on true. The program passes its own
    // "Czy na pewno usunąć ?" question here. Without one, rows are deleted without asking.
    void setConfirmDelete(std::function<bool()> confirm) { confirmDelete_ = std::move(confirm); }

    // Carries out a button's step as a click does.
    void press(Button b);

    // Re-reads the data set's state into the buttons.
    void updateButtons();

signals:
    void pressed(kalvora::widgets::DataSetNavigator::Button button);

private:
    DataSetLink *link_;
    QToolButton *buttons_[ButtonCount] = {};
    std::function<bool()> confirmDelete_;
};

} // namespace kalvora::widgets
