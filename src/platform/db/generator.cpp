#include "platform/db/generator.h"

#include "platform/db/db_error.h"
#include "platform/db/statement.h"

#include <QRegularExpression>

namespace kalvora::db
{

namespace
{

qint64 genId(Transaction &transaction, const QString &generator, int step)
{
    // The name goes into the text (GEN_ID takes no parameter for it), so it
    // must be a bare identifier.
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]{0,62}$"));
    if (!identifier.match(generator).hasMatch())
        throw DbError(QStringLiteral("not a generator name: %1").arg(generator));
    Statement st(transaction,
                 QStringLiteral("SELECT GEN_ID(%1, %2) FROM RDB$DATABASE").arg(generator).arg(step));
    st.execute();
    return st.field(0).toInt64();
}

} // namespace

qint64 nextGeneratorValue(Transaction &transaction, const QString &generator, int step)
{
    return genId(transaction, generator, step);
}

qint64 currentGeneratorValue(Transaction &transaction, const QString &generator)
{
    return genId(transaction, generator, 0);
}

} // namespace kalvora::db
