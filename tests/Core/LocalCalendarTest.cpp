/*
 * Checks the conversions between day numbers counted from 1970-01-01 and civil dates, and the
 * local day of an instant under fixed and changing UTC offsets. It also checks that day arithmetic
 * refuses unusable input, and where a local day begins when the clocks change. FixedClock gives
 * one offset, while TransitionClock switches from one offset to another at a given instant.
 */
#include "Core/LocalCalendar.h"

#include "support/LocalTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tavirel;
using tavirel::test::localInstant;
using tavirel::test::TransitionClock;

TEST(LocalCalendar, DatesOfDayNumbers)
{
    struct Case {
        int64_t day;
        LocalDate date;
    };
    // 11017 is 10957 days for 1970 to 1999, seven of those years being leap years, plus 31 + 29
    // for January and February 2000; -719468 reaches March 1 of year 0.
    const Case cases[] = {
        { 0, { 1970, 1, 1 } }, { -1, { 1969, 12, 31 } }, { 11017, { 2000, 3, 1 } }, { 11016, { 2000, 2, 29 } },
        { 19782, { 2024, 2, 29 } }, { 20154, { 2025, 3, 7 } }, { -719468, { 0, 3, 1 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(LocalCalendar::date(c.day), c.date) << c.day;
}

TEST(LocalCalendar, DayNumberFollowsTheZone)
{
    const FixedClock utc(0, 0), east(0, 3 * 3600), west(0, -5 * 3600);
    const double lateEvening = localInstant(2025, 3, 7, 22, 30);
    EXPECT_EQ(LocalCalendar::dayNumber(lateEvening, utc), 20154);
    // 22:30 at offset 0 is 01:30 on March 8 three hours east, which is day 20155, and 02:00 is
    // 21:00 on March 6 five hours west, which is day 20153.
    EXPECT_EQ(LocalCalendar::dayNumber(lateEvening, east), 20155);
    EXPECT_EQ(LocalCalendar::dayNumber(localInstant(2025, 3, 7, 2, 0), west), 20153);
    // Half a second before the epoch falls on day -1, so the day is rounded down rather than
    // toward zero.
    EXPECT_EQ(LocalCalendar::dayNumber(-0.5, utc), -1);

    // Instants with no usable day number give no result rather than a clamped day.
    EXPECT_EQ(LocalCalendar::dayNumber(std::nan(""), utc), std::nullopt);
    EXPECT_EQ(LocalCalendar::dayNumber(std::numeric_limits<double>::infinity(), utc), std::nullopt);
    EXPECT_EQ(LocalCalendar::dayNumber(1e300, utc), std::nullopt);
    EXPECT_EQ(LocalCalendar::addingDays(0, std::numeric_limits<int64_t>::min()), std::nullopt);
    EXPECT_EQ(LocalCalendar::addingDays(20154, -89), 20065);
}

TEST(LocalCalendar, StartOfDayAcrossZoneChanges)
{
    // Plain zone: local midnight.
    const FixedClock east(0, 3600);
    EXPECT_EQ(LocalCalendar::startOfDay(20154, east), localInstant(2025, 3, 7, 0, 0, 0, 3600));

    // Clocks jump from 00:00 to 01:00: the day starts at the jump.
    const double jump = localInstant(2025, 3, 30, 0, 0, 0, 3600);
    const TransitionClock forward(jump, 3600, 7200);
    EXPECT_EQ(LocalCalendar::startOfDay(*LocalCalendar::dayNumber(jump, forward), forward), jump);

    // Clocks fall back from 01:00 to 00:00: midnight comes twice and the first one counts.
    const double fallBack = localInstant(2025, 10, 26, 1, 0, 0, 7200);
    const TransitionClock backward(fallBack, 7200, 3600);
    const double firstMidnight = localInstant(2025, 10, 26, 0, 0, 0, 7200);
    EXPECT_EQ(LocalCalendar::startOfDay(*LocalCalendar::dayNumber(fallBack, backward), backward), firstMidnight);

    // A day after a change at 02:00 starts at midnight in the new offset.
    const double twoOClock = localInstant(2025, 3, 30, 2, 0, 0, 3600);
    const TransitionClock spring(twoOClock, 3600, 7200);
    EXPECT_EQ(LocalCalendar::startOfDay(*LocalCalendar::dayNumber(twoOClock, spring) + 1, spring),
        localInstant(2025, 3, 31, 0, 0, 0, 7200));
}
