/*
 * Ties three Qt editors to a data field through a FieldBinding. Its refreshed signal loads the
 * field's value into the control, and a change in the control is converted and handed to write(),
 * with emptiness passed on as a null value. The line edit listens to textEdited, which setText
 * does not emit; the memo and the date edit listen to signals that loading also fires, so loading_
 * keeps a loaded value from being written back. Each control starts read-only and is reconsidered
 * at every refresh.
 */
#include "platform/widgets/bound_edits.h"

#include "platform/widgets/field_binding.h"

#include <QKeyEvent>

namespace kalvora::widgets
{

namespace
{

// An emptied edit leaves the field null, as the required-field checks of the windows expect.
QVariant textToField(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

QString fieldToText(const QVariant &value)
{
    if (value.isNull())
        return {};
    if (value.metaType().id() == QMetaType::QDate)
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    QString text = value.toString();
    // The editors work with bare LF; BoundMemo::contentsChanged puts the CR back before writing.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return text;
}

} // namespace

BoundLineEdit::BoundLineEdit(QWidget *parent) : QLineEdit(parent), binding_(new FieldBinding(this))
{
    connect(binding_, &FieldBinding::refreshed, this, [this](const QVariant &v) {
        // The limit comes before the text, because QLineEdit cuts what setText gives it to the
        // limit then in force, which may be a shorter one from an earlier field.
        limitToField();
        setText(fieldToText(v));
        setReadOnly(alwaysReadOnly_ || !binding_->hasRow());
    });
    connect(this, &QLineEdit::textEdited, this, &BoundLineEdit::userEdited);
    setReadOnly(true);
}

void BoundLineEdit::setAlwaysReadOnly(bool on)
{
    alwaysReadOnly_ = on;
    setReadOnly(alwaysReadOnly_ || !binding_->hasRow());
}

void BoundLineEdit::bind(db::DataSet *dataSet, const QString &field)
{
    binding_->bind(dataSet, field);
}

void BoundLineEdit::limitToField()
{
    // A text field takes no more characters than its column holds, unless the window set a limit of its
    // own; a longer text would only fail when the row is posted.
    constexpr int qtDefault = 32767;
    // A limit that is neither Qt's default nor the one last set here came from the window and
    // stays: with 10 set there, a column of 30 still takes 10.
    if (maxLength() != qtDefault && maxLength() != fieldLimit_)
        return;
    const int size = binding_->textFieldSize();
    if (size > 0) {
        fieldLimit_ = size;
        setMaxLength(size);
    }
}

void BoundLineEdit::keyPressEvent(QKeyEvent *event)
{
    const QString text = event->text();
    if (upperCase_ && !text.isEmpty() && text != text.toUpper()) {
        // The same key is sent on with capital text, so QLineEdit still does the insertion with
        // its own cursor, selection and undo handling.
        QKeyEvent upper(event->type(), event->key(), event->modifiers(), text.toUpper(),
                        event->isAutoRepeat(), ushort(event->count()));
        QLineEdit::keyPressEvent(&upper);
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void BoundLineEdit::userEdited(const QString &text)
{
    if (upperCase_ && text != text.toUpper()) {
        // Pasted text: keep the cursor where it was.
        const int pos = cursorPosition();
        // setText emits no textEdited, so this does not call itself again; it does move the cursor
        // to the end, hence the position saved above.
        setText(text.toUpper());
        setCursorPosition(pos);
    }
    // Reads the control again, since the parameter still holds the text from before the capitals.
    binding_->write(textToField(this->text()));
}

BoundMemo::BoundMemo(QWidget *parent) : QPlainTextEdit(parent), binding_(new FieldBinding(this))
{
    connect(binding_, &FieldBinding::refreshed, this, [this](const QVariant &v) {
        loading_ = true;
        setPlainText(fieldToText(v));
        loading_ = false;
        setReadOnly(alwaysReadOnly_ || !binding_->hasRow());
    });
    connect(document(), &QTextDocument::contentsChanged, this, &BoundMemo::contentsChanged);
    setReadOnly(true);
}

void BoundMemo::setAlwaysReadOnly(bool on)
{
    alwaysReadOnly_ = on;
    setReadOnly(alwaysReadOnly_ || !binding_->hasRow());
}

void BoundMemo::bind(db::DataSet *dataSet, const QString &field)
{
    binding_->bind(dataSet, field);
}

void BoundMemo::contentsChanged()
{
    if (loading_)
        return;
    QString text = toPlainText();
    if (maxLength_ > 0 && text.size() > maxLength_) {
        // Putting the shortened text back fires contentsChanged again; the flag makes that inner
        // call return, and the single write below stores the result.
        loading_ = true;
        QTextCursor c = textCursor();
        const int pos = c.position();
        text.truncate(maxLength_);
        setPlainText(text);
        c = textCursor();
        // setPlainText sends the cursor to the start. The old position may lie past the cut: with
        // a limit of 10, position 12 becomes 10.
        c.setPosition(qMin(pos, int(text.size())));
        setTextCursor(c);
        loading_ = false;
    }
    // Memos keep the program's line ends, CR LF, in the database.
    QString stored = text;
    stored.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    binding_->write(textToField(stored));
}

BoundDateEdit::BoundDateEdit(QWidget *parent) : QDateEdit(parent), binding_(new FieldBinding(this))
{
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // A null date shows as an empty box: the lowest date stands for it.
    setMinimumDate(QDate(1800, 1, 1));
    // A space, because Qt takes an empty special text to mean that there is none and would show
    // the lowest date itself.
    setSpecialValueText(QStringLiteral(" "));
    connect(binding_, &FieldBinding::refreshed, this, [this](const QVariant &v) {
        loading_ = true;
        const QDate d = v.toDate();
        setDate(d.isValid() ? d : minimumDate());
        loading_ = false;
        setReadOnly(alwaysReadOnly_ || !binding_->hasRow());
    });
    connect(this, &QDateEdit::dateChanged, this, [this](const QDate &d) {
        if (loading_)
            return;
        // The lowest date goes back as null, so 1800-01-01 can never be stored as a real date from
        // here.
        binding_->write(d == minimumDate() ? QVariant() : QVariant(d));
    });
    setReadOnly(true);
}

void BoundDateEdit::setAlwaysReadOnly(bool on)
{
    alwaysReadOnly_ = on;
    setReadOnly(alwaysReadOnly_ || !binding_->hasRow());
}

void BoundDateEdit::bind(db::DataSet *dataSet, const QString &field)
{
    binding_->bind(dataSet, field);
}

void BoundDateEdit::setBoundDate(const QDate &date)
{
    // loading_ is off here, so dateChanged writes the value; an invalid date empties the field.
    // Setting the date already shown emits nothing and so writes nothing.
    setDate(date.isValid() ? date : minimumDate());
}

} // namespace kalvora::widgets
