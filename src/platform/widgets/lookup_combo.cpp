/*
 * Fills a combo box from the rows of one data set and keeps its selection in step with a bound
 * field. Each entry carries its row's key as item data, and that key is what is matched, written
 * and signalled. Changes to the list lead to reloadList, a refresh of the field to showFieldValue,
 * and a user's choice to userChose, which writes the field. loading_ keeps the first two from
 * interfering while the entries are rebuilt.
 */
#include "platform/widgets/lookup_combo.h"

#include "platform/widgets/dataset_link.h"
#include "platform/widgets/field_binding.h"

#include <QAbstractItemView>
#include <QScopedValueRollback>
#include <limits>

namespace kalvora::widgets
{

namespace
{

// Null matches nothing, not even another null, so an empty field selects no entry. Keys that both
// read as integers compare as numbers, so a 32-bit 7 equals a 64-bit 7; others compare as trimmed
// text.
bool sameKey(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return false;
    // Keys come back as the engine's integer types, and a field may hold the same number as a wider type.
    bool okA = false;
    bool okB = false;
    const qlonglong na = a.toLongLong(&okA);
    const qlonglong nb = b.toLongLong(&okB);
    if (okA && okB)
        return na == nb;
    return a.toString().trimmed() == b.toString().trimmed();
}

} // namespace

LookupCombo::LookupCombo(QWidget *parent)
    : QComboBox(parent), list_(new DataSetLink(this)), binding_(new FieldBinding(this))
{
    setEditable(false);
    connect(list_, &DataSetLink::reset, this, &LookupCombo::reloadList);
    connect(list_, &DataSetLink::rowsAdded, this, &LookupCombo::reloadList);
    connect(binding_, &FieldBinding::refreshed, this, &LookupCombo::showFieldValue);
    // activated is emitted for the user's choices only, so selecting an entry in code does not
    // write the field back.
    connect(this, &QComboBox::activated, this, &LookupCombo::userChose);
}

void LookupCombo::setListSource(db::DataSet *list, const QString &keyField, const QStringList &listFields)
{
    keyField_ = keyField;
    listFields_ = listFields;
    list_->setDataSet(list);
    reloadList();
}

void LookupCombo::bind(db::DataSet *dataSet, const QString &dataField)
{
    binding_->bind(dataSet, dataField);
}

void LookupCombo::setDropDownWidth(int pixels)
{
    view()->setMinimumWidth(pixels);
}

void LookupCombo::reloadList()
{
    // Fetching the whole list below reports its rows again.
    if (loading_)
        return;
    // Taken before clear drops the entries. With a bound row the field's value counts, so a key
    // the old list lacked is found once the new list has it.
    const QVariant keep = binding_->hasRow() ? binding_->value() : keyValue();
    {
        // A list whose fetch fails must not leave the combo deaf to every later reload.
        const QScopedValueRollback loading(loading_, true);
        clear();
        if (list_->isOpen()) {
            list_->fetchMore(std::numeric_limits<int>::max() / 2);
            const int keyIndex = list_->fieldIndex(keyField_);
            QList<int> shown;
            for (const QString &f : std::as_const(listFields_))
                shown.append(list_->fieldIndex(f));
            for (int row = 0; row < list_->rowCount(); ++row) {
                QStringList parts;
                for (int f : std::as_const(shown))
                    parts.append(f < 0 ? QString() : list_->value(row, f).toString().trimmed());
                addItem(parts.join(QLatin1String("  ")), list_->value(row, keyIndex));
            }
        }
    }
    // Has to stand after the block: showFieldValue does nothing while loading_ is set.
    showFieldValue(keep);
}

QVariant LookupCombo::keyValue() const
{
    return currentIndex() < 0 ? QVariant() : currentData();
}

void LookupCombo::setKeyValue(const QVariant &key)
{
    showFieldValue(key);
    // Prefers the matching entry's own key; a key with no entry is still written although the
    // combo shows nothing.
    binding_->write(keyValue().isNull() ? key : keyValue());
}

void LookupCombo::showFieldValue(const QVariant &value)
{
    if (loading_)
        return;
    int found = -1;
    for (int i = 0; i < count(); ++i) {
        if (sameKey(itemData(i), value)) {
            found = i;
            break;
        }
    }
    // Stays -1 without a match, which clears the selection rather than leaving a previous entry on
    // show.
    setCurrentIndex(found);
}

void LookupCombo::userChose(int index)
{
    if (index < 0)
        return;
    const QVariant key = itemData(index);
    binding_->write(key);
    emit keyChosen(key);
}

} // namespace kalvora::widgets
