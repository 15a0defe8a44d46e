#pragma once

#include "Platform/Time/Uptime.h"

#include <mutex>

namespace tavirel {

// The uptime of the last real (not auto-repeated) key-down, shared between the main thread, which
// records it, and the click-tap thread, which reads it without waiting for the main thread.
class KeyDownTimestampHolder final {
public:
    KeyDownTimestampHolder() = default;
    KeyDownTimestampHolder(const KeyDownTimestampHolder&) = delete;
    KeyDownTimestampHolder& operator=(const KeyDownTimestampHolder&) = delete;

    // Plain assignment: a later call wins even when it carries an earlier time.
    void record(double uptime);
    void reset();
    // Uptime::never (minus infinity) until a key-down is recorded, and after reset().
    double timestamp() const;

private:
    mutable std::mutex lock_;
    double value_ = Uptime::never;
};

} // namespace tavirel
