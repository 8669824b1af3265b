// A drop-down that lists the rows of one data set (a dictionary) and stores the chosen row's key in a
// field of another data set's current row: "Uprawnienia" shows KOD and OPIS and stores the key.
#pragma once

#include <QComboBox>
#include <QStringList>
#include <QVariant>

namespace kalvora::db
{
class DataSet;
}

namespace kalvora::widgets
{

class DataSetLink;
class FieldBinding;

class LookupCombo : public QComboBox
{
    Q_OBJECT
public:
    explicit LookupCombo(QWidget *parent = nullptr);

    // The dictionary: its key field and the fields each entry shows, side by side.
    void setListSource(db::DataSet *list, const QString &keyField, const QStringList &listFields);
    // Where the chosen key goes; without a data field the combo is a plain key chooser.
    void bind(db::DataSet *dataSet, const QString &dataField);
    FieldBinding *binding() const { return binding_; }

    // The key of the entry shown, or null when none.
    QVariant keyValue() const;
    // Shows the entry with this key (none when no entry has it); with a bound field, also writes it.
    void setKeyValue(const QVariant &key);

    // Rows of the list shown at a time, and the width of the open list in pixels.
    void setDropDownRows(int rows) { setMaxVisibleItems(rows); }
    void setDropDownWidth(int pixels);

    // Rereads the dictionary (it is read whole: dictionaries are short).
    void reloadList();

signals:
    void keyChosen(const QVariant &key);

private:
    void showFieldValue(const QVariant &value);
    void userChose(int index);

    DataSetLink *list_;
    QString keyField_;
    QStringList listFields_;
    FieldBinding *binding_;
    bool loading_ = false;
};

} // namespace kalvora::widgets
