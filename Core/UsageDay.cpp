/*
 * Sums, serialises and parses a day's usage counters by walking two tables of member pointers, one
 * for the integer counters and one for the percent sums. The sum, toJSON and fromJSON iterate the
 * same tables, so a member listed here is handled by all three, and a UsageDay member left out is
 * neither summed, written nor read. Errors go to an optional out-string and make the function
 * return nothing.
 */
#include "Core/UsageDay.h"

#include "Core/SaturatingMath.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <limits>

namespace tavirel {

namespace {

struct IntegerMember {
    const char* name;
    // A pointer to member, applied with .* or ->* to any UsageDay.
    int64_t UsageDay::*field;
};
struct NumberMember {
    const char* name;
    double UsageDay::*field;
};

// Table order is the order of checks, so the first missing or bad member in this order is the one
// reported.
constexpr std::array<IntegerMember, 5> integerMembers { {
    { "volumeSessions", &UsageDay::volumeSessions },
    { "brightnessSessions", &UsageDay::brightnessSessions },
    { "playPauseCount", &UsageDay::playPauseCount },
    { "actionCount", &UsageDay::actionCount },
    { "secondarySessions", &UsageDay::secondarySessions },
} };
constexpr std::array<NumberMember, 2> numberMembers { {
    { "volumeDeltaPercent", &UsageDay::volumeDeltaPercent },
    { "brightnessDeltaPercent", &UsageDay::brightnessDeltaPercent },
} };

// A null error pointer turns every report into a no-op.
void setDayError(std::string* error, std::string text)
{
    if (error)
        *error = std::move(text);
}

std::string memberOfDay(std::string_view member, std::string_view key)
{
    return "\"" + std::string(member) + "\" of the day \"" + std::string(key) + "\"";
}

} // namespace

int64_t UsageDay::adjustmentSessions() const
{
    // Saturating, so two counters near the 64-bit limit give the limit instead of wrapping.
    return saturatingAdd(volumeSessions, brightnessSessions);
}

int64_t UsageDay::totalInteractions() const
{
    // Adds sessions, then play/pause, then actions; once a partial sum reaches the limit it stays
    // there.
    return saturatingAdd(saturatingAdd(adjustmentSessions(), playPauseCount), actionCount);
}

UsageDay operator+(const UsageDay& a, const UsageDay& b)
{
    UsageDay sum;
    for (const IntegerMember& member : integerMembers)
        sum.*member.field = saturatingAdd(a.*member.field, b.*member.field);
    for (const NumberMember& member : numberMembers)
        sum.*member.field = a.*member.field + b.*member.field;
    return sum;
}

std::optional<nlohmann::json> UsageDay::toJSON(std::string_view key, std::string* error) const
{
    nlohmann::json object = nlohmann::json::object();
    // Every int64_t fits a JSON number, so only the percent sums can fail.
    for (const IntegerMember& member : integerMembers)
        object[member.name] = this->*member.field;
    for (const NumberMember& member : numberMembers) {
        const double value = this->*member.field;
        // Fails on the first non-finite sum and returns no partial object; volume is checked
        // before brightness.
        if (!std::isfinite(value)) {
            setDayError(error, memberOfDay(member.name, key) + " is not a finite number.");
            return std::nullopt;
        }
        object[member.name] = value;
    }
    return object;
}

std::optional<UsageDay> UsageDay::fromJSON(const nlohmann::json& object, std::string_view key, std::string* error)
{
    if (!object.is_object()) {
        setDayError(error, "The day \"" + std::string(key) + "\" is not an object.");
        return std::nullopt;
    }
    UsageDay day;
    for (const IntegerMember& member : integerMembers) {
        const auto found = object.find(member.name);
        if (found == object.end()) {
            setDayError(error, "The day \"" + std::string(key) + "\" lacks \"" + member.name + "\".");
            return std::nullopt;
        }
        // nlohmann::json stores parsed non-negative integers as unsigned, and is_number_integer is
        // true for those too, so this test must come first; values above INT64_MAX are refused
        // rather than wrapped.
        if (found->is_number_unsigned()) {
            const auto value = found->get<uint64_t>();
            if (value > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
                setDayError(error, memberOfDay(member.name, key) + " does not fit a 64-bit integer.");
                return std::nullopt;
            }
            day.*member.field = static_cast<int64_t>(value);
        } else if (found->is_number_integer()) {
            // Counts only ever grow from zero: a negative one is damage, not a count to show.
            const auto value = found->get<int64_t>();
            if (value < 0) {
                setDayError(error, memberOfDay(member.name, key) + " is negative.");
                return std::nullopt;
            }
            day.*member.field = value;
        } else {
            // Floats such as 3.0, strings, booleans and null are all refused.
            setDayError(error, memberOfDay(member.name, key) + " is not an integer.");
            return std::nullopt;
        }
    }
    for (const NumberMember& member : numberMembers) {
        const auto found = object.find(member.name);
        if (found == object.end()) {
            setDayError(error, "The day \"" + std::string(key) + "\" lacks \"" + member.name + "\".");
            return std::nullopt;
        }
        // A non-number becomes NaN so that the finite test below reports it with the same message.
        const double value = found->is_number() ? found->get<double>() : std::nan("");
        if (!std::isfinite(value)) {
            setDayError(error, memberOfDay(member.name, key) + " is not a finite number.");
            return std::nullopt;
        }
        // A sum of the sizes of changes.
        if (value < 0) {
            setDayError(error, memberOfDay(member.name, key) + " is negative.");
            return std::nullopt;
        }
        day.*member.field = value;
    }
    // Members beyond the seven in the tables are never looked at.
    return day;
}

} // namespace tavirel
