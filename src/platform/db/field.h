// What a column of a result looks like (FieldDef) and a read-only view of one
// of its values (Value) with conversions to Qt types: WIN1250 text to QString,
// NUMERIC/DECIMAL scaled, dates and timestamps, blobs read on demand.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>
#include <cstdint>
#include <vector>

namespace kalvora::db
{

class Transaction;

enum class FieldType {
    Unknown,
    SmallInt,
    Integer,
    BigInt,
    Float,
    Double,
    Numeric, // SMALLINT/INTEGER/BIGINT with a scale: NUMERIC(p,s), DECIMAL(p,s)
    Char,
    VarChar,
    Date,
    Time,
    Timestamp,
    Blob,     // binary large object (sub-type 0 and others)
    TextBlob, // BLOB SUB_TYPE TEXT
    Boolean,
};

struct FieldDef {
    QString name;     // the column's alias, as the select names it
    QString field;    // the underlying column, empty for expressions
    QString relation; // the table or view, empty for expressions
    FieldType type = FieldType::Unknown;
    int scale = 0; // digits after the decimal point of a Numeric
    int size = 0;  // characters of a Char/VarChar, bytes of other types
    bool nullable = true;

    // The engine's description.
    unsigned sqlType = 0;
    int subType = 0;
    unsigned charSet = 0;
    unsigned length = 0; // bytes in a message
};

// The column of that name: the exact spelling first, then ignoring case; -1 when there is none.
int fieldIndexOf(const std::vector<FieldDef> &fields, const QString &name);

// Converts the engine's date and time numbers.
QDate dateFromIsc(int iscDate);
int iscFromDate(const QDate &date);
QTime timeFromIsc(unsigned iscTime);
unsigned iscFromTime(const QTime &time);

// One value of the current row. It is a view: valid until the row it came from
// moves on (next fetch, scroll, close).
class Value
{
public:
    Value() = default;
    // A value in the engine's own representation (for a VarChar: data without
    // the length prefix, `length` bytes).
    Value(const FieldDef *def, const unsigned char *data, unsigned length, bool null,
          Transaction *transaction)
        : m_def(def), m_data(data), m_length(length), m_null(null), m_transaction(transaction)
    {
    }
    // A value held as a QVariant (pending edits of a data set).
    Value(const FieldDef *def, const QVariant *variant, Transaction *transaction)
        : m_def(def), m_null(!variant || variant->isNull()), m_variant(variant), m_transaction(transaction)
    {
    }

    bool isNull() const { return m_null; }
    const FieldDef &def() const;

    // Conversions: a null gives 0, an empty text, an invalid date. A text that
    // is not a number throws DbError.
    int toInt() const;
    qint64 toInt64() const;
    double toDouble() const;
    bool toBool() const; // a Boolean, a number not 0, or the text "T"/"1"
    // Text of any type; text columns and text blobs are decoded from WIN1250.
    QString toString() const;
    QDate toDate() const;
    QTime toTime() const;
    QDateTime toDateTime() const;
    // The raw bytes: text as stored (WIN1250), a blob's content.
    QByteArray toBytes() const;
    // The unscaled integer of a Numeric (toUnscaled() / 10^scale is the value).
    qint64 toUnscaled() const;
    // Int/LongLong/Double/QString/QDate/QTime/QDateTime/QByteArray/bool, or
    // a null QVariant.
    QVariant toVariant() const;

private:
    QByteArray readBlob() const;
    qint64 integerRaw() const;

    const FieldDef *m_def = nullptr;
    const unsigned char *m_data = nullptr;
    unsigned m_length = 0;
    bool m_null = true;
    const QVariant *m_variant = nullptr;
    Transaction *m_transaction = nullptr;
};

// Decodes text bytes in the character set the engine reported.
QString decodeText(const QByteArray &bytes, unsigned charSet);

} // namespace kalvora::db
