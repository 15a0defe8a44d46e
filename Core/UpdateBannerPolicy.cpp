/*
 * Compares version texts with digit runs taken by value, and decides from a stored dismissal
 * whether the update banner shows. compare walks both texts with one index each; isNewer is its
 * strict greater test, and shouldShow uses only text equality and elapsed seconds, not compare.
 */
#include "Core/UpdateBannerPolicy.h"

namespace tavirel {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

std::weak_ordering UpdateBannerPolicy::compare(std::string_view a, std::string_view b)
{
    // Two indices, because skipping digit runs of different lengths moves the texts out of step.
    size_t i = 0;
    size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            // Compare the runs as numbers without converting them: drop leading zeros, then the
            // longer run is the greater, and runs of one length compare digit by digit.
            size_t endA = i;
            while (endA < a.size() && isDigit(a[endA]))
                ++endA;
            size_t endB = j;
            while (endB < b.size() && isDigit(b[endB]))
                ++endB;
            size_t startA = i;
            // startA + 1 < endA keeps the last digit, so a run such as "000" becomes "0", never
            // empty.
            while (startA + 1 < endA && a[startA] == '0')
                ++startA;
            size_t startB = j;
            while (startB + 1 < endB && b[startB] == '0')
                ++startB;
            const std::string_view runA = a.substr(startA, endA - startA);
            const std::string_view runB = b.substr(startB, endB - startB);
            // With leading zeros gone, a longer run is a larger number: "10" beats "9" by length
            // alone.
            if (runA.size() != runB.size())
                return runA.size() <=> runB.size();
            // Runs of equal length compare lexically, which for digits is by value; "007" against
            // "7" is equal here and the walk goes on.
            if (const int order = runA.compare(runB); order != 0)
                return order <=> 0;
            i = endA;
            j = endB;
            continue;
        }
        // Unsigned, so bytes above 127 order after ASCII whatever the signedness of char.
        const auto charA = static_cast<unsigned char>(a[i]);
        const auto charB = static_cast<unsigned char>(b[j]);
        if (charA != charB)
            return charA <=> charB;
        ++i;
        ++j;
    }
    const bool aEnded = i == a.size();
    const bool bEnded = j == b.size();
    if (aEnded && bEnded)
        return std::weak_ordering::equivalent;
    // Example: "1.2" against "1.2.1" ends a first with b left over, so "1.2" is less.
    return aEnded ? std::weak_ordering::less : std::weak_ordering::greater;
}

bool UpdateBannerPolicy::isNewer(std::string_view version, std::string_view other)
{
    return compare(version, other) == std::weak_ordering::greater;
}

bool UpdateBannerPolicy::shouldShow(std::string_view availableVersion, std::optional<std::string_view> dismissedVersion,
    std::optional<double> dismissedAt, double now)
{
    // A dismissal of another version, or one without a time, never snoozes; a dismissal in the
    // future gives a negative difference, below the delay, and snoozes.
    const bool snoozed = dismissedVersion && *dismissedVersion == availableVersion && dismissedAt
        && now - *dismissedAt < reminderDelay;
    return !snoozed;
}

} // namespace tavirel
