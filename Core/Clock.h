#pragma once

#include <cstdint>

namespace tavirel {

// Wall time and the local time zone. An interface here rather than in Platform/ because the usage
// record keys its days by local date and must stay free of Qt and Linux.
class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since the Unix epoch.
    virtual double now() const = 0;
    // Seconds east of UTC in force at the given instant (daylight saving included).
    virtual int64_t utcOffsetSeconds(double unixSeconds) const = 0;
};

// A clock that stands where it is told; for tests and previews.
class FixedClock final : public Clock {
public:
    explicit FixedClock(double unixSeconds = 0, int64_t utcOffset = 0)
        : now_(unixSeconds), offset_(utcOffset) { }
    double now() const override { return now_; }
    int64_t utcOffsetSeconds(double) const override { return offset_; }
    void set(double unixSeconds) { now_ = unixSeconds; }
    void advance(double seconds) { now_ += seconds; }
    void setUtcOffset(int64_t seconds) { offset_ = seconds; }

private:
    double now_;
    int64_t offset_;
};

} // namespace tavirel
