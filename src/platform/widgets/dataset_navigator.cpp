/*
 * Builds a row of tool buttons and turns each click into one operation on the linked data set.
 * Clicks and calls from code both go through press(), which checks the button's enabled state,
 * runs the operation, refreshes the buttons and then announces it. updateButtons() derives the
 * enabled states from the data set, and the link's signals call it again when something else moves
 * the cursor or changes the state. The Button value is the shared index into the look table and
 * the button array.
 */
#include "platform/widgets/dataset_navigator.h"

#include "platform/db/dataset.h"
#include "platform/widgets/dataset_link.h"

#include <QHBoxLayout>
#include <QStyle>
#include <QToolButton>

namespace kalvora::widgets
{

namespace
{

// One entry per Button value, in enum order, because the constructor reads the table by that
// index. QToolButton falls back to the text when the style supplies no icon.
struct ButtonLook {
    QStyle::StandardPixmap icon;
    const char *text;
    const char *hint;
};

// Icons from the style; the captions are the program's.
constexpr ButtonLook looks[DataSetNavigator::ButtonCount] = {
    {QStyle::SP_MediaSkipBackward, "|<", "Pierwszy"},   {QStyle::SP_MediaSeekBackward, "<", "Poprzedni"},
    {QStyle::SP_MediaSeekForward, ">", "Następny"},     {QStyle::SP_MediaSkipForward, ">|", "Ostatni"},
    {QStyle::SP_FileDialogNewFolder, "+", "Dodaj"},     {QStyle::SP_TrashIcon, "-", "Usuń"},
    {QStyle::SP_FileDialogDetailedView, "^", "Edycja"}, {QStyle::SP_DialogApplyButton, "v", "Zapisz"},
    {QStyle::SP_DialogCancelButton, "x", "Anuluj"},     {QStyle::SP_BrowserReload, "o", "Odśwież"},
};

} // namespace

DataSetNavigator::DataSetNavigator(QWidget *parent) : QWidget(parent), link_(new DataSetLink(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    for (int i = 0; i < ButtonCount; ++i) {
        auto *b = new QToolButton(this);
        b->setIcon(style()->standardIcon(looks[i].icon));
        b->setText(QString::fromLatin1(looks[i].text));
        // The hints contain Polish letters such as "ń", which take several bytes in UTF-8 and
        // would be garbled by fromLatin1.
        b->setToolTip(QString::fromUtf8(looks[i].hint));
        b->setAutoRaise(true);
        connect(b, &QToolButton::clicked, this, [this, i] { press(Button(i)); });
        layout->addWidget(b);
        buttons_[i] = b;
    }
    layout->addStretch();
    // These two signals have the same signature, so one list can hold both; the ones carrying row
    // numbers need their own connect calls.
    for (auto signal : {&DataSetLink::reset, &DataSetLink::stateChanged})
        connect(link_, signal, this, &DataSetNavigator::updateButtons);
    connect(link_, &DataSetLink::currentRowChanged, this, &DataSetNavigator::updateButtons);
    connect(link_, &DataSetLink::rowsAdded, this, &DataSetNavigator::updateButtons);
    updateButtons();
}

void DataSetNavigator::setDataSet(db::DataSet *dataSet)
{
    link_->setDataSet(dataSet);
    updateButtons();
}

db::DataSet *DataSetNavigator::dataSet() const
{
    return link_->dataSet();
}

void DataSetNavigator::setVisibleButtons(const Buttons &shown)
{
    auto *layout = static_cast<QHBoxLayout *>(this->layout());
    // Taking every button out first leaves only the trailing stretch, so inserting from position 0
    // gives the requested order and keeps the stretch last. An empty list hides them all.
    for (QToolButton *b : buttons_) {
        layout->removeWidget(b);
        b->hide();
    }
    int at = 0;
    for (Button b : shown) {
        layout->insertWidget(at++, buttons_[b]);
        buttons_[b]->show();
    }
}

void DataSetNavigator::updateButtons()
{
    db::DataSet *ds = link_->dataSet();
    const bool open = ds && ds->isOpen();
    const bool editing = open && link_->isEditing();
    const bool browsing = open && !editing;
    const int row = open ? ds->currentRow() : -1;
    const bool hasRow = row >= 0;
    const bool atFirst = !hasRow || row == 0;
    // The last fetched row is the end only once everything is fetched: on row 49 of 50 with more
    // to come, Next and Last stay enabled. Without a row the test stops before touching ds, which
    // may be null.
    const bool atLast = !hasRow || (ds->allFetched() && row == ds->rowCount() - 1);

    buttons_[First]->setEnabled(open && !atFirst);
    buttons_[Prior]->setEnabled(open && !atFirst);
    buttons_[Next]->setEnabled(open && !atLast);
    buttons_[Last]->setEnabled(open && !atLast);
    buttons_[Add]->setEnabled(browsing);
    buttons_[Delete]->setEnabled(browsing && hasRow);
    buttons_[Edit]->setEnabled(browsing && hasRow);
    buttons_[Save]->setEnabled(editing);
    buttons_[Cancel]->setEnabled(editing);
    buttons_[Refresh]->setEnabled(browsing);
}

void DataSetNavigator::press(Button b)
{
    db::DataSet *ds = link_->dataSet();
    if (!ds || !ds->isOpen() || !buttons_[b]->isEnabled())
        return;
    switch (b) {
    case First:
        ds->first();
        break;
    case Prior:
        ds->prior();
        break;
    case Next:
        ds->next();
        break;
    case Last:
        ds->last();
        break;
    case Add:
        ds->append();
        break;
    case Delete:
        // A refusal leaves before the refresh and the signal, so pressed is emitted only for
        // deletions that went ahead.
        if (confirmDelete_ && !confirmDelete_())
            return;
        ds->remove();
        break;
    case Edit:
        ds->edit();
        break;
    case Save:
        ds->post();
        break;
    case Cancel:
        ds->cancel();
        break;
    case Refresh:
        ds->refresh();
        break;
    case ButtonCount:
        return;
    }
    updateButtons();
    emit pressed(b);
}

} // namespace kalvora::widgets
