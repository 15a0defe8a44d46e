#pragma once

#include <limits>

namespace tavirel {

// Monotonic seconds since boot (CLOCK_MONOTONIC), the time base of all gesture timing.
class Uptime {
public:
    // "Never happened": earlier than any real time, so every "time since" test passes.
    static constexpr double never = -std::numeric_limits<double>::infinity();

    virtual ~Uptime() = default;
    virtual double now() const = 0;

    // The machine's monotonic clock.
    static Uptime& system();
    // Reads CLOCK_MONOTONIC directly; the same base as evdev timestamps with the monotonic clock set.
    static double monotonicNow();
};

} // namespace tavirel
