/*
 * Each accessor takes the same mutex, so a reader on another thread never sees a half-written
 * timestamp.
 */
#include "Services/KeyDownTimestampHolder.h"

namespace tavirel {

void KeyDownTimestampHolder::record(double uptime)
{
    std::lock_guard guard(lock_);
    value_ = uptime;
}

void KeyDownTimestampHolder::reset()
{
    std::lock_guard guard(lock_);
    value_ = Uptime::never;
}

double KeyDownTimestampHolder::timestamp() const
{
    std::lock_guard guard(lock_);
    return value_;
}

} // namespace tavirel
