#pragma once

#include "Platform/Time/Uptime.h"

namespace tavirel {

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
