/*
 * Tests the day-keyed usage record: per-day counts and their sums, and how an instant maps to a
 * local date key under a clock's offset. It also covers reading and changing one day, listing
 * recent days, and pruning to a bound. Finally it checks the JSON form: an exact round trip,
 * sorted output, and strict rejection of malformed, mistyped, negative or out-of-range input. Days
 * iterate in key order, which the prune and encoding checks rely on.
 */
#include "Core/UsageStats.h"

#include "support/LocalTime.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

using namespace tavirel;
using tavirel::test::localInstant;
using tavirel::test::TransitionClock;

namespace {

// A clock with zero offset, so local dates read as UTC dates, as the 1969-12-31 case shows.
const FixedClock utc;

// Every member is nonzero, so each one shows in sums and totals.
UsageDay sampleDay()
{
    return { 2, 1, 12.5, 0.1, 3, 4, 1 };
}

TEST(UsageDay, TotalsAndSums)
{
    const UsageDay day = sampleDay();
    // 2 + 1 sessions; interactions add 3 play-pauses and 4 actions for 10, leaving
    // secondarySessions out.
    EXPECT_EQ(day.adjustmentSessions(), 3);
    EXPECT_EQ(day.totalInteractions(), 10);
    EXPECT_FALSE(day.isEmpty());
    EXPECT_TRUE(UsageDay {}.isEmpty());
    EXPECT_EQ(day + day, (UsageDay { 4, 2, 25, 0.2, 6, 8, 2 }));

    // Counts saturate at the int64 maximum on addition rather than wrapping, both member by member
    // and in the interaction total.
    const int64_t max = std::numeric_limits<int64_t>::max();
    const UsageDay huge { max, max, 0, 0, max, max, max };
    EXPECT_EQ((huge + huge).volumeSessions, max);
    EXPECT_EQ(huge.totalInteractions(), max);
}

TEST(UsageStats, DayKeyIsTheLocalDate)
{
    // 23:30 at offset zero is 00:30 on the 8th one hour east. 00:30 is 23:30 on the 6th one hour
    // west. An instant that is not finite gets the fixed key 0000-00-00 instead of failing.
    EXPECT_EQ(UsageStats::dayKey(localInstant(2025, 3, 7, 12), utc), "2025-03-07");
    EXPECT_EQ(UsageStats::dayKey(localInstant(2025, 3, 7, 23, 30), FixedClock(0, 3600)), "2025-03-08");
    EXPECT_EQ(UsageStats::dayKey(localInstant(2025, 3, 7, 0, 30), FixedClock(0, -3600)), "2025-03-06");
    EXPECT_EQ(UsageStats::dayKey(-1, utc), "1969-12-31");
    EXPECT_EQ(UsageStats::dayKey(std::nan(""), utc), "0000-00-00");
    EXPECT_EQ(UsageStats::dayKey(std::numeric_limits<double>::infinity(), utc), "0000-00-00");
}

TEST(UsageStats, DayLookupAndMutation)
{
    UsageStats stats;
    const double noon = localInstant(2025, 3, 7, 12);
    // Reading an unrecorded day returns an empty day and adds no entry.
    EXPECT_EQ(stats.day(noon, utc), UsageDay {});
    EXPECT_TRUE(stats.days.empty());

    // mutateDay creates the entry even when the change leaves it empty.
    stats.mutateDay(noon, utc, [](UsageDay&) { });
    ASSERT_EQ(stats.days.count("2025-03-07"), 1u);
    EXPECT_TRUE(stats.days["2025-03-07"].isEmpty());

    stats.mutateDay(noon + 3600, utc, [](UsageDay& day) { day.actionCount += 2; });
    stats.mutateDay(noon + 86400, utc, [](UsageDay& day) { day.playPauseCount += 1; });
    // noon − 3600 and noon + 3600 share the key 2025-03-07, so the lookup finds the two actions.
    // noon + 86400 went to the 8th.
    EXPECT_EQ(stats.day(noon - 3600, utc).actionCount, 2);
    // totals adds each member across all days: 1 play-pause and 2 actions, which makes 3
    // interactions.
    EXPECT_EQ(stats.totals(), (UsageDay { 0, 0, 0, 0, 1, 2, 0 }));
    EXPECT_EQ(stats.totalInteractions(), 3);
    EXPECT_EQ(UsageStats {}.totals(), UsageDay {});
}

TEST(UsageStats, LastDaysComeOldestFirst)
{
    // Three days ending on the day of the given instant, oldest first. Each is dated at its local
    // midnight and is empty where no entry exists.
    EXPECT_EQ(UsageStats {}.lastDays(3, localInstant(2025, 3, 7, 15), utc),
        (std::vector<UsageDayEntry> { { localInstant(2025, 3, 5), {} }, { localInstant(2025, 3, 6), {} },
            { localInstant(2025, 3, 7), {} } }));

    UsageStats stats;
    stats.days["2025-03-01"] = sampleDay();
    stats.days["2025-02-28"].actionCount = 7;
    // The clock reads 23:00 on 1 March, one hour east. Without an instant argument, lastDays takes
    // the clock's own time, so 1 March is the last day.
    const FixedClock east(localInstant(2025, 3, 1, 23, 0, 0, 3600), 3600);
    const auto days = stats.lastDays(2, east);
    ASSERT_EQ(days.size(), 2u);
    // Dates are local midnights under the clock's offset. The 28 February entry is found through
    // its key.
    EXPECT_EQ(days[0].date, localInstant(2025, 2, 28, 0, 0, 0, 3600));
    EXPECT_EQ(days[0].day.actionCount, 7);
    EXPECT_EQ(days[1].day, sampleDay());

    // A count of zero or below, or an instant that is not finite, gives no entries.
    EXPECT_TRUE(stats.lastDays(0, east).empty());
    EXPECT_TRUE(stats.lastDays(-4, east).empty());
    EXPECT_TRUE(stats.lastDays(3, std::nan(""), east).empty());
}

TEST(UsageStats, LastDaysAcrossAZoneChangeStartEachLocalDay)
{
    // The expected dates use offset 3600 on 30 March and 7200 on the 31st. That day is 23 hours
    // long, so the second entry lies 82800 s after the first, not 86400.
    const double jump = localInstant(2025, 3, 30, 2, 0, 0, 3600);
    const TransitionClock clock(jump, 3600, 7200);
    const auto days = UsageStats {}.lastDays(2, localInstant(2025, 3, 31, 9, 0, 0, 7200), clock);
    ASSERT_EQ(days.size(), 2u);
    EXPECT_EQ(days[0].date, localInstant(2025, 3, 30, 0, 0, 0, 3600));
    EXPECT_EQ(days[1].date, localInstant(2025, 3, 31, 0, 0, 0, 7200));
}

// The bound counts the days that hold something, newest by key; today's date plays no part, so no
// clock, however wrong, makes a recorded day look old.
TEST(UsageStats, PruneKeepsTheNewestDaysThatHoldACount)
{
    UsageStats mixed;
    for (const char* key : { "", "1999", "2024-12-31", "2025-01-01", "2025-03-31", "2038-01-19", "garbage" })
        mixed.days[key].actionCount = 1;
    mixed.days["2025-03-30"] = {}; // holds nothing, and takes no place

    // Takes the record by value, so each call prunes its own copy of mixed.
    const auto keysAfter = [](UsageStats stats, int keeping) {
        stats.prune(keeping);
        std::vector<std::string> keys;
        for (const auto& entry : stats.days)
            keys.push_back(entry.first);
        return keys;
    };
    // These are the four greatest keys among the nonempty ones. 2025-03-30 sorts among them but
    // goes because it is empty.
    EXPECT_EQ(keysAfter(mixed, 4), (std::vector<std::string> { "2025-01-01", "2025-03-31", "2038-01-19", "garbage" }));
    EXPECT_EQ(keysAfter(mixed, 90).size(), 7u) << "within the bound only the empty day goes";
    // A bound of zero or below drops every day.
    EXPECT_TRUE(keysAfter(mixed, 0).empty());
    EXPECT_TRUE(keysAfter(mixed, std::numeric_limits<int>::min()).empty());

    // Days in a row, from 1 March 2025 on: the bound and the counts just inside and outside it.
    for (const int recorded : { 89, 90, 91, 200 }) {
        UsageStats days;
        // One key per day, taken at noon UTC, so no date is skipped or repeated.
        for (int i = 0; i < recorded; ++i)
            days.days[UsageStats::dayKey(localInstant(2025, 3, 1, 12) + i * 86400.0, utc)].volumeSessions = 1;
        UsageStats pruned = days;
        // The default bound is 90, as the checks below expect.
        pruned.prune();
        ASSERT_EQ(pruned.days.size(), size_t(std::min(recorded, 90))) << recorded;
        EXPECT_EQ(pruned.days.rbegin()->first, days.days.rbegin()->first) << recorded;
        // The first kept key sits at index recorded − 90 of the original, so exactly the oldest
        // surplus goes; for 200 days that drops 110.
        EXPECT_EQ(pruned.days.begin()->first, std::next(days.days.begin(), std::max(0, recorded - 90))->first) << recorded;
    }
}

TEST(UsageStatsJSON, RoundTripIsExact)
{
    UsageStats stats;
    stats.days["2025-03-07"] = sampleDay();
    // An empty day is written and read back, not dropped.
    stats.days["2025-03-08"] = {};
    // A key that is not a date, the int64 maximum, 0.1 + 0.2, 1e-300 and 1/3 must all come back
    // exactly equal.
    stats.days["not-a-date"] = { std::numeric_limits<int64_t>::max(), 0, 0.1 + 0.2, 1e-300, 5, 0, 123456789 };
    stats.days["2025-03-09"].volumeDeltaPercent = 1.0 / 3.0;

    for (auto layout : { UsageStats::Layout::compact, UsageStats::Layout::pretty }) {
        const auto text = stats.encode(layout);
        ASSERT_TRUE(text);
        EXPECT_EQ(UsageStats::decode(*text), stats) << *text;
    }
    // The empty record encodes as a days object with no members.
    EXPECT_EQ(UsageStats {}.encode(UsageStats::Layout::compact), "{\"days\":{}}");
    EXPECT_EQ(UsageStats::decode("{\"days\":{}}"), UsageStats {});
}

TEST(UsageStatsJSON, WritesEveryMemberAndSortsNames)
{
    UsageStats stats;
    stats.days["2025-03-08"] = {};
    stats.days["2025-03-07"].actionCount = 1;
    // toJSON yields an optional object holding only days, and each day has all seven members, even
    // when they are zero.
    const auto json = stats.toJSON();
    ASSERT_TRUE(json);
    EXPECT_EQ(json->size(), 1u);
    EXPECT_EQ((*json)["days"]["2025-03-08"],
        nlohmann::json::parse(R"({"volumeSessions":0,"brightnessSessions":0,"volumeDeltaPercent":0.0,
            "brightnessDeltaPercent":0.0,"playPauseCount":0,"actionCount":0,"secondarySessions":0})"));

    const std::string pretty = *stats.encode(UsageStats::Layout::pretty);
    EXPECT_NE(pretty.find('\n'), std::string::npos);
    // Pretty output lists days and members in key order. 2025-03-07 comes before 2025-03-08
    // despite being inserted later, and actionCount comes before brightnessDeltaPercent.
    EXPECT_LT(pretty.find("2025-03-07"), pretty.find("2025-03-08"));
    EXPECT_LT(pretty.find("actionCount"), pretty.find("brightnessDeltaPercent"));
    // Compact output holds no spaces or newlines.
    EXPECT_EQ(stats.encode(UsageStats::Layout::compact)->find_first_of(" \n"), std::string::npos);
}

// A record JSON cannot hold is reported, never written as something that reads back differently.
TEST(UsageStatsJSON, WritingFailsOnValuesJSONCannotHold)
{
    UsageStats stats;
    stats.days["2025-03-07"].brightnessDeltaPercent = std::numeric_limits<double>::infinity();
    std::string error;
    // Encoding returns nothing and fills error with a message naming the member and the day.
    EXPECT_EQ(stats.encode(UsageStats::Layout::compact, &error), std::nullopt);
    EXPECT_EQ(error, "\"brightnessDeltaPercent\" of the day \"2025-03-07\" is not a finite number.");

    UsageStats badKey;
    // A key like this also fails to encode; only a nonempty message is required.
    badKey.days["\xFF\xFE"] = {};
    EXPECT_EQ(badKey.encode(UsageStats::Layout::pretty, &error), std::nullopt);
    EXPECT_FALSE(error.empty());
}

// Wraps the given member text into a record with the single day 2025-03-07.
std::string recordWithDay(const std::string& members)
{
    return R"({"days":{"2025-03-07":{)" + members + "}}}";
}

// One acceptable value for each of the seven members.
const std::string allMembers = R"("volumeSessions":1,"brightnessSessions":2,"volumeDeltaPercent":3.5,)"
                               R"("brightnessDeltaPercent":4,"playPauseCount":5,"actionCount":6,"secondarySessions":1)";

TEST(UsageStatsJSON, ReadsLenientlyWhereTheFormatAllows)
{
    // insert(1, …) puts a version member right after the opening brace. Unknown members, both at
    // the top level and in a day, are ignored.
    const auto stats = UsageStats::decode(recordWithDay(allMembers + R"(,"extra":"ignored")")
                                              .insert(1, R"("version":2,)"));
    ASSERT_TRUE(stats);
    EXPECT_EQ(stats->days.at("2025-03-07"), (UsageDay { 1, 2, 3.5, 4, 5, 6, 1 }));
    // The empty key is accepted, -0 reads as 0, and the int64 maximum reads exactly. 1e2 is a
    // valid percent, and -0.0 does not count as negative.
    const auto extremes = UsageStats::decode(R"({"days":{"":{"volumeSessions":-0,)"
                                             R"("brightnessSessions":9223372036854775807,"volumeDeltaPercent":1e2,)"
                                             R"("brightnessDeltaPercent":-0.0,"playPauseCount":0,"actionCount":0,)"
                                             R"("secondarySessions":0}}})");
    ASSERT_TRUE(extremes);
    EXPECT_EQ(extremes->days.at("").brightnessSessions, std::numeric_limits<int64_t>::max());
    EXPECT_EQ(extremes->days.at("").volumeSessions, 0);
}

TEST(UsageStatsJSON, RejectsTheWholeRecord)
{
    struct Case {
        std::string text;
        std::string error;
    };
    // The last case repeats volumeSessions, and the expected message shows that its later value,
    // 1.5, is the one checked.
    std::vector<Case> cases = {
        { "", "The usage record is not valid JSON." },
        { "{\"days\":{}", "The usage record is not valid JSON." },
        { "{\"days\":{}} trailing", "The usage record is not valid JSON." },
        // A number beyond the double range cannot be read.
        { recordWithDay(R"("volumeDeltaPercent":1e400,)" + allMembers), "The usage record is not valid JSON." },
        { "[]", "The usage record is not a JSON object." },
        { "null", "The usage record is not a JSON object." },
        { "{}", "The usage record lacks \"days\"." },
        { "{\"Days\":{}}", "The usage record lacks \"days\"." },
        { "{\"days\":[]}", "\"days\" of the usage record is not an object." },
        { "{\"days\":null}", "\"days\" of the usage record is not an object." },
        { "{\"days\":{\"2025-03-07\":[]}}", "The day \"2025-03-07\" is not an object." },
        { recordWithDay(allMembers + R"(,"volumeSessions":1.5)"), "\"volumeSessions\" of the day \"2025-03-07\" is not an integer." },
    };
    // Each member missing, and each member with a value of the wrong JSON type.
    const char* integers[] = { "volumeSessions", "brightnessSessions", "playPauseCount", "actionCount", "secondarySessions" };
    const char* numbers[] = { "volumeDeltaPercent", "brightnessDeltaPercent" };
    // Parses allMembers into an object and removes one member.
    auto without = [](const std::string& name) {
        nlohmann::json day = nlohmann::json::parse("{" + allMembers + "}");
        day.erase(name);
        return day;
    };
    // Replaces one member's value, then strips the outer braces from the dump so recordWithDay can
    // wrap it.
    auto with = [&](const std::string& name, const std::string& value) {
        nlohmann::json day = without(name);
        day[name] = nlohmann::json::parse(value);
        return recordWithDay(day.dump().substr(1, day.dump().size() - 2));
    };
    for (const char* name : integers) {
        const std::string missing = without(name).dump();
        cases.push_back({ recordWithDay(missing.substr(1, missing.size() - 2)),
            std::string("The day \"2025-03-07\" lacks \"") + name + "\"." });
        // 1.0 is rejected although its value is whole. 18446744073709551615 is an integer but
        // exceeds int64, hence its own message.
        for (const char* value : { "\"1\"", "true", "null", "2.5", "1.0", "18446744073709551615", "[1]", "{}" })
            cases.push_back({ with(name, value), std::string("\"") + name + "\" of the day \"2025-03-07\" "
                    + (std::string(value) == "18446744073709551615" ? "does not fit a 64-bit integer." : "is not an integer.") });
        // A count below zero parses, but no use makes one: shown, it would read "-25 adjustments".
        for (const char* value : { "-1", "-25", "-9223372036854775808" })
            cases.push_back({ with(name, value), std::string("\"") + name + "\" of the day \"2025-03-07\" is negative." });
    }
    for (const char* name : numbers) {
        const std::string missing = without(name).dump();
        cases.push_back({ recordWithDay(missing.substr(1, missing.size() - 2)),
            std::string("The day \"2025-03-07\" lacks \"") + name + "\"." });
        for (const char* value : { "\"1\"", "false", "null", "[]" })
            cases.push_back({ with(name, value), std::string("\"") + name + "\" of the day \"2025-03-07\" is not a finite number." });
        for (const char* value : { "-0.5", "-1e300" })
            cases.push_back({ with(name, value), std::string("\"") + name + "\" of the day \"2025-03-07\" is negative." });
    }
    // A whole record followed by a NUL byte and more, and a NUL byte alone: the parser would stop at
    // the NUL and drop the rest unseen.
    const std::string good = recordWithDay(allMembers);
    cases.push_back({ good + std::string("\0garbage", 8), "The usage record holds a NUL byte." });
    // A trailing NUL alone, and a leading one below, are caught too, not only a NUL followed by
    // text.
    cases.push_back({ good + std::string(1, '\0'), "The usage record holds a NUL byte." });
    cases.push_back({ std::string("\0", 1) + good, "The usage record holds a NUL byte." });
    // One bad day spoils the good ones.
    cases.push_back({ R"({"days":{"2025-03-06":{)" + allMembers + R"(},"2025-03-07":{"volumeSessions":1}}})",
        "The day \"2025-03-07\" lacks \"brightnessSessions\"." });

    for (const Case& c : cases) {
        std::string error;
        // On every failure decode returns no record and writes the message to error.
        EXPECT_EQ(UsageStats::decode(c.text, &error), std::nullopt) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST(UsageStatsJSON, HostileInputNeverThrows)
{
    // Nesting 100000 deep, nesting 50000 deep inside a day, an invalid day key, and 65536 unclosed
    // braces: decode must reject each one without throwing.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const std::string deepInDays = "{\"days\":{\"k\":" + std::string(50000, '[') + std::string(50000, ']') + "}}";
    for (const std::string& text :
        { deep, deepInDays, std::string("{\"days\":{\"\xFF\":{}}}"), std::string(1 << 16, '{') }) {
        EXPECT_NO_THROW(EXPECT_EQ(UsageStats::decode(text), std::nullopt));
    }
    // A byte-order mark is allowed before the text.
    EXPECT_EQ(UsageStats::decode("\xEF\xBB\xBF{\"days\":{}}"), UsageStats {});
}

} // namespace
