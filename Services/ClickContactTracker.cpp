/*
 * Each call forwards to the contact history while holding the single mutex, so the reader thread's
 * records, the main thread's reads and resets, and the click-tap thread's consumption never
 * overlap.
 */
#include "Services/ClickContactTracker.h"

namespace tavirel {

ClickContactTracker::ClickContactTracker(double window)
    : history_(window)
{
}

void ClickContactTracker::record(int fingerCount, double timestamp)
{
    std::lock_guard lock(lock_);
    history_.record(fingerCount, timestamp);
}

ThreeFingerClickContactHistory::Snapshot ClickContactTracker::snapshot(double at) const
{
    std::lock_guard lock(lock_);
    return history_.snapshot(at);
}

// Consuming changes the history as well, so it takes the same lock as record().
ThreeFingerClickContactHistory::Snapshot ClickContactTracker::consumeSnapshot(double at)
{
    std::lock_guard lock(lock_);
    return history_.consumeSnapshot(at);
}

void ClickContactTracker::reset()
{
    std::lock_guard lock(lock_);
    history_.reset();
}

} // namespace tavirel
