// The schema of a database as readable text; see schema_text.h.
#include "database/support/schema_text.h"

#include "platform/db/connection.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QFile>
#include <QSet>

namespace kalvora::testdb
{

namespace
{

// Runs a query in the caller's transaction and returns each value as text, which is why callers
// compare with "1" or use toInt(). Values are trimmed because Firebird pads the names in its
// system tables with blanks. A null becomes an empty string, so callers cannot tell the two apart.
std::vector<QStringList> rows(db::Transaction &transaction, const QString &sql)
{
    std::vector<QStringList> result;
    db::Statement query(transaction, sql);
    query.open();
    while (query.fetch()) {
        QStringList values;
        for (int i = 0; i < query.fieldCount(); ++i) {
            db::Value value = query.field(i);
            values << (value.isNull() ? QString() : value.toString().trimmed());
        }
        result.push_back(values);
    }
    query.close();
    return result;
}

// Type columns, in this order: field type, sub-type, character length, length, precision, scale.
QString typeName(const QStringList &v, int at)
{
    // Reads six values from position `at` on, so a caller passes the number of columns its query
    // puts before typeColumns.
    const int type = v[at].toInt();
    const int subType = v[at + 1].toInt();
    // The character length is preferred because the field length counts bytes: a VARCHAR(10) in a
    // four-byte character set has a field length of 40 but must read as 10. The byte length serves
    // when there is no character length.
    const QString chars = v[at + 2].isEmpty() ? v[at + 3] : v[at + 2];
    const int scale = v[at + 5].toInt();
    const QString precision = v[at + 4];
    // Firebird stores NUMERIC as a scaled integer with a negative scale. Type 8 with precision 9
    // and scale -2 gives NUMERIC(9,2). With scale 0 the column falls through to the switch and
    // reads as the plain integer type.
    if (scale != 0 && (type == 7 || type == 8 || type == 16))
        return QStringLiteral("NUMERIC(%1,%2)").arg(precision).arg(-scale);
    // These are the codes of RDB$FIELD_TYPE. A code not listed still gives a line with its number,
    // so a difference in it is not lost.
    switch (type) {
    case 7:
        return QStringLiteral("SMALLINT");
    case 8:
        return QStringLiteral("INTEGER");
    case 16:
        return QStringLiteral("BIGINT");
    case 10:
        return QStringLiteral("FLOAT");
    case 27:
        return QStringLiteral("DOUBLE PRECISION");
    case 12:
        return QStringLiteral("DATE");
    case 13:
        return QStringLiteral("TIME");
    case 35:
        return QStringLiteral("TIMESTAMP");
    case 14:
        return QStringLiteral("CHAR(%1)").arg(chars);
    case 37:
        return QStringLiteral("VARCHAR(%1)").arg(chars);
    case 261:
        return QStringLiteral("BLOB SUB_TYPE %1").arg(subType);
    case 23:
        return QStringLiteral("BOOLEAN");
    default:
        return QStringLiteral("TYPE %1").arg(type);
    }
}

// A column declared without a domain gets one made by Firebird, named RDB$ and a number. That
// number depends on the order in which things were created, so it is left out; otherwise equal
// schemas would differ.
QString domainPart(const QString &source)
{
    return source.startsWith(QStringLiteral("RDB$")) ? QString() : QStringLiteral(" DOMAIN ") + source;
}

// Brings default clauses to one form: runs of white space become one blank, and the keyword is cut
// off in any case and put back in capitals. A source of "default  0" gives " DEFAULT 0". A null or
// blank source adds nothing to the line.
QString defaultPart(const QString &text)
{
    QString d = text.simplified();
    if (d.startsWith(QStringLiteral("DEFAULT "), Qt::CaseInsensitive))
        d = d.mid(8);
    return d.isEmpty() ? QString() : QStringLiteral(" DEFAULT ") + d;
}

// Expects RDB$FIELDS under the alias f. The order has to stay the one typeName() reads.
const QString typeColumns =
    QStringLiteral("f.RDB$FIELD_TYPE, f.RDB$FIELD_SUB_TYPE, f.RDB$CHARACTER_LENGTH, f.RDB$FIELD_LENGTH, "
                   "f.RDB$FIELD_PRECISION, f.RDB$FIELD_SCALE");

// Each row holds the column name at 0, its domain at 1, the six type values at 2 to 7, the null
// flag at 8 and the default at 9. A change to the select list moves these positions.
void describeColumns(db::Transaction &t, const QString &relation, const QString &indent, QStringList &out)
{
    // The column's own null flag and default win over those of its domain. The default source is a
    // text blob, hence the cast to a string. Rows come in column position, so a changed column
    // order changes the order of the lines.
    const auto columns =
        rows(t, QStringLiteral(
                    "SELECT rf.RDB$FIELD_NAME, rf.RDB$FIELD_SOURCE, %1, "
                    "COALESCE(rf.RDB$NULL_FLAG, f.RDB$NULL_FLAG, 0), "
                    "CAST(COALESCE(rf.RDB$DEFAULT_SOURCE, f.RDB$DEFAULT_SOURCE) AS VARCHAR(500)) "
                    "FROM RDB$RELATION_FIELDS rf JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
                    "WHERE rf.RDB$RELATION_NAME = '%2' ORDER BY rf.RDB$FIELD_POSITION")
                    .arg(typeColumns, relation));
    for (const QStringList &c : columns) {
        QString line = indent + relation + QLatin1Char('.') + c[0] + QLatin1Char(' ') + typeName(c, 2) +
                       domainPart(c[1]);
        if (c[8].toInt() == 1)
            line += QStringLiteral(" NOT NULL");
        line += defaultPart(c[9]);
        out << line;
    }
}

} // namespace

// Builds the list section by section in one transaction. Objects are sorted by name, so the order
// in which they were created does not matter; columns and parameters keep their positions, because
// there the order is part of the schema.
QStringList describeSchema(db::Connection &connection)
{
    QStringList out;
    db::Transaction t(connection);
    t.start();

    // Domains that Firebird made for single columns are left out here for the same reason as in
    // domainPart(). Only the name precedes the type columns, hence position 1.
    for (const QStringList &d : rows(t, QStringLiteral("SELECT f.RDB$FIELD_NAME, %1 FROM RDB$FIELDS f "
                                                       "WHERE COALESCE(f.RDB$SYSTEM_FLAG, 0) = 0 AND "
                                                       "f.RDB$FIELD_NAME NOT STARTING WITH 'RDB$' ORDER BY 1")
                                            .arg(typeColumns)))
        out << QStringLiteral("DOMAIN %1 %2").arg(d[0], typeName(d, 1));

    for (const QStringList &g : rows(t, QStringLiteral("SELECT RDB$GENERATOR_NAME FROM RDB$GENERATORS "
                                                       "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1")))
        out << QStringLiteral("GENERATOR ") + g[0];

    for (const QStringList &e : rows(t, QStringLiteral("SELECT RDB$EXCEPTION_NAME FROM RDB$EXCEPTIONS "
                                                       "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1")))
        out << QStringLiteral("EXCEPTION ") + e[0];

    // RDB$VIEW_BLR holds a view's compiled query and is null for a table, which tells the two
    // apart.
    const auto relations = rows(t, QStringLiteral("SELECT RDB$RELATION_NAME, "
                                                  "CASE WHEN RDB$VIEW_BLR IS NULL THEN 0 ELSE 1 END "
                                                  "FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                                                  "ORDER BY 1"));
    for (const QStringList &r : relations) {
        const bool view = r[1] == QLatin1String("1");
        out << (view ? QStringLiteral("VIEW ") : QStringLiteral("TABLE ")) + r[0];
        describeColumns(t, r[0], QStringLiteral("  "), out);
        // A view has no keys of its own, so the constraint query is left to tables.
        if (view)
            continue;
        // Takes the constraints that have an index behind them. NOT NULL is already shown on the
        // column's line.
        for (const QStringList &k :
             rows(t, QStringLiteral("SELECT c.RDB$CONSTRAINT_NAME, c.RDB$CONSTRAINT_TYPE, "
                                    "(SELECT LIST(TRIM(s.RDB$FIELD_NAME), ',') FROM RDB$INDEX_SEGMENTS s "
                                    "WHERE s.RDB$INDEX_NAME = c.RDB$INDEX_NAME) "
                                    "FROM RDB$RELATION_CONSTRAINTS c WHERE c.RDB$RELATION_NAME = '%1' "
                                    "AND c.RDB$CONSTRAINT_TYPE IN ('PRIMARY KEY', 'UNIQUE', 'FOREIGN KEY') "
                                    "ORDER BY 1")
                         .arg(r[0])))
            out << QStringLiteral("  %1 %2 ON %3 (%4)").arg(k[1], k[0], r[0], k[2]);
    }

    // Indexes that serve a constraint are left out, since they were listed with their table. The
    // inner query sorts the segments before LIST joins them, because an index on (A,B) is not the
    // same as one on (B,A).
    for (const QStringList &i :
         rows(t, QStringLiteral(
                     "SELECT i.RDB$INDEX_NAME, i.RDB$RELATION_NAME, COALESCE(i.RDB$UNIQUE_FLAG, 0), "
                     "COALESCE(i.RDB$INDEX_TYPE, 0), "
                     "(SELECT LIST(TRIM(s.RDB$FIELD_NAME), ',') FROM "
                     "(SELECT RDB$FIELD_NAME FROM RDB$INDEX_SEGMENTS WHERE RDB$INDEX_NAME = i.RDB$INDEX_NAME "
                     "ORDER BY RDB$FIELD_POSITION) s) "
                     "FROM RDB$INDICES i WHERE COALESCE(i.RDB$SYSTEM_FLAG, 0) = 0 "
                     "AND NOT EXISTS (SELECT 1 FROM RDB$RELATION_CONSTRAINTS c "
                     "WHERE c.RDB$INDEX_NAME = i.RDB$INDEX_NAME) ORDER BY 1")))
        out << QStringLiteral("INDEX %1 ON %2 (%3)%4%5")
                   .arg(i[0], i[1], i[4], i[2] == QLatin1String("1") ? QStringLiteral(" UNIQUE") : QString(),
                        i[3] == QLatin1String("1") ? QStringLiteral(" DESCENDING") : QString());

    for (const QStringList &p :
         rows(t, QStringLiteral("SELECT RDB$PROCEDURE_NAME, COALESCE(RDB$PROCEDURE_TYPE, 0) "
                                "FROM RDB$PROCEDURES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                                "ORDER BY 1"))) {
        out << QStringLiteral("PROCEDURE %1 %2")
                   .arg(p[0], p[1] == QLatin1String("1") ? QStringLiteral("SELECTABLE")
                                                         : QStringLiteral("EXECUTABLE"));
        // Parameter type 0 is input and 1 is output, so sorting by it puts the inputs first. Three
        // columns precede the type columns here.
        for (const QStringList &a :
             rows(t, QStringLiteral(
                         "SELECT pp.RDB$PARAMETER_NAME, pp.RDB$PARAMETER_TYPE, pp.RDB$FIELD_SOURCE, %1 "
                         "FROM RDB$PROCEDURE_PARAMETERS pp JOIN RDB$FIELDS f "
                         "ON f.RDB$FIELD_NAME = pp.RDB$FIELD_SOURCE WHERE pp.RDB$PROCEDURE_NAME = '%2' "
                         "ORDER BY pp.RDB$PARAMETER_TYPE, pp.RDB$PARAMETER_NUMBER")
                         .arg(typeColumns, p[0])))
            out << QStringLiteral("  %1 %2 %3 %4%5")
                       .arg(p[0], a[1] == QLatin1String("0") ? QStringLiteral("IN") : QStringLiteral("OUT"),
                            a[0], typeName(a, 3), domainPart(a[2]));
    }

    // Indexed by RDB$TRIGGER_TYPE, whose simple kinds start at 1. Slot 0 only fills the gap and is
    // not read, as the range check below lets through 1 to 6.
    static const char *const events[] = {"",
                                         "BEFORE INSERT",
                                         "AFTER INSERT",
                                         "BEFORE UPDATE",
                                         "AFTER UPDATE",
                                         "BEFORE DELETE",
                                         "AFTER DELETE"};
    for (const QStringList &g :
         rows(t, QStringLiteral("SELECT RDB$TRIGGER_NAME, RDB$RELATION_NAME, RDB$TRIGGER_TYPE, "
                                "RDB$TRIGGER_SEQUENCE, COALESCE(RDB$TRIGGER_INACTIVE, 0) "
                                "FROM RDB$TRIGGERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                                "ORDER BY 1"))) {
        const int type = g[2].toInt();
        // A trigger for several events has a larger code, such as 17 for BEFORE INSERT OR UPDATE,
        // and is shown as "TYPE 17".
        const QString event =
            type >= 1 && type <= 6 ? QString::fromLatin1(events[type]) : QStringLiteral("TYPE ") + g[2];
        out << QStringLiteral("TRIGGER %1 FOR %2 %3 POSITION %4%5")
                   .arg(g[0], g[1], event, g[3],
                        g[4] == QLatin1String("1") ? QStringLiteral(" INACTIVE") : QString());
    }

    t.commit();
    return out;
}

// Looks each line up in a set of the other side, so one inserted line does not make those after it
// count as different. Expected A, B against actual B, C gives "- A" and "+ C".
QString schemaDifference(const QStringList &expected, const QStringList &actual)
{
    const QSet<QString> expectedSet(expected.begin(), expected.end());
    const QSet<QString> actualSet(actual.begin(), actual.end());
    QString difference;
    for (const QString &line : expected)
        if (!actualSet.contains(line))
            difference += QStringLiteral("- ") + line + QLatin1Char('\n');
    for (const QString &line : actual)
        if (!expectedSet.contains(line))
            difference += QStringLiteral("+ ") + line + QLatin1Char('\n');
    // The sets ignore order and repetition, so the lists themselves are compared last; this is
    // what catches table columns that have changed places.
    if (difference.isEmpty() && expected != actual)
        difference = QStringLiteral("the same lines in another order\n");
    return difference;
}

// An unreadable file gives an empty list, which schemaDifference() turns into a "+" line for each
// actual line, so a comparison against it fails rather than passes.
QStringList expectedSchema()
{
    QFile file(QStringLiteral(KALVORA_EXPECTED_SCHEMA));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // The newline at the end of the file leaves an empty last element after the split, which
    // describeSchema() never produces.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace kalvora::testdb
