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

// Uptime that moves only when told; for tests.
class ManualUptime final : public Uptime {
public:
    explicit ManualUptime(double start = 1000.0) : now_(start) { }
    double now() const override { return now_; }
    void set(double seconds) { now_ = seconds; }
    void advance(double seconds) { now_ += seconds; }

private:
    double now_;
};

} // namespace tavirel
