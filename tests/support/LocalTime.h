#pragma once

#include "Core/Clock.h"

#include <cstdint>
#include <ctime>

namespace tavirel::test {

// The Unix instant at which a clock `utcOffset` seconds east of UTC shows the given local time.
inline double localInstant(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
    int64_t utcOffset = 0)
{
    struct tm fields { };
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    return static_cast<double>(timegm(&fields)) - static_cast<double>(utcOffset);
}

// A clock whose zone moves from one UTC offset to another at a given instant, like a
// daylight-saving change.
class TransitionClock final : public Clock {
public:
    TransitionClock(double transition, int64_t before, int64_t after)
        : transition_(transition), before_(before), after_(after) { }
    double now() const override { return transition_; }
    int64_t utcOffsetSeconds(double unixSeconds) const override
    {
        return unixSeconds < transition_ ? before_ : after_;
    }

private:
    double transition_;
    int64_t before_;
    int64_t after_;
};

} // namespace tavirel::test
