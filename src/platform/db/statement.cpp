/*
 * Prepares, runs and reads one SQL statement within a transaction. Parameter values are collected
 * per distinct name and turned into an engine message only when the statement runs; preparing is
 * put off until something needs it. A select is read through a cursor, while other statements
 * deliver at most one row straight into the same output buffer, and fetch() hides the difference.
 * The transaction, connection and cursor can each end before the statement does, so the handles
 * are dropped in steps and the SQL and values are kept for preparing again.
 */
#include "platform/db/statement.h"

#include "platform/db/connection.h"
#include "platform/db/db_error.h"
#include "platform/db/fb_api.h"
#include "platform/text/win1250.h"

#include <cstring>

using namespace Firebird;

namespace kalvora::db
{

namespace
{

constexpr unsigned charSetOctets = 1;
constexpr unsigned charSetWin1250 = 51;
// A longer value can travel only as a blob. With its two length bytes such a field takes 32767
// bytes.
constexpr qsizetype maxVarcharBytes = 32765;
constexpr unsigned maxSegment = 32768;

// Fields of a message need not be aligned for T in the byte buffer, so the value is copied
// bytewise instead of written through a cast pointer.
template <typename T> void store(unsigned char *p, T v)
{
    std::memcpy(p, &v, sizeof v);
}

// Expects the type without its null bit, otherwise no case matches. An integer type with a scale
// is a decimal number: its stored value is unscaled.
FieldType fieldTypeOf(unsigned sqlType, int scale, int subType)
{
    switch (sqlType) {
    case SQL_SHORT:
        return scale ? FieldType::Numeric : FieldType::SmallInt;
    case SQL_LONG:
        return scale ? FieldType::Numeric : FieldType::Integer;
    case SQL_INT64:
        return scale ? FieldType::Numeric : FieldType::BigInt;
    case SQL_FLOAT:
        return FieldType::Float;
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return FieldType::Double;
    case SQL_TEXT:
        return FieldType::Char;
    case SQL_VARYING:
        return FieldType::VarChar;
    case SQL_TYPE_DATE:
        return FieldType::Date;
    case SQL_TYPE_TIME:
        return FieldType::Time;
    case SQL_TIMESTAMP:
        return FieldType::Timestamp;
    case SQL_BLOB:
        return subType == 1 ? FieldType::TextBlob : FieldType::Blob;
    case SQL_BOOLEAN:
        return FieldType::Boolean;
    default:
        return FieldType::Unknown;
    }
}

int bytesPerChar(unsigned charSet)
{
    // The low byte is the character set; the collation in the high byte does not change the width.
    switch (charSet & 0xFF) {
    case 3:
        return 3;
    case 4:
        return 4;
    default:
        return 1;
    }
}

Statement::Kind kindOf(unsigned type)
{
    switch (type) {
    case isc_info_sql_stmt_select:
    case isc_info_sql_stmt_select_for_upd:
        return Statement::Kind::Select;
    case isc_info_sql_stmt_insert:
        return Statement::Kind::Insert;
    case isc_info_sql_stmt_update:
        return Statement::Kind::Update;
    case isc_info_sql_stmt_delete:
        return Statement::Kind::Delete;
    case isc_info_sql_stmt_ddl:
        return Statement::Kind::Ddl;
    case isc_info_sql_stmt_exec_procedure:
        return Statement::Kind::ExecProcedure;
    default:
        return Statement::Kind::Other;
    }
}

ISC_QUAD writeBlob(IAttachment *att, ITransaction *tra, const QByteArray &data)
{
    return detail::guarded([&](ThrowStatusWrapper *s) {
        ISC_QUAD id{};
        IBlob *blob = att->createBlob(s, tra, &id, 0, nullptr);
        try {
            // 70000 bytes go out as 32768, 32768 and 4464. Empty data writes no segment and leaves
            // an empty blob, which is not the same as null.
            for (qsizetype at = 0; at < data.size(); at += maxSegment) {
                const unsigned n = unsigned(qMin<qsizetype>(maxSegment, data.size() - at));
                blob->putSegment(s, n, data.constData() + at);
            }
            blob->close(s);
        } catch (...) {
            // A successful close() gives up the blob itself, so it is released here only when
            // something failed.
            blob->release();
            throw;
        }
        return id;
    });
}

} // namespace

// --- Param ---------------------------------------------------------------

Param &Param::assign(ParamValue v)
{
    // A Param is just a statement and an index, and the value lives in the statement. It must not
    // outlive the statement, and after setSql() the same index may mean another parameter.
    m_statement->m_values[std::size_t(m_index)] = std::move(v);
    return *this;
}

const QString &Param::name() const
{
    return m_statement->m_parsed.names[m_index];
}

Param &Param::setNull()
{
    return assign({});
}

Param &Param::setInt(int value)
{
    return setInt64(value);
}

Param &Param::setInt64(qint64 value)
{
    ParamValue v;
    v.kind = ParamValue::Kind::Int64;
    v.integer = value;
    return assign(std::move(v));
}

Param &Param::setDouble(double value)
{
    ParamValue v;
    v.kind = ParamValue::Kind::Double;
    v.real = value;
    return assign(std::move(v));
}

// The value is unscaled / 10^scale: 12345 with scale 2 is 123.45.
Param &Param::setNumeric(qint64 unscaled, int scale)
{
    ParamValue v;
    v.kind = ParamValue::Kind::Numeric;
    v.integer = unscaled;
    v.scale = scale;
    return assign(std::move(v));
}

Param &Param::setString(const QString &value)
{
    // Only a null string becomes NULL; an empty one is sent as empty text.
    if (value.isNull())
        return setNull();
    ParamValue v;
    v.kind = ParamValue::Kind::Text;
    v.text = value;
    return assign(std::move(v));
}

Param &Param::setBytes(const QByteArray &value)
{
    if (value.isNull())
        return setNull();
    ParamValue v;
    v.kind = ParamValue::Kind::Bytes;
    v.bytes = value;
    return assign(std::move(v));
}

Param &Param::setDate(const QDate &value)
{
    // An invalid date has no engine value and is stored as NULL; times and timestamps do the same.
    if (!value.isValid())
        return setNull();
    ParamValue v;
    v.kind = ParamValue::Kind::Date;
    v.integer = iscFromDate(value);
    return assign(std::move(v));
}

Param &Param::setTime(const QTime &value)
{
    if (!value.isValid())
        return setNull();
    ParamValue v;
    v.kind = ParamValue::Kind::Time;
    v.time = iscFromTime(value);
    return assign(std::move(v));
}

Param &Param::setDateTime(const QDateTime &value)
{
    if (!value.isValid())
        return setNull();
    ParamValue v;
    v.kind = ParamValue::Kind::Timestamp;
    // The value's own date and time are taken as they stand, without a change of time zone.
    v.integer = iscFromDate(value.date());
    v.time = iscFromTime(value.time());
    return assign(std::move(v));
}

Param &Param::setBool(bool value)
{
    ParamValue v;
    v.kind = ParamValue::Kind::Bool;
    v.integer = value ? 1 : 0;
    return assign(std::move(v));
}

Param &Param::setTextBlob(const QString &value)
{
    // The value is set first because assign() replaces the whole entry and would wipe the blob
    // mark.
    setString(value);
    return markBlob();
}

Param &Param::setBlob(const QByteArray &value)
{
    setBytes(value);
    return markBlob();
}

Param &Param::markBlob()
{
    ParamValue &v = m_statement->m_values[std::size_t(m_index)];
    // A null stays unmarked, as it needs no blob.
    v.blob = v.kind != ParamValue::Kind::Null;
    return *this;
}

Param &Param::setValue(const QVariant &value)
{
    // A null string or invalid date held in a valid variant passes this test and is caught by the
    // setter it reaches.
    if (value.isNull())
        return setNull();
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return setInt(value.toInt());
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULong:
        return setInt64(value.toLongLong());
    case QMetaType::ULongLong:
        return setInt64(qint64(value.toULongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        return setDouble(value.toDouble());
    case QMetaType::Bool:
        return setBool(value.toBool());
    case QMetaType::QByteArray:
        return setBytes(value.toByteArray());
    case QMetaType::QDate:
        return setDate(value.toDate());
    case QMetaType::QTime:
        return setTime(value.toTime());
    case QMetaType::QDateTime:
        return setDateTime(value.toDateTime());
    default:
        // Other types go as text, which the engine converts to the type of the target.
        return setString(value.toString());
    }
}

// --- Statement -----------------------------------------------------------

Statement::Statement(Transaction &transaction, const QString &sql) : m_transaction(&transaction)
{
    transaction.addMember(this);
    setSql(sql);
}

Statement::~Statement()
{
    freeHandle();
    // Created by the first fetch and kept across changes of the SQL, so it is freed only here,
    // after the cursor is closed.
    if (m_fetchStatus)
        m_fetchStatus->dispose();
    // Null when the transaction went first, see transactionGone().
    if (m_transaction)
        m_transaction->removeMember(this);
}

Transaction &Statement::transaction() const
{
    if (!m_transaction)
        throw DbError(QStringLiteral("the statement's transaction no longer exists"));
    return *m_transaction;
}

// Drops the prepared statement, its cursor and all parameter values. The engine does not see the
// new text until prepare(), so a syntax error shows up there.
void Statement::setSql(const QString &sql)
{
    freeHandle();
    m_sql = sql;
    m_parsed = parseNamedParams(sql);
    m_values.assign(std::size_t(m_parsed.names.size()), ParamValue());
    m_kind = Kind::Unknown;
}

// Returns to the unprepared state while keeping the SQL text, its parsed form and the values, so
// that prepare() can build everything again.
void Statement::freeHandle()
{
    close();
    if (m_statement) {
        IStatement *st = m_statement;
        // Cleared before the call, so a failing free() leaves no stale handle behind.
        m_statement = nullptr;
        try {
            detail::guarded([&](ThrowStatusWrapper *s) { st->free(s); });
        } catch (...) {
            // A successful free() also gives up the reference; after a failure that has to be done
            // by hand.
            st->release();
        }
    }
    if (m_outMeta) {
        m_outMeta->release();
        m_outMeta = nullptr;
    }
    m_fields.clear();
    m_nullOffsets.clear();
    m_dataOffsets.clear();
    m_outBuffer.clear();
}

// Can be called repeatedly: an existing handle is kept. The transaction is started even then,
// because the callers need its handle and it may have ended since the statement was prepared.
void Statement::prepare()
{
    Transaction &t = transaction();
    if (!t.isActive())
        t.start();
    t.connection().requireOwnThread("a statement");
    if (m_statement)
        return;
    if (m_sql.trimmed().isEmpty())
        throw DbError(QStringLiteral("empty statement"));
    IAttachment *att = t.connection().requireAttachment();
    ITransaction *tra = t.requireHandle();
    // The engine reads the statement text in the connection's character set.
    const QByteArray text = kalvora::text::toWin1250(m_parsed.sql);
    const unsigned dialect = unsigned(t.connection().sqlDialect());
    m_statement = detail::guarded([&](ThrowStatusWrapper *s) {
        return att->prepare(s, tra, unsigned(text.size()), text.constData(), dialect,
                            IStatement::PREPARE_PREFETCH_METADATA);
    });
    try {
        m_kind = kindOf(detail::guarded([&](ThrowStatusWrapper *s) { return m_statement->getType(s); }));
        describeOutput();
        const unsigned inputs = detail::guarded([&](ThrowStatusWrapper *s) {
            IMessageMetadata *in = m_statement->getInputMetadata(s);
            const unsigned n = in->getCount(s);
            in->release();
            return n;
        });
        // The parser and the engine must agree on the number of '?', because buildInput() fills
        // the message by the parser's positions.
        if (inputs != unsigned(m_parsed.positionIndex.size()))
            throw DbError(QStringLiteral("the statement has %1 parameters, the text names %2")
                              .arg(inputs)
                              .arg(m_parsed.positionIndex.size()));
    } catch (...) {
        // Without this the next prepare() would find a handle and return early with fields that
        // were never fully described.
        freeHandle();
        throw;
    }
}

void Statement::describeOutput()
{
    detail::guarded([&](ThrowStatusWrapper *s) {
        // Kept until freeHandle(): both openCursor() and execute() need it to lay out the row.
        m_outMeta = m_statement->getOutputMetadata(s);
        const unsigned n = m_outMeta->getCount(s);
        m_fields.resize(n);
        m_nullOffsets.resize(n);
        m_dataOffsets.resize(n);
        for (unsigned i = 0; i < n; ++i) {
            FieldDef &f = m_fields[i];
            f.name = kalvora::text::fromWin1250(QByteArrayView(m_outMeta->getAlias(s, i)));
            f.field = kalvora::text::fromWin1250(QByteArrayView(m_outMeta->getField(s, i)));
            f.relation = kalvora::text::fromWin1250(QByteArrayView(m_outMeta->getRelation(s, i)));
            // The lowest bit only says that nulls are allowed: 449 becomes 448, SQL_VARYING.
            f.sqlType = m_outMeta->getType(s, i) & ~1u;
            f.nullable = m_outMeta->isNullable(s, i);
            f.subType = m_outMeta->getSubType(s, i);
            f.charSet = m_outMeta->getCharSet(s, i);
            f.length = m_outMeta->getLength(s, i);
            // The engine counts decimals as a negative scale; NUMERIC(9,2) comes as -2 and is kept
            // as 2.
            f.scale = -m_outMeta->getScale(s, i);
            f.type = fieldTypeOf(f.sqlType, f.scale, f.subType);
            // The engine gives bytes, while size is in characters for text: VARCHAR(10) in UTF-8
            // has length 40 and size 10.
            f.size = (f.type == FieldType::Char || f.type == FieldType::VarChar)
                         ? int(f.length) / bytesPerChar(f.charSet)
                         : int(f.length);
            m_nullOffsets[i] = m_outMeta->getNullOffset(s, i);
            m_dataOffsets[i] = m_outMeta->getOffset(s, i);
        }
        // Room for exactly one row; each fetch writes over the one before.
        m_outBuffer.assign(m_outMeta->getMessageLength(s), 0);
    });
}

int Statement::paramIndex(const QString &name) const
{
    // A bare '?' is stored under an empty name, so an empty search would find it; such parameters
    // are reached by index.
    if (name.isEmpty())
        return -1;
    return int(m_parsed.names.indexOf(name.toUpper()));
}

Param Statement::param(const QString &name)
{
    const int index = paramIndex(name);
    if (index < 0)
        throw DbError(QStringLiteral("the statement has no parameter %1").arg(name));
    return Param(this, index);
}

// The index counts distinct names, not '?' marks: for ":A, :A, :B" index 1 is B.
Param Statement::param(int index)
{
    if (index < 0 || index >= paramCount())
        throw DbError(QStringLiteral("parameter index %1 out of range").arg(index));
    return Param(this, index);
}

void Statement::clearParams()
{
    // The number of entries stays the same, so Param objects already handed out remain valid.
    m_values.assign(m_values.size(), ParamValue());
}

// Works in two passes. The first describes each '?' by the value it has been given and rejects
// values that cannot be sent; the second, once the layout is known, writes the data. On return the
// caller owns *meta and must release it; without parameters it is null and the buffer empty.
std::vector<unsigned char> Statement::buildInput(IMessageMetadata **meta)
{
    *meta = nullptr;
    const int positions = int(m_parsed.positionIndex.size());
    if (positions == 0)
        return {};
    Transaction &t = transaction();
    IAttachment *att = t.connection().requireAttachment();
    ITransaction *tra = t.requireHandle();

    // One entry per '?', so a name used twice has two entries and, as a blob, is written twice.
    // The pointer leads into m_values, which must not change meanwhile.
    struct Prepared {
        const ParamValue *value = nullptr;
        bool asBlob = false;
        QByteArray bytes; // text or binary payload
        ISC_QUAD blobId{};
    };
    std::vector<Prepared> items{std::size_t(positions)};

    return detail::guarded([&](ThrowStatusWrapper *s) {
        IMessageMetadata *described = m_statement->getInputMetadata(s);
        IMetadataBuilder *builder = described->getBuilder(s);
        struct Release {
            IMetadataBuilder *b;
            IMessageMetadata *m;
            ~Release()
            {
                b->release();
                m->release();
            }
        } release{builder, described};

        for (int p = 0; p < positions; ++p) {
            Prepared &item = items[std::size_t(p)];
            const ParamValue &v = m_values[std::size_t(m_parsed.positionIndex[p])];
            item.value = &v;
            const unsigned i = unsigned(p);
            const unsigned describedType = described->getType(s, i) & ~1u;
            auto setType = [&](unsigned type, unsigned length, int scale = 0, unsigned charSet = 0,
                               int subType = 0) {
                // The added bit marks the field as nullable. The defaults also overwrite the
                // engine's scale, character set and subtype, which belong to the column and not to
                // the value sent.
                builder->setType(s, i, type | 1);
                builder->setLength(s, i, length);
                builder->setScale(s, i, scale);
                builder->setCharSet(s, i, charSet);
                builder->setSubType(s, i, subType);
            };
            switch (v.kind) {
            case ParamValue::Kind::Null:
                // Keep the engine's description, only allow the null.
                builder->setType(s, i, described->getType(s, i) | 1);
                break;
            case ParamValue::Kind::Int64:
                // Numbers are sent in the type they were given in, and the engine converts them to
                // the column's type.
                setType(SQL_INT64, 8);
                break;
            case ParamValue::Kind::Numeric:
                // Turns the sign back to the engine's form: scale 2 goes out as -2.
                setType(SQL_INT64, 8, -v.scale);
                break;
            case ParamValue::Kind::Double:
                setType(SQL_DOUBLE, 8);
                break;
            case ParamValue::Kind::Bool:
                // Where the engine does not expect a BOOLEAN, the value goes as the number 0 or 1.
                if (describedType == SQL_BOOLEAN)
                    setType(SQL_BOOLEAN, 1);
                else
                    setType(SQL_INT64, 8);
                break;
            case ParamValue::Kind::Date:
                setType(SQL_TYPE_DATE, 4);
                break;
            case ParamValue::Kind::Time:
                setType(SQL_TYPE_TIME, 4);
                break;
            case ParamValue::Kind::Timestamp:
                setType(SQL_TIMESTAMP, 8);
                break;
            case ParamValue::Kind::Text:
            case ParamValue::Kind::Bytes: {
                const bool text = v.kind == ParamValue::Kind::Text;
                // Refused before anything runs: the engine would store '?' in place of the character.
                if (text && !kalvora::text::firstNonWin1250(v.text).isEmpty())
                    throw DbError(kalvora::text::nonWin1250Message(
                        v.text, QStringLiteral("Wartość %1").arg(m_parsed.names[m_parsed.positionIndex[p]])));
                // Converted here because the layout needs the length in bytes; the second pass
                // copies the same bytes.
                item.bytes = text ? kalvora::text::toWin1250(v.text) : v.bytes;
                // A blob is used when the caller asked for one or the engine expects one. In the
                // second case the column's own subtype and character set are kept, otherwise they
                // follow from text or binary.
                if (v.blob || describedType == SQL_BLOB) {
                    item.asBlob = true;
                    const int subType =
                        describedType == SQL_BLOB ? described->getSubType(s, i) : (text ? 1 : 0);
                    const unsigned charSet =
                        describedType == SQL_BLOB ? described->getCharSet(s, i) : (text ? charSetWin1250 : 0);
                    setType(SQL_BLOB, 8, 0, charSet, subType);
                } else {
                    if (item.bytes.size() > maxVarcharBytes)
                        throw DbError(QStringLiteral("parameter %1 is too long (%2 bytes)")
                                          .arg(m_parsed.names[m_parsed.positionIndex[p]])
                                          .arg(item.bytes.size()));
                    // Empty text is declared one byte long, and its real length of 0 is written in
                    // front of the data.
                    setType(SQL_VARYING, unsigned(qMax<qsizetype>(1, item.bytes.size())), 0,
                            text ? charSetWin1250 : charSetOctets);
                }
                break;
            }
            }
        }
        // Offsets may be asked for only now, as they depend on the types and lengths set above.
        IMessageMetadata *m = builder->getMetadata(s);
        std::vector<unsigned char> buffer(m->getMessageLength(s), 0);
        try {
            for (int p = 0; p < positions; ++p) {
                const Prepared &item = items[std::size_t(p)];
                const ParamValue &v = *item.value;
                const unsigned i = unsigned(p);
                unsigned char *data = buffer.data() + m->getOffset(s, i);
                // The null indicator is a two-byte number: -1 for null, 0 for a value.
                store<short>(buffer.data() + m->getNullOffset(s, i),
                             v.kind == ParamValue::Kind::Null ? -1 : 0);
                switch (v.kind) {
                case ParamValue::Kind::Null:
                    break;
                case ParamValue::Kind::Int64:
                case ParamValue::Kind::Numeric:
                    store<qint64>(data, v.integer);
                    break;
                case ParamValue::Kind::Double:
                    store<double>(data, v.real);
                    break;
                case ParamValue::Kind::Bool:
                    // Has to repeat the choice of the first pass, so it asks the finished layout
                    // instead of the engine's description.
                    if ((m->getType(s, i) & ~1u) == SQL_BOOLEAN)
                        data[0] = v.integer ? 1 : 0;
                    else
                        store<qint64>(data, v.integer);
                    break;
                case ParamValue::Kind::Date:
                    store<qint32>(data, qint32(v.integer));
                    break;
                case ParamValue::Kind::Time:
                    store<quint32>(data, v.time);
                    break;
                case ParamValue::Kind::Timestamp:
                    store<qint32>(data, qint32(v.integer));
                    // A timestamp is four bytes of date followed by four bytes of time.
                    store<quint32>(data + 4, v.time);
                    break;
                case ParamValue::Kind::Text:
                case ParamValue::Kind::Bytes:
                    if (item.asBlob) {
                        // The message carries only the blob's id. Blobs are written in this pass,
                        // so a value refused in the first one leaves none behind.
                        store<ISC_QUAD>(data, writeBlob(att, tra, item.bytes));
                    } else {
                        // "abc" is stored as the length 3 in two bytes, then its three bytes from
                        // offset 2.
                        store<unsigned short>(data, static_cast<unsigned short>(item.bytes.size()));
                        std::memcpy(data + 2, item.bytes.constData(), std::size_t(item.bytes.size()));
                    }
                    break;
                }
            }
        } catch (...) {
            // On success the layout passes to the caller, so it is released here only on failure.
            m->release();
            throw;
        }
        *meta = m;
        return buffer;
    });
}

// Runs the statement and makes its first row, if there is one, the current row. An earlier cursor
// is closed first, so executing again starts from the beginning with the present values.
void Statement::execute()
{
    prepare();
    close();
    // A select delivers its rows through a cursor, so it is opened and moved to the first row.
    if (m_kind == Kind::Select) {
        open();
        fetch();
        return;
    }
    ITransaction *tra = transaction().requireHandle();
    IMessageMetadata *inMeta = nullptr;
    std::vector<unsigned char> input = buildInput(&inMeta);
    struct Release {
        IMessageMetadata *m;
        ~Release()
        {
            if (m)
                m->release();
        }
    } release{inMeta};
    const bool withOutput = !m_fields.empty();
    detail::guarded([&](ThrowStatusWrapper *s) {
        // Output of a statement that is not a select, such as a RETURNING clause, is a single row
        // written directly to the buffer without a cursor.
        m_statement->execute(s, tra, inMeta, input.empty() ? nullptr : input.data(),
                             withOutput ? m_outMeta : nullptr, withOutput ? m_outBuffer.data() : nullptr);
        m_rowsAffected = qint64(m_statement->getAffectedRecords(s));
    });
    m_hasRow = withOutput;
    m_atEnd = !withOutput;
}

// Leaves the statement before its first row, ready for fetch(). It calls execute() only for
// statements that are not selects, and execute() calls back only for selects, so the two cannot
// loop.
void Statement::open()
{
    prepare();
    close();
    if (m_kind != Kind::Select) {
        execute();
        // The row is already in the buffer but is held back: after opening an INSERT with
        // RETURNING, the first fetch() returns true and the second false.
        m_pendingRow = m_hasRow;
        m_hasRow = false;
        m_atEnd = !m_pendingRow;
        return;
    }
    ITransaction *tra = transaction().requireHandle();
    IMessageMetadata *inMeta = nullptr;
    std::vector<unsigned char> input = buildInput(&inMeta);
    struct Release {
        IMessageMetadata *m;
        ~Release()
        {
            if (m)
                m->release();
        }
    } release{inMeta};
    m_cursor = detail::guarded([&](ThrowStatusWrapper *s) {
        // The rows are requested in the layout of m_outMeta, which the offsets used by field()
        // were taken from.
        return m_statement->openCursor(s, tra, inMeta, input.empty() ? nullptr : input.data(), m_outMeta, 0);
    });
    m_hasRow = false;
    m_atEnd = false;
    m_rowsAffected = 0;
}

bool Statement::fetch()
{
    if (m_transaction && m_transaction->isActive())
        m_transaction->connection().requireOwnThread("a fetch");
    if (m_pendingRow) {
        m_pendingRow = false;
        m_hasRow = true;
        return true;
    }
    if (!m_cursor) {
        m_hasRow = false;
        m_atEnd = true;
        return false;
    }
    // One status object serves all fetches, so none has to be created for each row.
    if (!m_fetchStatus)
        m_fetchStatus = detail::master()->getStatus();
    const int rc = detail::guardedWith(
        m_fetchStatus, [&](ThrowStatusWrapper *s) { return m_cursor->fetchNext(s, m_outBuffer.data()); });
    if (rc == IStatus::RESULT_OK) {
        m_hasRow = true;
        return true;
    }
    // The cursor is closed as soon as the rows run out. Errors do not come here, they are thrown
    // by the call above.
    close();
    m_atEnd = true;
    return false;
}

// May be called at any time, also without a cursor. It does not touch m_atEnd or the affected
// count; callers set those themselves.
void Statement::close()
{
    m_hasRow = false;
    m_pendingRow = false;
    if (!m_cursor)
        return;
    IResultSet *cursor = m_cursor;
    // Forgotten before it is closed, so a failure cannot leave a dead cursor in use. The error is
    // dropped, because close() also runs from the destructor.
    m_cursor = nullptr;
    try {
        detail::guarded([&](ThrowStatusWrapper *s) { cursor->close(s); });
    } catch (...) {
        cursor->release();
    }
}

// The result can be described without running the statement, but asking may prepare it and start
// the transaction.
int Statement::fieldCount()
{
    prepare();
    return int(m_fields.size());
}

const std::vector<FieldDef> &Statement::fieldDefs()
{
    prepare();
    return m_fields;
}

const FieldDef &Statement::fieldDef(int index)
{
    prepare();
    if (index < 0 || index >= int(m_fields.size()))
        throw DbError(QStringLiteral("field index %1 out of range").arg(index));
    return m_fields[std::size_t(index)];
}

int Statement::fieldIndex(const QString &name)
{
    prepare();
    return fieldIndexOf(m_fields, name);
}

void Statement::requireRow() const
{
    if (!m_hasRow)
        throw DbError(QStringLiteral("the statement has no current row"));
}

Value Statement::field(int index)
{
    // The buffer always has the size of a row once prepared, so only this flag tells whether its
    // contents mean anything.
    requireRow();
    if (index < 0 || index >= int(m_fields.size()))
        throw DbError(QStringLiteral("field index %1 out of range").arg(index));
    const FieldDef &def = m_fields[std::size_t(index)];
    const unsigned char *data = m_outBuffer.data() + m_dataOffsets[std::size_t(index)];
    bool null = false;
    short indicator;
    std::memcpy(&indicator, m_outBuffer.data() + m_nullOffsets[std::size_t(index)], sizeof indicator);
    // Any value but zero counts as null.
    null = indicator != 0;
    unsigned length = def.length;
    // For VARCHAR def.length is the declared maximum; the row's real length stands in two bytes
    // before the text.
    if (def.sqlType == SQL_VARYING) {
        unsigned short n;
        std::memcpy(&n, data, sizeof n);
        length = n;
        data += 2;
    }
    return Value(&def, data, length, null, m_transaction);
}

Value Statement::field(const QString &name)
{
    // The name is looked up before the row is checked, so an unknown name is reported even when
    // there is no current row.
    const int index = fieldIndex(name);
    if (index < 0)
        throw DbError(QStringLiteral("no field %1 in the result").arg(name));
    return field(index);
}

// A cursor cannot outlive its transaction, but the prepared statement can, so it is kept for the
// next one.
void Statement::transactionEnding()
{
    close();
    m_atEnd = true;
}

// The prepared handle belongs to the attachment and goes too. The next prepare() builds it again
// from the kept SQL.
void Statement::connectionClosing()
{
    transactionEnding();
    freeHandle();
}

void Statement::transactionGone()
{
    connectionClosing();
    // From here on transaction() throws, and the destructor no longer tries to remove the
    // statement from its members.
    m_transaction = nullptr;
}

} // namespace kalvora::db
