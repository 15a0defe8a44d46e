#pragma once

#include "Core/Clock.h"
#include "Core/UsageDay.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavirel {

// One day of a `lastDays` list: the first instant of the day and its counters.
struct UsageDayEntry {
    double date = 0;
    UsageDay day;
    bool operator==(const UsageDayEntry&) const = default;
};

// The usage record: day counters keyed by local calendar date ("2025-03-07"). It holds no totals;
// they are always summed from the days. Instants are Unix seconds; the Clock passed as `calendar`
// gives the time zone every day key follows (and "now" where an instant is left out).
struct UsageStats {
    std::map<std::string, UsageDay> days;

    static constexpr int defaultKeepingDays = 90;

    // "%04d-%02d-%02d" of the instant's local date; "0000-00-00" when the instant has no date.
    static std::string dayKey(double instant, const Clock& calendar);

    // The day stored under the instant's key, or the all-zero day; adds nothing.
    UsageDay day(double instant, const Clock& calendar) const;
    // Runs `change` on the instant's day (all zero when absent) and stores the result under its
    // key, also when nothing changed.
    void mutateDay(double instant, const Clock& calendar, const std::function<void(UsageDay&)>& change);

    UsageDay totals() const;
    int64_t totalInteractions() const;

    // The `count` days ending with the day of `endingAt`, oldest first; days without an entry come
    // as all-zero days. A negative count gives none.
    std::vector<UsageDayEntry> lastDays(int count, double endingAt, const Clock& calendar) const;
    std::vector<UsageDayEntry> lastDays(int count, const Clock& calendar) const;

    // Keeps the `keepingDays` newest days that hold a count (by key, in plain character order) and
    // drops the rest, empty days first: none for a count below 1. Today's date plays no part, so a
    // clock that is years wrong at one start costs no recorded day; days it recorded under a date
    // ahead stay among the newest until they make way as any other day does.
    void prune(int keepingDays = defaultKeepingDays);

    bool operator==(const UsageStats&) const = default;

    // The statistics JSON: {"days": {key: {seven members}}}. Member names come sorted. Nothing
    // when a day holds a percent sum that is not finite; `error` then says which.
    std::optional<nlohmann::json> toJSON(std::string* error = nullptr) const;
    enum class Layout { compact, pretty };
    std::optional<std::string> encode(Layout layout, std::string* error = nullptr) const;

    // Reads a whole record or nothing: "days" missing or not an object, a day that is not an
    // object, lacks a member or has one of the wrong type or a negative one rejects it all, and so
    // does a text with a NUL byte anywhere (`error` says why). Day keys are taken as they are;
    // unknown members are ignored. Never throws.
    static std::optional<UsageStats> fromJSON(const nlohmann::json& json, std::string* error = nullptr);
    static std::optional<UsageStats> decode(std::string_view text, std::string* error = nullptr);
};

} // namespace tavirel
