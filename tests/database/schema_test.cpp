// The schema of a database made by the delivered scripts and upgraded to the current version, against the
// expected schema kept beside this test as readable text.
#include "database/scripts.h"
#include "database/support/fresh_database.h"
#include "database/support/schema_text.h"
#include "database/upgrade_steps.h"

#include <QFile>
#include <QStringDecoder>
#include <gtest/gtest.h>

using namespace kalvora;

TEST(Schema, UpgradedDatabaseHasExactlyTheExpectedObjects)
{
    testdb::FreshDatabase database;
    auto connection = database.connect();
    const QStringList actual = testdb::describeSchema(*connection);

    // After a deliberate change of the schema, KALVORA_WRITE_EXPECTED_SCHEMA=1 writes the new text;
    // the difference is then reviewed like any other change.
    if (qEnvironmentVariableIsSet("KALVORA_WRITE_EXPECTED_SCHEMA")) {
        QFile file(QStringLiteral(KALVORA_EXPECTED_SCHEMA));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Text));
        file.write((actual.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    }

    const QStringList expected = testdb::expectedSchema();
    ASSERT_FALSE(expected.isEmpty()) << "missing " << KALVORA_EXPECTED_SCHEMA;
    const QString difference = testdb::schemaDifference(expected, actual);
    EXPECT_TRUE(difference.isEmpty()) << "schema differs from expected_schema.txt:\n"
                                      << difference.toStdString();
}

TEST(Schema, CarriedScriptsAreWindows1250TextWithCrLfLineEnds)
{
    std::vector<std::pair<QString, QByteArray>> scripts;
    int part = 0;
    for (const QByteArray &script : database::deliveredScripts())
        scripts.emplace_back(QStringLiteral("delivered %1").arg(++part), script);
    for (int step : {138, 140})
        scripts.emplace_back(QStringLiteral("step %1").arg(step), database::upgradeScript(step));
    for (int step = 141; step <= database::currentSchemaVersion; ++step)
        scripts.emplace_back(QStringLiteral("SQL_%1").arg(step), database::upgradeScript(step));
    ASSERT_EQ(scripts.size(), 3u + 2u + std::size_t(database::currentSchemaVersion - 140));

    int polish = 0;
    for (const auto &[name, bytes] : scripts) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_FALSE(bytes.isEmpty());
        EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF")) << "no byte-order mark";
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            if (bytes[i] == '\n') {
                ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << "a bare line feed at byte " << i;
            }
        }
        // Polish letters in Windows-1250 are single bytes that do not form UTF-8.
        if (std::any_of(bytes.begin(), bytes.end(),
                        [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
            ++polish;
            QStringDecoder utf8(QStringDecoder::Utf8);
            (void)QString(utf8(bytes));
            EXPECT_TRUE(utf8.hasError()) << "the script was saved as UTF-8";
        }
    }
    EXPECT_GE(polish, 5);
}
