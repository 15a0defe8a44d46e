/*
 * Keeps per-day usage counters in a map keyed by the local date text of an instant. It reads and
 * changes single days, sums them, lists a run of recent days and prunes old ones. Every instant is
 * turned into a key by dayKey with the Clock passed in, so keys follow that Clock's zone.
 * Serialising goes from counters to a JSON value to text and back. Each step returns nothing on
 * the first failure and leaves the reason in the optional error text.
 */
#include "Core/UsageStats.h"

#include "Core/LocalCalendar.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace tavirel {

namespace {

// Writes the message only when the caller asked for one by passing a pointer.
void setError(std::string* error, std::string text)
{
    if (error)
        *error = std::move(text);
}

} // namespace

std::string UsageStats::dayKey(double instant, const Clock& calendar)
{
    // Stays default-constructed when the instant maps to no day number, which gives the fallback
    // key the header describes.
    LocalDate date;
    if (const auto day = LocalCalendar::dayNumber(instant, calendar))
        date = LocalCalendar::date(*day);
    // Four-digit zero-padded year with two-digit month and day: year 5, month 3, day 7 gives
    // "0005-03-07".
    char text[48];
    std::snprintf(text, sizeof text, "%04lld-%02d-%02d", static_cast<long long>(date.year), date.month, date.day);
    return text;
}

UsageDay UsageStats::day(double instant, const Clock& calendar) const
{
    // Looks up without inserting, so reading an unrecorded day leaves the map as it was.
    const auto found = days.find(dayKey(instant, calendar));
    return found == days.end() ? UsageDay {} : found->second;
}

void UsageStats::mutateDay(double instant, const Clock& calendar, const std::function<void(UsageDay&)>& change)
{
    const std::string key = dayKey(instant, calendar);
    // Works on a copy and writes it back only after change returns, so a change that throws leaves
    // the record untouched. The count check keeps operator[] from inserting an entry before that.
    UsageDay day = days.count(key) ? days[key] : UsageDay {};
    change(day);
    days[key] = day;
}

UsageDay UsageStats::totals() const
{
    // Adds the days in key order with UsageDay's operator+; an empty record gives the all-zero
    // day.
    UsageDay sum;
    for (const auto& entry : days)
        sum = sum + entry.second;
    return sum;
}

int64_t UsageStats::totalInteractions() const
{
    return totals().totalInteractions();
}

std::vector<UsageDayEntry> UsageStats::lastDays(int count, double endingAt, const Clock& calendar) const
{
    std::vector<UsageDayEntry> entries;
    // Counts back from endingAt's own day. With count 3 ending on day number N, the loop collects
    // N, N-1, N-2 and the reverse turns that into N-2, N-1, N. A day number that cannot be reached
    // is skipped, so the list can be shorter than count.
    const auto lastDay = LocalCalendar::dayNumber(endingAt, calendar);
    if (!lastDay || count <= 0)
        return entries;
    entries.reserve(static_cast<size_t>(count));
    for (int offset = 0; offset < count; ++offset) {
        const auto dayNumber = LocalCalendar::addingDays(*lastDay, -static_cast<int64_t>(offset));
        if (!dayNumber)
            continue;
        // Each entry carries the day's first instant and the counters looked up by that instant's
        // key.
        const double date = LocalCalendar::startOfDay(*dayNumber, calendar);
        entries.push_back({ date, day(date, calendar) });
    }
    std::reverse(entries.begin(), entries.end());
    return entries;
}

std::vector<UsageDayEntry> UsageStats::lastDays(int count, const Clock& calendar) const
{
    return lastDays(count, calendar.now(), calendar);
}

void UsageStats::prune(int keepingDays)
{
    // An all-zero day holds nothing to keep and would only take the place of one that does.
    std::erase_if(days, [](const auto& entry) { return entry.second.isEmpty(); });
    // Keys compare as text, and with four-digit years that is date order, so the first keys are
    // the oldest. With five non-empty days and keepingDays 3, the first two are erased; a negative
    // count keeps none.
    const size_t keep = size_t(std::max(keepingDays, 0));
    if (days.size() > keep)
        days.erase(days.begin(), std::next(days.begin(), std::ptrdiff_t(days.size() - keep)));
}

std::optional<nlohmann::json> UsageStats::toJSON(std::string* error) const
{
    nlohmann::json dayObjects = nlohmann::json::object();
    // The first day whose conversion fails ends the whole conversion. A nlohmann object keeps its
    // members sorted by key, which gives the sorted output.
    for (const auto& [key, day] : days) {
        auto object = day.toJSON(key, error);
        if (!object)
            return std::nullopt;
        dayObjects[key] = std::move(*object);
    }
    nlohmann::json record = nlohmann::json::object();
    record["days"] = std::move(dayObjects);
    return record;
}

std::optional<std::string> UsageStats::encode(Layout layout, std::string* error) const
{
    const auto json = toJSON(error);
    if (!json)
        return std::nullopt;
    try {
        // An indent of 2 gives pretty text; -1 gives a single line.
        return json->dump(layout == Layout::pretty ? 2 : -1);
    } catch (const nlohmann::json::exception&) {
        // Only a day key that is not valid UTF-8 gets here; such a key never comes from a date.
        setError(error, "A day key is not valid UTF-8 text.");
        return std::nullopt;
    }
}

std::optional<UsageStats> UsageStats::fromJSON(const nlohmann::json& json, std::string* error)
{
    // Checks the outer shape before reading any day and builds into a fresh record. That record is
    // dropped on the first bad day, so the caller gets all days or none.
    if (!json.is_object()) {
        setError(error, "The usage record is not a JSON object.");
        return std::nullopt;
    }
    const auto dayObjects = json.find("days");
    if (dayObjects == json.end()) {
        setError(error, "The usage record lacks \"days\".");
        return std::nullopt;
    }
    if (!dayObjects->is_object()) {
        setError(error, "\"days\" of the usage record is not an object.");
        return std::nullopt;
    }
    UsageStats stats;
    for (const auto& [key, object] : dayObjects->items()) {
        auto day = UsageDay::fromJSON(object, key, error);
        if (!day)
            return std::nullopt;
        stats.days.emplace(key, *day);
    }
    return stats;
}

std::optional<UsageStats> UsageStats::decode(std::string_view text, std::string* error)
{
    // The parser takes a NUL byte for the end of its input and would read a record followed by one
    // and anything at all as the record alone, dropping the rest unseen. JSON text holds no NUL byte.
    if (text.find('\0') != std::string_view::npos) {
        setError(error, "The usage record holds a NUL byte.");
        return std::nullopt;
    }
    // The last argument turns exceptions off, so bad input comes back as a discarded value instead
    // of a throw.
    const nlohmann::json json = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (json.is_discarded()) {
        setError(error, "The usage record is not valid JSON.");
        return std::nullopt;
    }
    return fromJSON(json, error);
}

} // namespace tavirel
