/*
 * Runs formatGridValue over a table of values, each with a format, a scale and the expected text,
 * and prints the value when a row fails.
 */
#include "platform/widgets/grid_column.h"

#include <QDate>
#include <QDateTime>
#include <gtest/gtest.h>

using kalvora::widgets::formatGridValue;

TEST(GridColumn, ValuesAreShownInTheirColumnsFormat)
{
    struct Case {
        QVariant value;
        QString format;
        int scale;
        QString shown;
    };
    // A given format wins over the scale: 12.5 with scale 2 shows 12.50, but with 0.000 it shows
    // 12.500. Scale 0 without a format does not round to whole numbers, so 12.5 stays 12.5.
    const Case cases[] = {
        {QVariant(), QString(), 0, QString()},
        {QVariant(QMetaType(QMetaType::QString)), QString(), 0, QString()}, // a null text
        {QDate(1985, 3, 15), QString(), 0, QStringLiteral("1985-03-15")},
        {QDate(1985, 3, 15), QStringLiteral("dd.MM.yyyy"), 0, QStringLiteral("15.03.1985")},
        {QDateTime(QDate(2021, 3, 3), QTime(14, 5, 9)), QString(), 0, QStringLiteral("2021-03-03 14:05:09")},
        {12.5, QString(), 2, QStringLiteral("12.50")},
        {12.5, QStringLiteral("0.000"), 2, QStringLiteral("12.500")},
        {12.5, QString(), 0, QStringLiteral("12.5")},
        {0.1 + 0.2, QString(), 0, QStringLiteral("0.3")},
        {42, QStringLiteral("0.00"), 0, QStringLiteral("42")}, // integers are not decimals
        {QStringLiteral("ŁÓDŹ"), QString(), 0, QStringLiteral("ŁÓDŹ")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(formatGridValue(c.value, c.format, c.scale), c.shown) << c.value.toString().toStdString();
}
