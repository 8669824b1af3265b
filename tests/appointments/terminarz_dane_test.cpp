// The slots a week of hours gives and the state each slot shows: the last slot never runs past the
// hours, a day off and a day without hours have none, and a booking's state follows the clock.
#include "appointments/terminarz_dane.h"

#include <gtest/gtest.h>

using namespace kalvora::appointments;

namespace
{

struct SlotCase {
    // Becomes part of the GoogleTest name, so it must be unique and made of letters, digits or
    // underscores, without spaces.
    const char *name;
    QTime od;
    QTime doGodziny;
    int dlugosc;
    QStringList expected; // HH:mm of every slot
};

class Sloty : public ::testing::TestWithParam<SlotCase>
{
};

// 22 December 2026 is a Tuesday, index 1 in a week that starts at Monday. The other days keep no
// hours.
TEST_P(Sloty, OfATuesday)
{
    const SlotCase &c = GetParam();
    GodzinyPracy g;
    g.dlugosc = c.dlugosc;
    g.dni[1] = {c.od, c.doGodziny};
    QStringList got;
    for (const QDateTime &s : g.sloty(QDate(2026, 12, 22)))
        got << s.toString(QStringLiteral("HH:mm"));
    EXPECT_EQ(got, c.expected);
}

// A slot counts only if it ends by closing time, and ending exactly then is allowed: 08:15 plus 25
// minutes is 08:40. With 20 minutes until 09:10, a slot at 09:00 would end at 09:20 and is
// dropped. In the last case 23:30 would end at midnight, where a bare QTime wraps to 00:00 and
// would wrongly compare as earlier than 23:59.
INSTANTIATE_TEST_SUITE_P(
    Godziny, Sloty,
    ::testing::Values(
        SlotCase{"quarters", QTime(8, 0), QTime(9, 0), 15, {"08:00", "08:15", "08:30", "08:45"}},
        SlotCase{"lastSlotWouldRunPastTheEnd", QTime(8, 0), QTime(9, 10), 20, {"08:00", "08:20", "08:40"}},
        SlotCase{"oddStart", QTime(7, 50), QTime(8, 40), 25, {"07:50", "08:15"}},
        SlotCase{"shorterThanOneSlot", QTime(8, 0), QTime(8, 10), 15, {}},
        SlotCase{"endBeforeStart", QTime(12, 0), QTime(8, 0), 15, {}},
        SlotCase{"noHours", QTime(), QTime(), 15, {}},
        SlotCase{"untilMidnight", QTime(23, 0), QTime(23, 59), 30, {"23:00"}}),
    [](const ::testing::TestParamInfo<SlotCase> &i) { return std::string(i.param.name); });

// Thursday has hours of its own, so only the day off can empty it. Saturday's eight slots are two
// hours at the default length of 15 minutes, which this test does not set.
TEST(Sloty, NoneOnADayOffOrADayWithoutHours)
{
    GodzinyPracy g;
    for (auto &d : g.dni)
        d = {QTime(8, 0), QTime(10, 0)};
    g.dni[6] = {};
    g.wolne = {QDate(2026, 12, 24)};
    EXPECT_TRUE(g.sloty(QDate(2026, 12, 24)).isEmpty()); // Thursday, a day off
    EXPECT_TRUE(g.sloty(QDate(2026, 12, 27)).isEmpty()); // Sunday, no hours
    EXPECT_EQ(g.sloty(QDate(2026, 12, 26)).size(), 8);   // Saturday
}

// A booking turns into an absence only once its day is over: at 09:30 today's 08:00 is still
// Zajety, while yesterday's is Nieobecny. A free slot is Minal as soon as its time has passed.
TEST(StanTerminu, FollowsTheBookingAndTheClock)
{
    const QDateTime teraz(QDate(2026, 12, 22), QTime(9, 30));
    Rezerwacja r;
    struct Case {
        const char *name;
        QDateTime poczatek;
        bool booked;
        int wizyta;
        StanTerminu expected;
    } cases[] = {
        {"free later today", {QDate(2026, 12, 22), QTime(10, 0)}, false, 0, StanTerminu::Wolny},
        {"free, already past", {QDate(2026, 12, 22), QTime(9, 0)}, false, 0, StanTerminu::Minal},
        {"booked later", {QDate(2026, 12, 23), QTime(8, 0)}, true, 0, StanTerminu::Zajety},
        {"booked earlier today, not yet come",
         {QDate(2026, 12, 22), QTime(8, 0)},
         true,
         0,
         StanTerminu::Zajety},
        {"booked yesterday, never came",
         {QDate(2026, 12, 21), QTime(11, 0)},
         true,
         0,
         StanTerminu::Nieobecny},
        {"booked yesterday and came", {QDate(2026, 12, 21), QTime(11, 0)}, true, 7, StanTerminu::Przyjety},
    };
    for (const Case &c : cases) {
        r.poczatek = c.poczatek;
        r.wizytaId = c.wizyta;
        // A null booking means a free slot, so the state then rests on the times alone.
        EXPECT_EQ(stan_terminu(c.booked ? &r : nullptr, c.poczatek, teraz), c.expected) << c.name;
    }
}

// Monday maps to itself, and Sunday closes the week instead of opening it: 3 January 2027 goes
// back six days, across the year's end, to 28 December.
TEST(PoczatekTygodnia, IsTheMonday)
{
    EXPECT_EQ(poczatek_tygodnia(QDate(2026, 12, 22)), QDate(2026, 12, 21));
    EXPECT_EQ(poczatek_tygodnia(QDate(2026, 12, 21)), QDate(2026, 12, 21));
    EXPECT_EQ(poczatek_tygodnia(QDate(2027, 1, 3)), QDate(2026, 12, 28));
}

} // namespace
