// One SQL statement run in a transaction: :NAMED parameters, execution,
// selectable cursors, EXECUTE PROCEDURE with its output row, EXECUTE BLOCK.
#pragma once

#include "platform/db/field.h"
#include "platform/db/sql_params.h"
#include "platform/db/transaction.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

namespace Firebird
{
class IStatement;
class IResultSet;
class IMessageMetadata;
class IStatus;
} // namespace Firebird

namespace kalvora::db
{

class Statement;

// A value bound to a parameter. Kept until changed, so a statement can be run
// again with a few parameters changed.
struct ParamValue {
    enum class Kind { Null, Int64, Double, Numeric, Text, Bytes, Date, Time, Timestamp, Bool };
    Kind kind = Kind::Null;
    qint64 integer = 0; // Int64, the unscaled Numeric, date/time numbers, Bool
    int scale = 0;      // digits after the point of a Numeric
    double real = 0;
    QString text;
    QByteArray bytes;
    bool blob = false; // write as a blob even if the engine describes another type
    unsigned time = 0; // Timestamp: time of day part
};

// Binds one parameter (every place where its name appears).
class Param
{
public:
    Param(Statement *statement, int index) : m_statement(statement), m_index(index) {}
    Param &setNull();
    Param &setInt(int value);
    Param &setInt64(qint64 value);
    Param &setDouble(double value);
    // unscaled / 10^scale, exactly: NUMERIC(15,2) 12.34 is setNumeric(1234, 2).
    Param &setNumeric(qint64 unscaled, int scale);
    Param &setString(const QString &value); // sent as WIN1250
    Param &setBytes(const QByteArray &value);
    Param &setDate(const QDate &value); // an invalid date binds null
    Param &setTime(const QTime &value);
    Param &setDateTime(const QDateTime &value);
    Param &setBool(bool value);
    // Always written through a blob (for blob parameters a plain text or bytes
    // value is written as a blob as well).
    Param &setTextBlob(const QString &value);
    Param &setBlob(const QByteArray &value);
    // From a QVariant: null, ints, double, QString, QByteArray, dates, bool.
    Param &setValue(const QVariant &value);

    const QString &name() const;

private:
    Param &assign(ParamValue v);
    // Writes the value just set as a blob (a null stays a plain null).
    Param &markBlob();
    Statement *m_statement;
    int m_index;
};

class Statement : public TransactionMember
{
public:
    enum class Kind { Unknown, Select, Insert, Update, Delete, Ddl, ExecProcedure, Other };

    explicit Statement(Transaction &transaction, const QString &sql = {});
    ~Statement() override;
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    Transaction &transaction() const;
    // A new text unprepares the statement and forgets bound values.
    void setSql(const QString &sql);
    const QString &sql() const { return m_sql; }

    // Starts the transaction when it is not active. Called by execute/open.
    void prepare();
    bool isPrepared() const { return m_statement != nullptr; }
    Kind kind() const { return m_kind; }

    // Parameters: the distinct names of the text in order of first use.
    int paramCount() const { return int(m_parsed.names.size()); }
    const QStringList &paramNames() const { return m_parsed.names; }
    int paramIndex(const QString &name) const; // -1 when absent
    bool hasParam(const QString &name) const { return paramIndex(name) >= 0; }
    // Throws DbError for a name the statement does not have.
    Param param(const QString &name);
    Param param(int index);
    void clearParams();

    // Runs the statement. For EXECUTE PROCEDURE (and EXECUTE BLOCK without
    // SUSPEND) the output row is the current row afterwards; for a select it
    // opens the cursor and fetches the first row.
    void execute();
    // Opens a selectable statement (a select, a selectable procedure, EXECUTE
    // BLOCK with SUSPEND); rows come with fetch(). An executable statement
    // with an output row runs and its row is the one fetch() gives.
    void open();
    // Moves to the next row; false at the end.
    bool fetch();
    void close();
    bool isOpen() const { return m_cursor != nullptr || m_pendingRow; }
    // Whether the statement holds a current row (after fetch()/execute()).
    bool hasRow() const { return m_hasRow; }
    bool atEnd() const { return m_atEnd; }
    // Rows inserted, updated or deleted by the last execute().
    qint64 rowsAffected() const { return m_rowsAffected; }

    // Columns of the output (prepares the statement when needed).
    int fieldCount();
    const FieldDef &fieldDef(int index);
    int fieldIndex(const QString &name); // -1 when absent
    // Values of the current row; throws DbError for an unknown name.
    Value field(int index);
    Value field(const QString &name);
    QVariant value(const QString &name) { return field(name).toVariant(); }

    // Internals the data set uses to copy rows without converting them.
    const std::vector<FieldDef> &fieldDefs();
    const unsigned char *rowBuffer() const { return m_outBuffer.data(); }
    const std::vector<unsigned> &nullOffsets() const { return m_nullOffsets; }
    const std::vector<unsigned> &dataOffsets() const { return m_dataOffsets; }

    void transactionEnding() override;
    void connectionClosing() override;
    void transactionGone() override;

private:
    friend class Param;
    void freeHandle();
    void describeOutput();
    std::vector<unsigned char> buildInput(Firebird::IMessageMetadata **meta);
    void requireRow() const;

    Transaction *m_transaction;
    QString m_sql;
    ParsedSql m_parsed;
    std::vector<ParamValue> m_values;
    Kind m_kind = Kind::Unknown;
    Firebird::IStatement *m_statement = nullptr;
    Firebird::IResultSet *m_cursor = nullptr;
    Firebird::IStatus *m_fetchStatus = nullptr;
    Firebird::IMessageMetadata *m_outMeta = nullptr;
    std::vector<FieldDef> m_fields;
    std::vector<unsigned> m_nullOffsets;
    std::vector<unsigned> m_dataOffsets;
    std::vector<unsigned char> m_outBuffer;
    bool m_hasRow = false;
    bool m_pendingRow = false; // an executed procedure's row not yet fetched
    bool m_atEnd = false;
    qint64 m_rowsAffected = 0;
};

} // namespace kalvora::db
