/*
 * Converts one column value, held either as raw bytes in an engine row or as a QVariant, into Qt
 * and C++ types. The conversions rule out null first and a held QVariant next, and only then read
 * the bytes by the column's type; m_data is set only for engine values, so that order has to stay.
 * They build on each other, with toString() as the fallback when a number or bytes are wanted from
 * another type. Blob content is the exception to reading from the row: the row holds just an id,
 * and the content is fetched through the value's transaction.
 */
#include "platform/db/field.h"

#include "platform/db/connection.h"
#include "platform/db/db_error.h"
#include "platform/db/fb_api.h"
#include "platform/db/transaction.h"
#include "platform/text/win1250.h"

#include <cmath>
#include <cstring>

using namespace Firebird;

namespace kalvora::db
{

namespace
{

// The engine counts days from 17 November 1858 (the modified Julian day).
constexpr qint64 iscDateEpoch = 2400001;
// One engine time unit is a tenth of a millisecond, so a second is 10000 units.
constexpr unsigned iscTimeUnitsPerMsec = 10;

// Copies instead of casting the pointer, because a value in the row buffer need not be aligned for
// T. The caller must make sure that sizeof(T) bytes are there.
template <typename T> T load(const unsigned char *p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

QString formatScaled(qint64 unscaled, int scale)
{
    if (scale <= 0)
        return QString::number(unscaled);
    const bool negative = unscaled < 0;
    // Work in unsigned to survive the smallest qint64.
    quint64 magnitude = negative ? quint64(0) - quint64(unscaled) : quint64(unscaled);
    QString digits = QString::number(magnitude);
    // Pads so that at least one digit stands before the point: -5 at scale 2 becomes "005", then
    // "0.05", and the sign is put back last, giving "-0.05".
    if (digits.size() <= scale)
        digits.prepend(QString(scale - digits.size() + 1, QLatin1Char('0')));
    digits.insert(digits.size() - scale, QLatin1Char('.'));
    return negative ? QLatin1Char('-') + digits : digits;
}

qint64 pow10(int n)
{
    qint64 r = 1;
    while (n-- > 0)
        r *= 10;
    return r;
}

} // namespace

// Two passes let an exact match further on beat an earlier one that differs in case: with columns
// "id" and "ID", asking for "ID" gives 1, while "Id" gives 0. Among equal names the first wins.
int fieldIndexOf(const std::vector<FieldDef> &fields, const QString &name)
{
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (fields[i].name == name)
            return int(i);
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// Day 0 becomes Julian day 2400001; the addition is done in 64 bits because the epoch is a qint64.
QDate dateFromIsc(int iscDate)
{
    return QDate::fromJulianDay(iscDate + iscDateEpoch);
}

int iscFromDate(const QDate &date)
{
    return int(date.toJulianDay() - iscDateEpoch);
}

// The division drops any part below a millisecond, so 10009 units give 00:00:01.000 and converting
// back gives 10000.
QTime timeFromIsc(unsigned iscTime)
{
    return QTime::fromMSecsSinceStartOfDay(int(iscTime / iscTimeUnitsPerMsec));
}

unsigned iscFromTime(const QTime &time)
{
    return unsigned(time.msecsSinceStartOfDay()) * iscTimeUnitsPerMsec;
}

QString decodeText(const QByteArray &bytes, unsigned charSet)
{
    // The low byte is the character set's id; the bits above it carry the collation and must not
    // affect the choice.
    switch (charSet & 0xFF) {
    case 3: // UNICODE_FSS
    case 4: // UTF8
        return QString::fromUtf8(bytes);
    default:
        return kalvora::text::fromWin1250(bytes);
    }
}

// Gives a value without a definition a default one of type Unknown and scale 0, so callers need no
// null check.
const FieldDef &Value::def() const
{
    static const FieldDef none;
    return m_def ? *m_def : none;
}

// Picks the width from the engine's storage type, as a Numeric may be stored in 2, 4 or 8 bytes.
// Needs an engine value that is not null; other storage types give 0.
qint64 Value::integerRaw() const
{
    switch (m_def->sqlType) {
    case SQL_SHORT:
        return load<qint16>(m_data);
    case SQL_LONG:
        return load<qint32>(m_data);
    case SQL_INT64:
        return load<qint64>(m_data);
    default:
        return 0;
    }
}

qint64 Value::toUnscaled() const
{
    if (m_null)
        return 0;
    // Rounds because a double rarely holds a decimal fraction exactly: 12.34 at scale 2 must give
    // 1234, even if the product falls just short of it.
    if (m_variant)
        return qint64(std::llround(m_variant->toDouble() * double(pow10(def().scale))));
    return integerRaw();
}

qint64 Value::toInt64() const
{
    if (m_null)
        return 0;
    if (m_variant) {
        // Rounds halves away from zero, as for engine values below: 2.5 gives 3 and -2.5 gives -3.
        if (m_variant->typeId() == QMetaType::Double)
            return qint64(std::llround(m_variant->toDouble()));
        bool ok = false;
        const qint64 v = m_variant->toLongLong(&ok);
        // Only text that does not parse throws; other types that cannot be converted give 0.
        if (!ok && m_variant->typeId() == QMetaType::QString)
            throw DbError(QStringLiteral("not a number: %1").arg(m_variant->toString()));
        return v;
    }
    switch (m_def->type) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::BigInt:
        return integerRaw();
    case FieldType::Boolean:
        return m_data[0] ? 1 : 0;
    case FieldType::Numeric:
    case FieldType::Float:
    case FieldType::Double:
        return qint64(std::llround(toDouble()));
    default: {
        // Char columns come padded with blanks, hence the trim. An empty text throws, unlike a
        // null, which gives 0.
        const QString text = toString().trimmed();
        bool ok = false;
        const qint64 v = text.toLongLong(&ok);
        if (!ok)
            throw DbError(QStringLiteral("not a number: %1").arg(text));
        return v;
    }
    }
}

int Value::toInt() const
{
    return int(toInt64());
}

double Value::toDouble() const
{
    if (m_null)
        return 0;
    if (m_variant)
        return m_variant->toDouble();
    switch (m_def->type) {
    case FieldType::Float:
        return load<float>(m_data);
    case FieldType::Double:
        return load<double>(m_data);
    case FieldType::Numeric:
        // The scale moves the decimal point: a stored 1234 at scale 2 gives 12.34.
        return double(integerRaw()) / double(pow10(m_def->scale));
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::BigInt:
    case FieldType::Boolean:
        // toInt64() reads these types directly and sends only Numeric, Float and Double back here,
        // so the two methods cannot call each other endlessly.
        return double(toInt64());
    default: {
        const QString text = toString().trimmed();
        bool ok = false;
        const double v = text.toDouble(&ok);
        if (!ok)
            throw DbError(QStringLiteral("not a number: %1").arg(text));
        return v;
    }
    }
}

bool Value::toBool() const
{
    if (m_null)
        return false;
    // Uses def() because a held QVariant may have no definition. Text is tested before the
    // QVariant, so pending edits of a text column follow the same "T"/"1" rule as stored values;
    // the comparison is case-sensitive.
    switch (def().type) {
    case FieldType::Char:
    case FieldType::VarChar: {
        const QString text = toString().trimmed();
        return text == QLatin1String("T") || text == QLatin1String("1");
    }
    default:
        if (m_variant)
            return m_variant->toBool();
        return def().type == FieldType::Boolean ? m_data[0] != 0 : toDouble() != 0;
    }
}

QByteArray Value::readBlob() const
{
    if (!m_transaction)
        throw DbError(QStringLiteral("a blob is read only while its transaction lasts"));
    ITransaction *tra = m_transaction->requireHandle();
    IAttachment *att = m_transaction->connection().requireAttachment();
    // For a blob column the row bytes are the blob's id, not its content.
    ISC_QUAD id = load<ISC_QUAD>(m_data);
    return detail::guarded([&](ThrowStatusWrapper *s) {
        IBlob *blob = att->openBlob(s, tra, &id, 0, nullptr);
        QByteArray out;
        char buffer[32768];
        try {
            for (;;) {
                unsigned got = 0;
                const int rc = blob->getSegment(s, sizeof buffer, buffer, &got);
                // RESULT_SEGMENT means that the segment is longer than the buffer and the next
                // call returns more of it, so both results add data; any other result ends the
                // loop.
                if (rc == IStatus::RESULT_OK || rc == IStatus::RESULT_SEGMENT)
                    out.append(buffer, qsizetype(got));
                else
                    break;
            }
            blob->close(s);
        } catch (...) {
            // A successful close() also gives up the interface, so release() belongs only on the
            // failure path. The rethrow lets guarded() turn an engine failure into DbError.
            blob->release();
            throw;
        }
        return out;
    });
}

QByteArray Value::toBytes() const
{
    if (m_null)
        return {};
    if (m_variant) {
        if (m_variant->typeId() == QMetaType::QByteArray)
            return m_variant->toByteArray();
        return kalvora::text::toWin1250(m_variant->toString());
    }
    switch (m_def->type) {
    case FieldType::Char:
    case FieldType::VarChar:
        // Makes a deep copy, so the result stays valid after the row moves on.
        return QByteArray(reinterpret_cast<const char *>(m_data), qsizetype(m_length));
    case FieldType::Blob:
    case FieldType::TextBlob:
        return readBlob();
    default:
        return kalvora::text::toWin1250(toString());
    }
}

QString Value::toString() const
{
    if (m_null)
        return {};
    if (m_variant) {
        switch (m_variant->typeId()) {
        case QMetaType::QByteArray:
            return kalvora::text::fromWin1250(m_variant->toByteArray());
        case QMetaType::QDate:
            return m_variant->toDate().toString(Qt::ISODate);
        case QMetaType::QDateTime:
            return m_variant->toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        default:
            // Formats a pending edit like a stored value: 3.5 at scale 2 gives "3.50".
            if (def().type == FieldType::Numeric)
                return formatScaled(toUnscaled(), def().scale);
            return m_variant->toString();
        }
    }
    switch (m_def->type) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::BigInt:
        return QString::number(integerRaw());
    case FieldType::Numeric:
        return formatScaled(integerRaw(), m_def->scale);
    case FieldType::Float:
    case FieldType::Double:
        // These are the significant digits each type holds reliably, so a double 0.1 prints as
        // "0.1" without binary noise.
        return QString::number(toDouble(), 'g', m_def->type == FieldType::Float ? 7 : 15);
    case FieldType::Char:
    case FieldType::VarChar:
        // Wraps the row's bytes without copying them, since they need to last only until they are
        // decoded.
        return decodeText(
            QByteArray::fromRawData(reinterpret_cast<const char *>(m_data), qsizetype(m_length)),
            m_def->charSet);
    case FieldType::Date:
        return toDate().toString(Qt::ISODate);
    case FieldType::Time:
        return toTime().toString(QStringLiteral("HH:mm:ss"));
    case FieldType::Timestamp:
        return toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case FieldType::Blob:
    case FieldType::TextBlob:
        return decodeText(readBlob(), m_def->charSet);
    case FieldType::Boolean:
        return m_data[0] ? QStringLiteral("true") : QStringLiteral("false");
    case FieldType::Unknown:
        break;
    }
    return {};
}

QDate Value::toDate() const
{
    if (m_null)
        return {};
    if (m_variant)
        return m_variant->typeId() == QMetaType::QDateTime ? m_variant->toDateTime().date()
                                                           : m_variant->toDate();
    switch (m_def->type) {
    case FieldType::Date:
    case FieldType::Timestamp:
        // A timestamp begins with its 4-byte day number, so one read serves both types.
        return dateFromIsc(load<qint32>(m_data));
    case FieldType::Char:
    case FieldType::VarChar:
        return QDate::fromString(toString().trimmed(), Qt::ISODate);
    default:
        return {};
    }
}

QTime Value::toTime() const
{
    if (m_null)
        return {};
    if (m_variant)
        return m_variant->typeId() == QMetaType::QDateTime ? m_variant->toDateTime().time()
                                                           : m_variant->toTime();
    switch (m_def->type) {
    case FieldType::Time:
        return timeFromIsc(load<quint32>(m_data));
    case FieldType::Timestamp:
        // The time of day follows the timestamp's 4-byte date.
        return timeFromIsc(load<quint32>(m_data + 4));
    default:
        return {};
    }
}

QDateTime Value::toDateTime() const
{
    if (m_null)
        return {};
    if (m_variant) {
        // A date alone becomes midnight, here and for a stored Date column.
        if (m_variant->typeId() == QMetaType::QDate)
            return QDateTime(m_variant->toDate(), QTime(0, 0));
        return m_variant->toDateTime();
    }
    switch (m_def->type) {
    case FieldType::Timestamp:
        return QDateTime(dateFromIsc(load<qint32>(m_data)), timeFromIsc(load<quint32>(m_data + 4)));
    case FieldType::Date:
        return QDateTime(toDate(), QTime(0, 0));
    case FieldType::Char:
    case FieldType::VarChar:
        return QDateTime::fromString(toString().trimmed(), Qt::ISODate);
    default:
        return {};
    }
}

QVariant Value::toVariant() const
{
    if (m_null)
        return {};
    // Returned as it is held, without being converted to the column's type.
    if (m_variant)
        return *m_variant;
    switch (m_def->type) {
    case FieldType::SmallInt:
    case FieldType::Integer:
        return int(integerRaw());
    case FieldType::BigInt:
        return integerRaw();
    // Numeric leaves as a double; toUnscaled() or toString() keeps a stored value's exact digits.
    case FieldType::Numeric:
    case FieldType::Float:
    case FieldType::Double:
        return toDouble();
    case FieldType::Char:
    case FieldType::VarChar:
    case FieldType::TextBlob:
        return toString();
    case FieldType::Blob:
        return toBytes();
    case FieldType::Date:
        return toDate();
    case FieldType::Time:
        return toTime();
    case FieldType::Timestamp:
        return toDateTime();
    case FieldType::Boolean:
        return toBool();
    case FieldType::Unknown:
        break;
    }
    return {};
}

} // namespace kalvora::db
