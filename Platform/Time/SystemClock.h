#pragma once

#include "Core/Clock.h"

namespace tavirel {

// The machine's wall clock and its local time zone (TZ and /etc/localtime, through the C library).
class SystemClock final : public Clock {
public:
    double now() const override;
    int64_t utcOffsetSeconds(double unixSeconds) const override;
    static SystemClock& shared();
};

} // namespace tavirel
