/*
 * Checks version comparison and the rule for showing the update banner. compare splits texts into
 * digit runs, which compare by numeric value of any length with leading zeros ignored, and other
 * characters, which compare by character code. A text that is a strict prefix orders first.
 * isNewer holds only when compare gives greater. shouldShow hides the banner only for the same
 * version text dismissed less than two days before now, a future dismissal time included.
 */
#include "Core/UpdateBannerPolicy.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>

using namespace tavirel;

namespace {

// expected is the result of compare(a, b).
struct Order {
    std::string a;
    std::string b;
    std::weak_ordering expected;
};

// Distinct texts can order alike ("1.01" and "1.1"): the order is weak, and its type says so, so that no
// caller takes an equivalent version for the same text.
static_assert(std::is_same_v<decltype(UpdateBannerPolicy::compare("", "")), std::weak_ordering>);

TEST(UpdateBannerPolicy, ComparesVersionsNumerically)
{
    using std::weak_ordering;
    // "1." followed by 400 nines, a digit run far beyond any 64-bit integer.
    const std::string huge = "1." + std::string(400, '9');
    const Order cases[] = {
        { "1.10", "1.9", weak_ordering::greater },
        { "10", "9", weak_ordering::greater },
        { "2", "1.9.9", weak_ordering::greater },
        { "1.2.1", "1.2", weak_ordering::greater },
        { "1.2", "1.2", weak_ordering::equivalent },
        { "1.9", "1.10", weak_ordering::less },
        { "", "", weak_ordering::equivalent },
        { "", "0", weak_ordering::less },
        { "1.2", "1.2.0", weak_ordering::less },
        // Letters compare by character code: upper case before lower case.
        { "1.0b", "1.0a", weak_ordering::greater },
        { "1.0B", "1.0a", weak_ordering::less },
        { "1.0", "1.0b1", weak_ordering::less },
        { "1.0b2", "1.0b10", weak_ordering::less },
        { "v2", "v10", weak_ordering::less },
        { "beta", "alpha", weak_ordering::greater },
        // A digit against anything else compares as characters.
        { "1.a", "1.1", weak_ordering::greater },
        { "1-1", "1.1", weak_ordering::less },
        // Leading zeros carry no value.
        { "1.01", "1.1", weak_ordering::equivalent },
        { "1.010", "1.9", weak_ordering::greater },
        { "000", "0", weak_ordering::equivalent },
        // Runs far beyond any integer type, compared without overflow.
        { huge, "1.9", weak_ordering::greater },
        { huge + "8", huge + "9", weak_ordering::less },
        { "99999999999999999999999", "99999999999999999999998", weak_ordering::greater },
        { "18446744073709551616", "18446744073709551615", weak_ordering::greater },
        { "\xC3\xA9", "z", weak_ordering::greater },
    };
    for (const Order& c : cases) {
        SCOPED_TRACE(c.a + " vs " + c.b);
        EXPECT_EQ(UpdateBannerPolicy::compare(c.a, c.b), c.expected);
        // Swapping the arguments must reverse the order. 0 <=> expected turns greater into less
        // and keeps equivalent.
        EXPECT_EQ(UpdateBannerPolicy::compare(c.b, c.a), 0 <=> c.expected);
        EXPECT_EQ(UpdateBannerPolicy::isNewer(c.a, c.b), c.expected == weak_ordering::greater);
    }
}

TEST(UpdateBannerPolicy, DismissedVersionWaitsTwoDays)
{
    // Times are in seconds, so two days is 172800.
    const double now = 1'750'000'000;
    struct Case {
        const char* name;
        std::optional<std::string_view> dismissedVersion;
        std::optional<double> dismissedAt;
        bool shows;
    };
    // now − 172799 hides and now − 172800 shows, so the wait ends exactly at two days. "1.2.0"
    // counts as a different version because the match is by text.
    const Case cases[] = {
        { "dismissed one second short of two days ago", "1.2", now - 172799, false },
        { "dismissed exactly two days ago", "1.2", now - 172800, true },
        { "dismissed longer ago", "1.2", now - 500000, true },
        { "dismissed in the future", "1.2", now + 60, false },
        { "another version dismissed", "1.1", now - 10, true },
        { "no dismissal time", "1.2", std::nullopt, true },
        { "nothing dismissed", std::nullopt, now - 10, true },
        { "version differing only in text", "1.2.0", now - 10, true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(UpdateBannerPolicy::shouldShow("1.2", c.dismissedVersion, c.dismissedAt, now), c.shows) << c.name;
}

} // namespace
