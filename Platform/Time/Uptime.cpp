/*
 * Reads CLOCK_MONOTONIC as fractional seconds. system() returns one process-wide instance that
 * forwards to that reading.
 */
#include "Platform/Time/Uptime.h"

#include <time.h>

namespace tavirel {

namespace {
class MonotonicUptime final : public Uptime {
public:
    double now() const override { return Uptime::monotonicNow(); }
};
} // namespace

double Uptime::monotonicNow()
{
    timespec ts { };
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // For example, 12 s and 500000000 ns give 12.5.
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

Uptime& Uptime::system()
{
    static MonotonicUptime uptime;
    return uptime;
}

} // namespace tavirel
