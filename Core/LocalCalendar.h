#pragma once

#include "Core/Clock.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tavirel {

// A calendar date in the proleptic Gregorian calendar.
struct LocalDate {
    int64_t year = 0;
    int month = 0;
    int day = 0;
    bool operator==(const LocalDate&) const = default;
};

// Gregorian days in the local time zone of a Clock. Days are numbered from 1970-01-01 (day 0); an
// instant that is not finite or lies absurdly far out has no day, as a calendar would give no date.
class LocalCalendar {
public:
    LocalCalendar() = delete;

    // The local day an instant (Unix seconds) falls on.
    static std::optional<int64_t> dayNumber(double instant, const Clock& clock);
    // `days` days after `day`; nothing when the result leaves the calendar's range.
    static std::optional<int64_t> addingDays(int64_t day, int64_t days);
    static LocalDate date(int64_t day);
    // The first instant of a local day: its midnight, or the moment the clocks jumped to where a
    // time-zone change skips midnight.
    static double startOfDay(int64_t day, const Clock& clock);
};

} // namespace tavirel
