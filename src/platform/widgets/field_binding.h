// Ties an edit control to one field of a data set's current row: the control shows the field as the
// cursor moves and writes what the user types back, putting the data set into edit state.
#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

namespace kalvora::db
{
class DataSet;
}

namespace kalvora::widgets
{

class DataSetLink;

class FieldBinding : public QObject
{
    Q_OBJECT
public:
    explicit FieldBinding(QObject *parent = nullptr);

    void bind(db::DataSet *dataSet, const QString &field);
    db::DataSet *dataSet() const;
    QString field() const { return field_; }

    // True when there is a current row to show or write.
    bool hasRow() const;
    QVariant value() const;
    // Characters the bound column holds when it is a CHAR or VARCHAR, else 0.
    int textFieldSize() const;
    // Writes the current row's field; the data set enters edit state if it was browsing.
    void write(const QVariant &value);

signals:
    // The current row or its field changed by other means than write().
    void refreshed(const QVariant &value);

private:
    void reload();
    void rowChanged(int row);

    DataSetLink *link_;
    QString field_;
    bool writing_ = false;
};

} // namespace kalvora::widgets
