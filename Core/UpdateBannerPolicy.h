#pragma once

#include <compare>
#include <optional>
#include <string_view>

namespace tavirel {

// Numeric version comparison and the reminder rule for a dismissed update.
class UpdateBannerPolicy {
public:
    UpdateBannerPolicy() = delete;

    // Two days: a dismissed update is offered again after this many seconds.
    static constexpr double reminderDelay = 172800;

    // Character by character, except that runs of decimal digits compare by value, whatever their
    // length (leading zeros carry no value); a text that ends first, all else equal, orders first.
    // A weak order: texts that differ only in leading zeros ("1.01", "1.1") are equivalent, not equal.
    static std::weak_ordering compare(std::string_view a, std::string_view b);
    // Whether `version` orders strictly after `other`: "1.10" is newer than "1.9".
    static bool isNewer(std::string_view version, std::string_view other);

    // False only while the same version was dismissed less than `reminderDelay` seconds before
    // `now` (a dismissal in the future included). Instants are Unix seconds.
    static bool shouldShow(std::string_view availableVersion, std::optional<std::string_view> dismissedVersion,
        std::optional<double> dismissedAt, double now);
};

} // namespace tavirel
