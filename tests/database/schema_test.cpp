// The schema of a database made by the delivered scripts and upgraded to 166, against the expected
// schema kept beside this test as readable text.
#include "database/support/fresh_database.h"
#include "database/support/schema_text.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace kalvora;

namespace
{

QStringList readExpected()
{
    QFile file(QStringLiteral(KALVORA_EXPECTED_SCHEMA));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

TEST(Schema, UpgradedDatabaseHasExactlyTheExpectedObjects)
{
    testdb::FreshDatabase database(166);
    auto connection = database.connect();
    const QStringList actual = testdb::describeSchema(*connection);

    // After a deliberate change of the schema, KALVORA_WRITE_EXPECTED_SCHEMA=1 writes the new text;
    // the difference is then reviewed like any other change.
    if (qEnvironmentVariableIsSet("KALVORA_WRITE_EXPECTED_SCHEMA")) {
        QFile file(QStringLiteral(KALVORA_EXPECTED_SCHEMA));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Text));
        file.write((actual.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    }

    const QStringList expected = readExpected();
    ASSERT_FALSE(expected.isEmpty()) << "missing " << KALVORA_EXPECTED_SCHEMA;
    const QString difference = testdb::schemaDifference(expected, actual);
    EXPECT_TRUE(difference.isEmpty()) << "schema differs from expected_schema_166.txt:\n"
                                      << difference.toStdString();
}
