#include "Core/LocalCalendar.h"

#include <cmath>

namespace tavirel {

namespace {

constexpr double secondsPerDay = 86400;
// About a million years either way: far beyond any real date, far within exact double seconds.
constexpr int64_t maxDayMagnitude = 400'000'000;

} // namespace

std::optional<int64_t> LocalCalendar::dayNumber(double instant, const Clock& clock)
{
    if (!std::isfinite(instant))
        return std::nullopt;
    const double day = std::floor((instant + static_cast<double>(clock.utcOffsetSeconds(instant))) / secondsPerDay);
    if (!(std::fabs(day) <= static_cast<double>(maxDayMagnitude)))
        return std::nullopt;
    return static_cast<int64_t>(day);
}

std::optional<int64_t> LocalCalendar::addingDays(int64_t day, int64_t days)
{
    if (days > 2 * maxDayMagnitude || days < -2 * maxDayMagnitude)
        return std::nullopt;
    const int64_t result = day + days;
    if (result > maxDayMagnitude || result < -maxDayMagnitude)
        return std::nullopt;
    return result;
}

LocalDate LocalCalendar::date(int64_t day)
{
    // Days to civil date over 400-year eras (H. Hinnant's algorithm).
    const int64_t z = day + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t dayOfEra = z - era * 146097;
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    const int dayOfMonth = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    const int month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    const int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    return { year, month, dayOfMonth };
}

double LocalCalendar::startOfDay(int64_t day, const Clock& clock)
{
    const double localMidnight = static_cast<double>(day) * secondsPerDay;
    // The offset in force at midnight is not known before the instant is. Any offset a zone uses
    // around that day is in force somewhere within a day of it: try each, and keep the earliest
    // true midnight; where a zone change skips midnight, the earliest instant on the day.
    std::optional<double> midnight;
    std::optional<double> onDay;
    for (double probe : { localMidnight - secondsPerDay, localMidnight, localMidnight + secondsPerDay }) {
        const int64_t offset = clock.utcOffsetSeconds(probe);
        const double candidate = localMidnight - static_cast<double>(offset);
        if (dayNumber(candidate, clock) != day)
            continue;
        if (clock.utcOffsetSeconds(candidate) == offset && (!midnight || candidate < *midnight))
            midnight = candidate;
        if (!onDay || candidate < *onDay)
            onDay = candidate;
    }
    if (midnight)
        return *midnight;
    if (onDay)
        return *onDay;
    return localMidnight - static_cast<double>(clock.utcOffsetSeconds(localMidnight));
}

} // namespace tavirel
