// Edit controls bound to a field of a data set's current row: a one-line edit, a plain-text memo and
// a date picker. Each shows the field as the cursor moves and writes every change the user makes.
#pragma once

#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace kalvora::db
{
class DataSet;
}

namespace kalvora::widgets
{

class FieldBinding;

class BoundLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit BoundLineEdit(QWidget *parent = nullptr);

    void bind(db::DataSet *dataSet, const QString &field);
    FieldBinding *binding() const { return binding_; }
    // A bound control is read-only while there is no row to edit; this keeps it read-only always (a
    // field only shown). Use it rather than setReadOnly, which the binding overrides as rows come and go.
    void setAlwaysReadOnly(bool on);

    // Typed letters are turned to capitals as they are typed, and so written.
    void setUpperCase(bool on) { upperCase_ = on; }
    bool upperCase() const { return upperCase_; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void userEdited(const QString &text);
    void limitToField();

    FieldBinding *binding_;
    bool alwaysReadOnly_ = false;
    bool upperCase_ = false;
    int fieldLimit_ = -1;
};

class BoundMemo : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit BoundMemo(QWidget *parent = nullptr);

    void bind(db::DataSet *dataSet, const QString &field);
    FieldBinding *binding() const { return binding_; }
    // Kept read-only whatever the row (see BoundLineEdit::setAlwaysReadOnly).
    void setAlwaysReadOnly(bool on);

    // Characters beyond the field's length are refused as they are typed; 0 means no limit.
    void setMaxLength(int length) { maxLength_ = length; }
    int maxLength() const { return maxLength_; }

private:
    void contentsChanged();

    FieldBinding *binding_;
    bool alwaysReadOnly_ = false;
    bool loading_ = false;
    int maxLength_ = 0;
};

class BoundDateEdit : public QDateEdit
{
    Q_OBJECT
public:
    explicit BoundDateEdit(QWidget *parent = nullptr);

    void bind(db::DataSet *dataSet, const QString &field);
    FieldBinding *binding() const { return binding_; }
    // Kept read-only whatever the row (see BoundLineEdit::setAlwaysReadOnly).
    void setAlwaysReadOnly(bool on);

    // The shown date also when it was put there in code (a date of birth taken from a PESEL):
    // set in code it is written to the field as well.
    void setBoundDate(const QDate &date);

private:
    FieldBinding *binding_;
    bool alwaysReadOnly_ = false;
    bool loading_ = false;
};

} // namespace kalvora::widgets
