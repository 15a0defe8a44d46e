#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavirel {

// One calendar day's usage counters.
struct UsageDay {
    // Volume adjustment sessions that started on this day.
    int64_t volumeSessions = 0;
    int64_t brightnessSessions = 0;
    // Sum of the magnitudes of all volume changes, in percentage points.
    double volumeDeltaPercent = 0;
    double brightnessDeltaPercent = 0;
    // Play/pause fired by the three-finger gesture.
    int64_t playPauseCount = 0;
    // Rotation key actions and three-finger actions other than play/pause.
    int64_t actionCount = 0;
    // Sessions whose target the held modifier chose; already among the two session counts.
    int64_t secondarySessions = 0;

    int64_t adjustmentSessions() const;
    // Sessions, play/pause and actions; the secondary sessions and the percent sums do not count.
    int64_t totalInteractions() const;
    bool isEmpty() const { return *this == UsageDay {}; }

    bool operator==(const UsageDay&) const = default;

    // The day's JSON object with all seven members, zeros included; nothing when a percent sum is
    // not a finite number, which JSON cannot hold (`error` then says which).
    std::optional<nlohmann::json> toJSON(std::string_view key, std::string* error = nullptr) const;
    // Nothing when a member is missing, of the wrong JSON type or negative; other members are ignored.
    static std::optional<UsageDay> fromJSON(const nlohmann::json& object, std::string_view key,
        std::string* error = nullptr);
};

// Field-wise sum; counters stop at the 64-bit limit.
UsageDay operator+(const UsageDay& a, const UsageDay& b);

} // namespace tavirel
