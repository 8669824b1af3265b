/*
 * Keeps one control in step with one field of the current row. Notifications from the link lead to
 * reload(), which emits the present value through refreshed, while write() sends the control's
 * input the other way. The field is kept by name and looked up on each use, so its position may
 * differ after a requery.
 */
#include "platform/widgets/field_binding.h"

#include "platform/widgets/dataset_link.h"

#include "platform/db/dataset.h"

namespace kalvora::widgets
{

FieldBinding::FieldBinding(QObject *parent) : QObject(parent), link_(new DataSetLink(this))
{
    connect(link_, &DataSetLink::reset, this, &FieldBinding::reload);
    connect(link_, &DataSetLink::currentRowChanged, this, &FieldBinding::reload);
    connect(link_, &DataSetLink::rowChanged, this, &FieldBinding::rowChanged);
    connect(link_, &DataSetLink::stateChanged, this, &FieldBinding::reload);
    connect(link_, &DataSetLink::fieldChanged, this, [this](int f) {
        if (f == link_->fieldIndex(field_))
            reload();
    });
}

void FieldBinding::bind(db::DataSet *dataSet, const QString &field)
{
    link_->setDataSet(dataSet);
    field_ = field;
    // The link stays silent when its data set is swapped, so the control gets its first value from
    // here.
    reload();
}

db::DataSet *FieldBinding::dataSet() const
{
    return link_->dataSet();
}

bool FieldBinding::hasRow() const
{
    return link_->hasCurrent() && link_->fieldIndex(field_) >= 0;
}

QVariant FieldBinding::value() const
{
    if (!hasRow())
        return {};
    return link_->currentValue(link_->fieldIndex(field_));
}

int FieldBinding::textFieldSize() const
{
    db::DataSet *ds = link_->dataSet();
    const int f = link_->fieldIndex(field_);
    if (!ds || !ds->isOpen() || f < 0)
        return 0;
    const db::FieldDef &def = ds->fieldDef(f);
    return def.type == db::FieldType::Char || def.type == db::FieldType::VarChar ? def.size : 0;
}

void FieldBinding::write(const QVariant &value)
{
    if (!hasRow())
        return;
    // Writing can make the data set signal a state, row or field change. The flag keeps reload()
    // quiet meanwhile, so the control is not overwritten with its own input as the user types.
    writing_ = true;
    link_->setCurrentValue(link_->fieldIndex(field_), value);
    writing_ = false;
}

void FieldBinding::reload()
{
    if (!writing_)
        emit refreshed(value());
}

void FieldBinding::rowChanged(int row)
{
    if (row == link_->currentRow())
        reload();
}

} // namespace kalvora::widgets
