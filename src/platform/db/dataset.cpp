/*
 * Turns a select into a scrollable list of rows and writes edits back through separately given
 * insert, modify and delete statements. Opening binds the parameters, runs the select and builds a
 * row store. Rows then move from the statement's message into that store as navigation asks for
 * them. A pending edit or insert lives in its own value buffer until post() has run its statement,
 * and then becomes a row of the store. Navigation, refresh and locate settle a pending change
 * first, while closing, also when the transaction ends, discards it. Masters drive their details
 * through signals.
 */
#include "platform/db/dataset.h"

#include "platform/db/connection.h"
#include "platform/db/db_error.h"
#include "platform/db/generator.h"
#include "platform/db/row_store.h"
#include "platform/db/sql_params.h"
#include "platform/db/statement.h"

#include <QMetaMethod>
#include <algorithm>
#include <cmath>

namespace kalvora::db
{

namespace
{

// In bindStatement(), OLD_ID asks for the stored value of field ID, while plain ID asks for the
// new one.
constexpr QLatin1String oldPrefix("OLD_");

// Lets matches() compare numbers across types, so that an int 5 sought in a column read as a
// 64-bit integer or a double is still found.
bool isNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

// Decides for locate() whether a stored value is the wanted one. The checks go from special to
// general: nulls, text, numbers, date against timestamp, then plain equality.
bool matches(const QVariant &stored, const QVariant &wanted, const FieldDef &def, int options)
{
    // A null matches a null here, unlike in SQL, so locate() can find the first row whose field is
    // empty.
    if (wanted.isNull())
        return stored.isNull();
    if (stored.isNull())
        return false;
    // One text side, or either option, turns the comparison into one of strings: with PartialKey,
    // a wanted 12 matches a stored 1234.
    const bool text = stored.typeId() == QMetaType::QString || wanted.typeId() == QMetaType::QString;
    if (text || (options & (DataSet::CaseInsensitive | DataSet::PartialKey))) {
        QString have = stored.toString();
        // CHAR values are padded with blanks to the column's width, so a stored "AB   " has to
        // match "AB". The wanted text is not trimmed and must come without padding.
        if (def.type == FieldType::Char) {
            while (have.endsWith(QLatin1Char(' ')))
                have.chop(1);
        }
        const Qt::CaseSensitivity cs =
            (options & DataSet::CaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
        const QString want = wanted.toString();
        return (options & DataSet::PartialKey) ? have.startsWith(want, cs) : have.compare(want, cs) == 0;
    }
    if (isNumber(stored) && isNumber(wanted))
        return stored.toDouble() == wanted.toDouble();
    // A bare date stands for midnight: 1 May matches a timestamp of 1 May 00:00 but not one of 1
    // May 08:30.
    if (stored.typeId() == QMetaType::QDateTime && wanted.typeId() == QMetaType::QDate)
        return stored.toDateTime().date() == wanted.toDate() && stored.toDateTime().time() == QTime(0, 0);
    return stored == wanted;
}

} // namespace

// Callers ask localRow() first and come here only for rows still in the engine's form. The row
// must be a fetched one, since neither the row nor the store is checked.
inline void DataSet::fetchedField(int row, int column, const unsigned char **data, unsigned *length,
                                  bool *null) const
{
    // A scan reads each row as it comes: its values still lie in the statement's message.
    if (row == m_messageRow)
        m_rows->messageField(m_select->rowBuffer(), column, data, length, null);
    else
        m_rows->rawField(row, column, data, length, null);
}

DataSet::DataSet(QObject *parent) : QObject(parent) {}

DataSet::DataSet(Transaction &transaction, QObject *parent) : QObject(parent)
{
    setTransaction(&transaction);
}

DataSet::~DataSet()
{
    // Works on a copy, because each setMaster(nullptr) removes that detail from m_details and
    // would upset a loop over the list itself.
    const QList<DataSet *> details = m_details;
    for (DataSet *d : details)
        d->setMaster(nullptr);
    setMaster(nullptr);
    // The statements were made on the transaction, so they go before this data set leaves it.
    dropSelects();
    if (m_transaction)
        m_transaction->removeMember(this);
}

// Closes the data set and drops its prepared statements, because they are bound to the transaction
// they were made on. Membership is what brings transactionEnding(), connectionClosing() and
// transactionGone() here. A null transaction is allowed, but open() then throws.
void DataSet::setTransaction(Transaction *transaction)
{
    if (transaction == m_transaction)
        return;
    close();
    dropSelects();
    if (m_transaction)
        m_transaction->removeMember(this);
    m_transaction = transaction;
    if (m_transaction)
        m_transaction->addMember(this);
}

void DataSet::setSelectSql(const QString &sql)
{
    // The prepared statement stays for as long as the text is the same: the next open only binds
    // and runs it.
    close();
    m_selectSql = sql;
}

// The running cursor keeps its old statement, so further rows still come from the old select until
// open() compares the texts in useSelectFor(). paramNames() already answers for the new text.
void DataSet::setSelectSqlForReopen(const QString &sql)
{
    m_selectSql = sql;
}

// Makes the statement for this text the current one, taking it from the kept ones when it ran
// before. The replaced statement goes to the front and the one unused longest falls off the end.
// After A, B, C, D and E in turn, E is current, D, C and B are kept and A is gone.
void DataSet::useSelectFor(const QString &sql)
{
    if (m_select && m_select->sql() == sql)
        return;
    std::unique_ptr<Statement> kept;
    const auto found = std::find_if(m_keptSelects.begin(), m_keptSelects.end(),
                                    [&](const std::unique_ptr<Statement> &s) { return s->sql() == sql; });
    if (found != m_keptSelects.end()) {
        kept = std::move(*found);
        m_keptSelects.erase(found);
    } else {
        kept = std::make_unique<Statement>(*m_transaction, sql);
    }
    if (m_select) {
        m_keptSelects.insert(m_keptSelects.begin(), std::move(m_select));
        if (m_keptSelects.size() > keptSelectCount)
            m_keptSelects.pop_back();
    }
    m_select = std::move(kept);
}

void DataSet::dropSelects()
{
    m_select.reset();
    m_keptSelects.clear();
}

// Names are stored in upper case so that setParam() and paramValue() agree in whatever case they
// are called. A new value takes effect at the next open.
void DataSet::setParam(const QString &name, const QVariant &value)
{
    m_params.insert(name.toUpper(), value);
}

// Reads the names from the text itself, so they are known before anything is prepared or a
// transaction is set.
QStringList DataSet::paramNames() const
{
    return parseNamedParams(m_selectSql).names;
}

// An empty field name turns the drawing of keys off.
void DataSet::setGeneratorField(const QString &field, const QString &generator, GeneratorApply apply)
{
    m_generatorField = field;
    m_generatorName = generator;
    m_generatorApply = apply;
}

void DataSet::requireTransaction() const
{
    if (!m_transaction)
        throw DbError(QStringLiteral("the data set %1 has no transaction").arg(objectName()));
}

void DataSet::throwNotOpen() const
{
    throw DbError(QStringLiteral("the data set %1 is not open").arg(objectName()));
}

// A pending edit is dropped, not posted; a caller that wants it kept has to post first, as
// refresh() does.
void DataSet::open()
{
    requireTransaction();
    // Reopened, the old rows go in the same reset that brings the new ones: a grid puts the new rows
    // in their places. Should the new select fail, the reset still tells that the rows are gone.
    const bool reopening = isOpen();
    m_quietClose = reopening;
    close();
    m_quietClose = false;
    if (reopening) {
        try {
            openSelect();
        } catch (...) {
            // openSelect() enters Browse just before its own reset. If it failed earlier, the
            // reset held back by the quiet close is still owed; if it failed later, listeners have
            // had it already.
            if (!isOpen())
                emit reset();
            throw;
        }
        return;
    }
    openSelect();
}

// Expects the data set to be closed and a transaction to be set. A transaction not yet running is
// started here.
void DataSet::openSelect()
{
    if (!m_transaction->isActive())
        m_transaction->start();
    useSelectFor(m_selectSql);
    m_select->prepare();
    // A reused statement may still carry the values of its previous run, and a parameter with no
    // source below must not inherit them.
    m_select->clearParams();
    // Each parameter takes the first source that has it: a value set by position, then a field of
    // the master's current row, then a value set by name. With no master row, the value set by
    // name serves as the fallback.
    const bool masterRow = m_master && m_master->isOpen() && m_master->currentRow() >= 0;
    for (int i = 0; i < m_select->paramCount(); ++i) {
        const QString &name = m_select->paramNames()[i];
        if (m_indexParams.contains(i))
            m_select->param(i).setValue(m_indexParams.value(i));
        else if (masterRow && !name.isEmpty() && m_master->hasField(name))
            m_select->param(i).setValue(m_master->value(name));
        else if (!name.isEmpty() && m_params.contains(name))
            m_select->param(i).setValue(m_params.value(name));
    }
    m_select->open();
    m_fields = m_select->fieldDefs();
    // The store reads raw messages by this statement's offsets, so it is built anew for each run
    // of the select.
    m_rows = std::make_unique<RowStore>(m_fields, m_select->nullOffsets(), m_select->dataOffsets());
    m_messageRow = -1;
    m_allFetched = false;
    m_current = -1;
    setState(State::Browse);
    emit reset();
    emit opened();
    // Comes after reset(), so a listener first sees an open data set with no rows and then gets
    // the first row through rowsFetched().
    fetchRows(0);
    m_bof = true;
    m_eof = rowCount() == 0;
    // Forced, because an empty result leaves the current row at -1 as before, and the scroll
    // signal and hook would otherwise be skipped.
    setCurrent(rowCount() > 0 ? 0 : -1, true);
    if (m_afterOpen)
        m_afterOpen(*this);
}

void DataSet::closeCursor()
{
    if (m_select)
        m_select->close();
}

// Does nothing when already closed. Discards a pending edit and clears the rows before any signal
// goes out, so listeners find rowCount() at 0. The prepared statement and the field definitions
// stay.
void DataSet::close()
{
    if (!isOpen())
        return;
    closeCursor();
    m_editValues.clear();
    m_editRow = -1;
    m_rows.reset();
    m_messageRow = -1;
    m_allFetched = false;
    m_current = -1;
    m_bof = m_eof = true;
    setState(State::Inactive);
    if (!m_quietClose)
        emit reset();
    emit closed();
}

void DataSet::refresh(const QString &keyField)
{
    if (!isOpen()) {
        open();
        return;
    }
    // A post that fails throws here, before the old rows are given up.
    checkBrowseMode();
    // The key has to be read before open() throws the rows away. It stays null when there is no
    // current row or its key is null, and the cursor then rests where open() put it.
    QVariant key;
    if (!keyField.isEmpty()) {
        const int column = fieldIndex(keyField);
        if (column < 0)
            throw DbError(QStringLiteral("no field %1 in the data set %2").arg(keyField, objectName()));
        if (m_current >= 0)
            key = storedValue(m_current, column);
    }
    const int row = m_current;
    open();
    if (!key.isNull()) {
        if (!locate(keyField, key))
            first();
    } else if (keyField.isEmpty() && row > 0) {
        // With row 7 current before and only 5 rows now, moveTo(7) fails and last() settles on row
        // 4.
        if (!moveTo(row))
            last();
    }
}

int DataSet::rowCount() const
{
    return m_rows ? m_rows->rowCount() : 0;
}

// Appends rows until row number upTo exists or the cursor is exhausted, and returns how many were
// added. With nothing fetched, upTo 0 reads exactly one row. A batch is announced by a single
// rowsFetched().
int DataSet::fetchRows(int upTo)
{
    if (!m_rows || !m_select)
        return 0;
    RowStore &rows = *m_rows;
    const int from = rows.rowCount();
    int count = from;
    while (!m_allFetched && count <= upTo) {
        // A fetch overwrites the message, also when it fails.
        m_messageRow = -1;
        if (!m_select->fetch()) {
            m_allFetched = true;
            break;
        }
        rows.appendMessage(m_select->rowBuffer());
        m_messageRow = count++;
    }
    if (count > from && m_fetchWatched)
        emit rowsFetched(from, count - 1);
    return count - from;
}

bool DataSet::ensureFetched(int row)
{
    if (!isOpen() || row < 0)
        return false;
    if (row >= rowCount())
        fetchRows(row);
    return row < rowCount();
}

void DataSet::fetchAll()
{
    requireOpen();
    // One below the largest int, so that the row count ends at that largest int at most and cannot
    // overflow in the fetch loop.
    fetchRows(std::numeric_limits<int>::max() - 1);
}

// Looking for the first row may have to fetch it, hence the cast. A closed data set counts as
// empty.
bool DataSet::isEmpty() const
{
    return !const_cast<DataSet *>(this)->ensureFetched(0);
}

// The new position is in place before the signal, and the hook runs after it. Callers pass force
// when the row number stays the same but the row behind it is another one.
void DataSet::setCurrent(int row, bool force)
{
    if (row == m_current && !force)
        return;
    m_current = row;
    if (m_scrollWatched)
        emit currentRowChanged(row);
    if (m_afterScroll)
        m_afterScroll(*this);
}

void DataSet::setState(State state)
{
    if (state == m_state)
        return;
    m_state = state;
    emit stateChanged(state);
}

// When post() throws, the exception stops the calling navigation too: the cursor does not move and
// the edit stays pending.
void DataSet::checkBrowseMode()
{
    if (m_state == State::Edit || m_state == State::Insert) {
        if (m_modified)
            post();
        else
            cancel();
    }
}

bool DataSet::first()
{
    requireOpen();
    checkBrowseMode();
    m_bof = true;
    if (!ensureFetched(0)) {
        m_eof = true;
        return false;
    }
    m_eof = false;
    setCurrent(0);
    return true;
}

bool DataSet::last()
{
    requireOpen();
    checkBrowseMode();
    fetchAll();
    m_eof = true;
    if (rowCount() == 0) {
        m_bof = true;
        return false;
    }
    // eof is set while the cursor stands on the last row; with a single row that row is both ends.
    m_bof = rowCount() == 1;
    setCurrent(rowCount() - 1);
    return true;
}

bool DataSet::next()
{
    requireOpen();
    checkBrowseMode();
    // Past the end the cursor stays on the last row and just eof goes up, so a loop of first(), a
    // test of eof() and next() handles the last row once.
    if (m_current < 0 || !ensureFetched(m_current + 1)) {
        m_eof = true;
        return false;
    }
    m_bof = false;
    m_eof = false;
    setCurrent(m_current + 1);
    return true;
}

bool DataSet::prior()
{
    requireOpen();
    checkBrowseMode();
    if (m_current <= 0) {
        m_bof = true;
        return false;
    }
    m_bof = false;
    m_eof = false;
    setCurrent(m_current - 1);
    return true;
}

// On failure the cursor stays put, but a pending edit has been posted, and a row number past the
// end has caused the whole result to be fetched.
bool DataSet::moveTo(int row)
{
    requireOpen();
    checkBrowseMode();
    if (!ensureFetched(row))
        return false;
    m_bof = row == 0;
    m_eof = false;
    setCurrent(row);
    return true;
}

void DataSet::throwNoFieldIndex(int index) const
{
    throw DbError(QStringLiteral("field index %1 out of range in %2").arg(index).arg(objectName()));
}

int DataSet::fieldIndex(const QString &name) const
{
    return fieldIndexOf(m_fields, name);
}

Value DataSet::field(const QString &name) const
{
    const int index = fieldIndex(name);
    if (index < 0)
        throw DbError(QStringLiteral("no field %1 in the data set %2").arg(name, objectName()));
    return field(index);
}

// Picks the source in order: the pending values, a null when there is no current row, the values
// of a row held locally, and last the engine's bytes.
Value DataSet::field(int index) const
{
    requireOpen();
    const FieldDef &def = fieldDef(index);
    if (m_state == State::Edit || m_state == State::Insert)
        return Value(&def, &m_editValues[std::size_t(index)], m_transaction);
    if (m_current < 0)
        return Value(&def, nullptr, m_transaction);
    if (const std::vector<QVariant> *local = m_rows->localRow(m_current))
        return Value(&def, &(*local)[std::size_t(index)], m_transaction);
    const unsigned char *data = nullptr;
    unsigned length = 0;
    bool null = true;
    fetchedField(m_current, index, &data, &length, &null);
    return Value(&def, data, length, null, m_transaction);
}

// Ignores a pending edit, which is what makes it the source of the OLD_ parameters. A row out of
// range gives a null, while a bad column throws.
QVariant DataSet::storedValue(int row, int column) const
{
    if (!m_rows || row < 0 || row >= rowCount())
        return {};
    const FieldDef &def = fieldDef(column);
    if (const std::vector<QVariant> *local = m_rows->localRow(row))
        return (*local)[std::size_t(column)];
    const unsigned char *data = nullptr;
    unsigned length = 0;
    bool null = true;
    fetchedField(row, column, &data, &length, &null);
    return Value(&def, data, length, null, m_transaction).toVariant();
}

QVariant DataSet::value(int row, int column) const
{
    // Limited to Edit, since during an insert m_editRow is just the place the new row will take,
    // and another fetched row may still have that number.
    if (m_state == State::Edit && row == m_editRow && column >= 0 && column < fieldCount())
        return m_editValues[std::size_t(column)];
    return storedValue(row, column);
}

Value DataSet::fieldAt(int row, int column) const
{
    const FieldDef &def = fieldDef(column);
    if (m_state == State::Edit && row == m_editRow)
        return Value(&def, &m_editValues[std::size_t(column)], m_transaction);
    if (!m_rows || row < 0 || row >= rowCount())
        return Value(&def, nullptr, m_transaction);
    if (const std::vector<QVariant> *local = m_rows->localRow(row))
        return Value(&def, &(*local)[std::size_t(column)], m_transaction);
    const unsigned char *data = nullptr;
    unsigned length = 0;
    bool null = true;
    fetchedField(row, column, &data, &length, &null);
    return Value(&def, data, length, null, m_transaction);
}

bool DataSet::isNull(int row, int column) const
{
    if (!m_rows || row < 0 || row >= rowCount())
        return true;
    // Called for its range check alone; the column indexes the local row unchecked below.
    fieldDef(column);
    if (const std::vector<QVariant> *local = m_rows->localRow(row))
        return (*local)[std::size_t(column)].isNull();
    const unsigned char *data = nullptr;
    unsigned length = 0;
    bool null = true;
    fetchedField(row, column, &data, &length, &null);
    return null;
}

void DataSet::edit()
{
    requireOpen();
    if (m_state == State::Edit || m_state == State::Insert)
        return;
    if (m_current < 0)
        throw DbError(QStringLiteral("the data set %1 has no row to edit").arg(objectName()));
    // The buffer is filled before the state changes, because field() and value() read from it as
    // soon as the state is Edit.
    m_editValues.resize(m_fields.size());
    for (int c = 0; c < fieldCount(); ++c)
        m_editValues[std::size_t(c)] = storedValue(m_current, c);
    m_editRow = m_current;
    m_modified = false;
    setState(State::Edit);
}

void DataSet::append()
{
    requireOpen();
    checkBrowseMode();
    // The new row's number is the row count, which is the true end only when no unfetched rows
    // remain to land behind it.
    fetchAll();
    startNewRow(rowCount());
}

void DataSet::insert()
{
    requireOpen();
    checkBrowseMode();
    startNewRow(m_current < 0 ? 0 : m_current);
}

// The current row does not move and the store stays as it is; the new row enters it in post().
void DataSet::startNewRow(int at)
{
    m_editValues.assign(m_fields.size(), QVariant());
    m_editRow = at;
    m_modified = false;
    setState(State::Insert);
    if (!m_generatorField.isEmpty() && m_generatorApply == GeneratorApply::OnNewRecord) {
        try {
            drawGeneratorKey();
        } catch (...) {
            // Without its key the new row is given up, so the caller gets the exception with the
            // data set back in Browse.
            cancel();
            throw;
        }
    }
}

void DataSet::setValue(const QString &name, const QVariant &value)
{
    const int index = fieldIndex(name);
    if (index < 0)
        throw DbError(QStringLiteral("no field %1 in the data set %2").arg(name, objectName()));
    setValue(index, value);
}

// Checks the column but not the type: the value is kept as given until the statement binds it.
void DataSet::setValue(int column, const QVariant &value)
{
    requireOpen();
    fieldDef(column);
    if (m_state != State::Edit && m_state != State::Insert)
        throw DbError(QStringLiteral("the data set %1 is not being edited").arg(objectName()));
    m_editValues[std::size_t(column)] = value;
    m_modified = true;
    emit fieldChanged(column);
}

// Leaves m_modified alone, so a new row that holds nothing but its drawn key is dropped, not
// posted, when the cursor moves on. The drawn number is not given back, which leaves a gap in the
// keys.
void DataSet::drawGeneratorKey()
{
    const int column = fieldIndex(m_generatorField);
    if (column < 0)
        throw DbError(
            QStringLiteral("no key field %1 in the data set %2").arg(m_generatorField, objectName()));
    requireTransaction();
    const qint64 key = nextGeneratorValue(*m_transaction, m_generatorName);
    const FieldType type = m_fields[std::size_t(column)].type;
    m_editValues[std::size_t(column)] =
        (type == FieldType::Integer || type == FieldType::SmallInt) ? QVariant(int(key)) : QVariant(key);
}

// Fills the parameters by field name. For UPDATE ... SET NAME = :NAME WHERE ID = :OLD_ID, NAME
// comes from newValues and ID from the stored row. A delete passes no new values, so both forms
// read the stored row; an insert passes row -1, so OLD_ names give null.
void DataSet::bindStatement(Statement &st, int row, const std::vector<QVariant> *newValues)
{
    for (int i = 0; i < st.paramCount(); ++i) {
        const QString &name = st.paramNames()[i];
        int column = -1;
        QVariant value;
        // When the name without its prefix is no field, the whole name is tried next, so a column
        // really called OLD_PRICE can still be bound.
        if (name.startsWith(oldPrefix) && (column = fieldIndex(name.mid(oldPrefix.size()))) >= 0) {
            value = storedValue(row, column);
        } else if ((column = fieldIndex(name)) >= 0) {
            value = newValues ? (*newValues)[std::size_t(column)] : storedValue(row, column);
        } else {
            // A misspelt name would otherwise write a null silently.
            throw DbError(
                QStringLiteral("parameter %1 matches no field of the data set %2").arg(name, objectName()));
        }
        const FieldDef &def = m_fields[std::size_t(column)];
        // Sent as a scaled integer, to keep the binary error of a double out of an exact column.
        // With scale 2, 0.29 times 100 comes to slightly under 29; rounding gives 29 where cutting
        // off would give 28.
        if (def.type == FieldType::Numeric && value.typeId() == QMetaType::Double) {
            const double scaled = value.toDouble() * std::pow(10.0, def.scale);
            st.param(i).setNumeric(qint64(std::llround(scaled)), def.scale);
        } else {
            st.param(i).setValue(value);
        }
    }
}

void DataSet::post()
{
    requireOpen();
    if (m_state != State::Edit && m_state != State::Insert)
        return;
    // Runs while the state still allows setValue(), so the hook can complete the row; by throwing
    // it prevents the post.
    if (m_beforePost)
        m_beforePost(*this);
    const bool inserting = m_state == State::Insert;
    if (inserting && !m_generatorField.isEmpty()) {
        const int column = fieldIndex(m_generatorField);
        // A key already there, drawn when the row was begun or set by hand, is kept. An unknown
        // field also goes to drawGeneratorKey(), which throws for it.
        if (column < 0 || m_editValues[std::size_t(column)].isNull())
            drawGeneratorKey();
    }
    const QString &sql = inserting ? m_insertSql : m_modifySql;
    if (sql.trimmed().isEmpty())
        throw DbError(
            QStringLiteral("the data set %1 has no %2 statement")
                .arg(objectName(), inserting ? QStringLiteral("insert") : QStringLiteral("modify")));
    requireTransaction();
    {
        // Should anything here throw, the pending values and the state are untouched, so the edit
        // can be corrected and posted again, or cancelled.
        Statement st(*m_transaction, sql);
        st.prepare();
        bindStatement(st, inserting ? -1 : m_editRow, &m_editValues);
        st.execute();
        m_lastRowsAffected = st.rowsAffected();
    }
    const int row = m_editRow;
    // Taken out first, because the edit fields are cleared before stateChanged() goes out. These
    // are the values as sent; what a trigger changed shows after a refresh.
    std::vector<QVariant> values = std::move(m_editValues);
    m_editValues.clear();
    m_editRow = -1;
    m_modified = false;
    setState(State::Browse);
    if (inserting) {
        // The rows after it move down one.
        m_messageRow = -1;
        m_rows->insertRow(row, std::move(values));
        emit rowsInserted(row, row);
        m_bof = m_eof = false;
        // Forced, since a row inserted before current row 3 gets number 3 itself: the number is
        // the same, the row is new.
        setCurrent(row, true);
    } else {
        m_rows->replaceRow(row, std::move(values));
        emit rowChanged(row);
    }
}

void DataSet::cancel()
{
    if (m_state != State::Edit && m_state != State::Insert)
        return;
    const bool editing = m_state == State::Edit;
    m_editValues.clear();
    m_editRow = -1;
    m_modified = false;
    setState(State::Browse);
    // Displays showed the pending values and must go back to the stored ones. A cancelled insert
    // was never among the rows, so it needs no signal.
    if (editing && m_current >= 0)
        emit rowChanged(m_current);
}

void DataSet::remove()
{
    requireOpen();
    // A row not yet posted exists only in the buffer, so removing it means dropping it, with no
    // statement run.
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    // Drops a pending edit instead of posting it, as the row is about to go.
    cancel();
    if (m_current < 0)
        throw DbError(QStringLiteral("the data set %1 has no row to delete").arg(objectName()));
    if (m_deleteSql.trimmed().isEmpty())
        throw DbError(QStringLiteral("the data set %1 has no delete statement").arg(objectName()));
    requireTransaction();
    {
        Statement st(*m_transaction, m_deleteSql);
        st.prepare();
        bindStatement(st, m_current, nullptr);
        st.execute();
        m_lastRowsAffected = st.rowsAffected();
    }
    const int row = m_current;
    // Later rows move up one, so the remembered number would point the message at the wrong row.
    m_messageRow = -1;
    m_rows->removeRow(row);
    emit rowsRemoved(row, row);
    // The following row now has the deleted row's number and becomes current, fetched if
    // necessary. After deleting row 4 of 5, the cursor falls back to row 3; after deleting the
    // only row, it is -1 with both bof and eof set.
    int next = row;
    if (!ensureFetched(next))
        next = rowCount() - 1;
    m_eof = next < 0;
    m_bof = next <= 0;
    setCurrent(next, true);
}

// Searches from the first row, not from the current one, and fetches as it goes. Without a match
// the whole result has been read and the cursor has not moved.
bool DataSet::locate(const QString &fieldName, const QVariant &value, int options)
{
    requireOpen();
    const int column = fieldIndex(fieldName);
    if (column < 0)
        throw DbError(QStringLiteral("no field %1 in the data set %2").arg(fieldName, objectName()));
    checkBrowseMode();
    const FieldDef &def = m_fields[std::size_t(column)];
    for (int row = 0; ensureFetched(row); ++row) {
        if (matches(storedValue(row, column), value, def, options)) {
            m_bof = row == 0;
            m_eof = false;
            setCurrent(row);
            return true;
        }
    }
    return false;
}

// Null detaches. The entry in the master's m_details lets a dying master release its details. An
// open detail is not reopened here; the new master's values count from its next opening.
void DataSet::setMaster(DataSet *master)
{
    if (m_master == master)
        return;
    if (m_master) {
        disconnect(m_master, nullptr, this, nullptr);
        m_master->m_details.removeAll(this);
    }
    m_master = master;
    if (!master)
        return;
    master->m_details.append(this);
    // This connection also sets the master's m_scrollWatched through connectNotify(); without that
    // flag setCurrent() would not send the signal.
    connect(master, &DataSet::currentRowChanged, this, [this] { masterScrolled(); });
    connect(master, &DataSet::closed, this, [this] { close(); });
}

// A detail that is closed stays closed however the master moves.
void DataSet::masterScrolled()
{
    if (isOpen())
        open();
}

void DataSet::connectNotify(const QMetaMethod &signal)
{
    // Never unset: a receiver's going away is not told reliably, and a signal nobody hears is harmless.
    if (signal == QMetaMethod::fromSignal(&DataSet::rowsFetched))
        m_fetchWatched = true;
    else if (signal == QMetaMethod::fromSignal(&DataSet::currentRowChanged))
        m_scrollWatched = true;
    QObject::connectNotify(signal);
}

std::size_t DataSet::memoryUsage() const
{
    return m_rows ? m_rows->memoryUsage() : 0;
}

// Ends the cursor but keeps the prepared statements for the next open.
void DataSet::transactionEnding()
{
    close();
}

void DataSet::connectionClosing()
{
    close();
}

// Unlike the two calls above, this also destroys the statements, since they refer to the
// transaction. open() throws until another one is set.
void DataSet::transactionGone()
{
    close();
    dropSelects();
    m_transaction = nullptr;
}

} // namespace kalvora::db
