/*
 * Reads the wall clock as fractional Unix seconds, and the local UTC offset at a given instant
 * through the C library.
 */
#include "Platform/Time/SystemClock.h"

#include <chrono>
#include <ctime>

namespace tavirel {

double SystemClock::now() const
{
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

int64_t SystemClock::utcOffsetSeconds(double unixSeconds) const
{
    const time_t t = static_cast<time_t>(unixSeconds);
    struct tm local { };
    // A failed conversion yields offset 0, as for UTC.
    if (!localtime_r(&t, &local))
        return 0;
    return local.tm_gmtoff;
}

SystemClock& SystemClock::shared()
{
    static SystemClock clock;
    return clock;
}

} // namespace tavirel
