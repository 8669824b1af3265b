/*
 * Draws and edits grid cells that need more than a line edit. The tick box delegate opens no
 * editor: it reads the check state from the model when painting and writes the opposite state back
 * on a click or key. The combo delegate follows Qt's editor cycle of create, fill, commit and
 * close, but commits as soon as an entry is picked.
 */
#include "platform/widgets/grid_delegates.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace kalvora::widgets
{

void CheckBoxDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                             const QModelIndex &index) const
{
    QStyleOptionViewItem base = option;
    initStyleOption(&base, index);
    // initStyleOption turns this feature on for cells with a check state; left on, the style would
    // draw a second box beside the centred one.
    base.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    base.text.clear();
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &base, painter, widget);

    QStyleOptionButton box;
    box.state = QStyle::State_Enabled;
    box.state |= index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
    const QRect indicator = style->subElementRect(QStyle::SE_CheckBoxIndicator, &box, widget);
    // Only the indicator's size is taken from the style; its position is worked out here so that
    // it sits in the middle of the cell.
    box.rect = QStyle::alignedRect(option.direction, Qt::AlignCenter, indicator.size(), option.rect);
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, widget);
}

bool CheckBoxDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &,
                                   const QModelIndex &index)
{
    if (!(index.flags() & Qt::ItemIsUserCheckable) || !(index.flags() & Qt::ItemIsEnabled))
        return false;
    // The whole cell is the tick box's target: the column is narrow and a miss would select only.
    if (event->type() == QEvent::MouseButtonRelease) {
        if (static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton)
            return false;
    } else if (event->type() == QEvent::MouseButtonDblClick) {
        return true; // a double click is two toggles' worth of clicks; swallow the second
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key != Qt::Key_Space && key != Qt::Key_Select)
            return false;
    } else {
        return false;
    }
    // The new state is derived from the model, not from what was painted, and the model may still
    // refuse it; its answer is passed on.
    const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    return model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

ComboDelegate::ComboDelegate(const QStringList &choices, QObject *parent)
    : QStyledItemDelegate(parent), choices_(choices)
{
}

QWidget *ComboDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const
{
    auto *combo = new QComboBox(parent);
    combo->addItems(choices_);
    // activated fires on a user's choice only, so filling the editor in setEditorData commits
    // nothing. The commit must come before the close, while the editor still holds the choice.
    connect(combo, &QComboBox::activated, this, [this, combo] {
        auto *self = const_cast<ComboDelegate *>(this);
        emit self->commitData(combo);
        emit self->closeEditor(combo);
    });
    return combo;
}

void ComboDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *combo = static_cast<QComboBox *>(editor);
    // A stored value that is not among the choices gives index -1, an empty selection, which
    // setModelData then leaves unwritten.
    combo->setCurrentIndex(combo->findText(index.data(Qt::EditRole).toString().trimmed()));
}

void ComboDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *combo = static_cast<QComboBox *>(editor);
    if (combo->currentIndex() < 0)
        return;
    model->setData(index, combo->currentText(), Qt::EditRole);
}

} // namespace kalvora::widgets
