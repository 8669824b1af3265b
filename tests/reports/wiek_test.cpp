// The age printed on prescriptions and referrals: full years on the day of the document.
#include "reports/wiek.h"

#include <gtest/gtest.h>

namespace kalvora::reports
{
namespace
{

TEST(Wiek, FullYearsOnTheDayOfTheDocument)
{
    struct Case {
        QDate urodzony, dzien;
        int lata;
    };
    const Case cases[] = {
        {QDate(1985, 3, 15), QDate(2026, 3, 14), 40}, // the day before the birthday
        {QDate(1985, 3, 15), QDate(2026, 3, 15), 41}, // the birthday
        {QDate(1985, 3, 15), QDate(2026, 12, 31), 41},
        {QDate(1985, 12, 31), QDate(2026, 1, 1), 40},
        {QDate(2000, 2, 29), QDate(2023, 2, 27), 22}, // a leap-day birth in a year without 29 February
        {QDate(2000, 2, 29), QDate(2023, 2, 28), 23},
        {QDate(2000, 2, 29), QDate(2024, 2, 28), 23}, // ... and in a year with one
        {QDate(2000, 2, 29), QDate(2024, 2, 29), 24},
        {QDate(2026, 12, 22), QDate(2026, 12, 22), 0}, // a newborn
        {QDate(2026, 12, 23), QDate(2026, 12, 22), 0}, // a birth date after the document
    };
    for (const Case &c : cases)
        EXPECT_EQ(pelne_lata(c.urodzony, c.dzien), c.lata)
            << c.urodzony.toString(Qt::ISODate).toStdString() << " "
            << c.dzien.toString(Qt::ISODate).toStdString();

    EXPECT_EQ(pelne_lata_tekst(QVariant(), QDate(2026, 12, 22)), QString());
    EXPECT_EQ(pelne_lata_tekst(QDateTime(QDate(1985, 3, 15), QTime(0, 0)), QDate(2026, 12, 22)),
              QStringLiteral("41"));
}

} // namespace
} // namespace kalvora::reports
