#include "Core/UpdateBannerPolicy.h"

#include <gtest/gtest.h>

#include <string>

using namespace tavirel;

namespace {

struct Order {
    std::string a;
    std::string b;
    std::strong_ordering expected;
};

TEST(UpdateBannerPolicy, ComparesVersionsNumerically)
{
    using std::strong_ordering;
    const std::string huge = "1." + std::string(400, '9');
    const Order cases[] = {
        { "1.10", "1.9", strong_ordering::greater },
        { "10", "9", strong_ordering::greater },
        { "2", "1.9.9", strong_ordering::greater },
        { "1.2.1", "1.2", strong_ordering::greater },
        { "1.2", "1.2", strong_ordering::equal },
        { "1.9", "1.10", strong_ordering::less },
        { "", "", strong_ordering::equal },
        { "", "0", strong_ordering::less },
        { "1.2", "1.2.0", strong_ordering::less },
        // Letters compare by character code: upper case before lower case.
        { "1.0b", "1.0a", strong_ordering::greater },
        { "1.0B", "1.0a", strong_ordering::less },
        { "1.0", "1.0b1", strong_ordering::less },
        { "1.0b2", "1.0b10", strong_ordering::less },
        { "v2", "v10", strong_ordering::less },
        { "beta", "alpha", strong_ordering::greater },
        // A digit against anything else compares as characters.
        { "1.a", "1.1", strong_ordering::greater },
        { "1-1", "1.1", strong_ordering::less },
        // Leading zeros carry no value.
        { "1.01", "1.1", strong_ordering::equal },
        { "1.010", "1.9", strong_ordering::greater },
        { "000", "0", strong_ordering::equal },
        // Runs far beyond any integer type, compared without overflow.
        { huge, "1.9", strong_ordering::greater },
        { huge + "8", huge + "9", strong_ordering::less },
        { "99999999999999999999999", "99999999999999999999998", strong_ordering::greater },
        { "18446744073709551616", "18446744073709551615", strong_ordering::greater },
        { "\xC3\xA9", "z", strong_ordering::greater },
    };
    for (const Order& c : cases) {
        SCOPED_TRACE(c.a + " vs " + c.b);
        EXPECT_EQ(UpdateBannerPolicy::compare(c.a, c.b), c.expected);
        EXPECT_EQ(UpdateBannerPolicy::compare(c.b, c.a), 0 <=> c.expected);
        EXPECT_EQ(UpdateBannerPolicy::isNewer(c.a, c.b), c.expected == strong_ordering::greater);
    }
}

TEST(UpdateBannerPolicy, DismissedVersionWaitsTwoDays)
{
    const double now = 1'750'000'000;
    struct Case {
        const char* name;
        std::optional<std::string_view> dismissedVersion;
        std::optional<double> dismissedAt;
        bool shows;
    };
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
