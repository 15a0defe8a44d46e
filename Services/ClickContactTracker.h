#pragma once

#include "Core/ThreeFingerClickContactHistory.h"

#include <mutex>

namespace tavirel {

// The three-finger click-contact history shared by three threads: the touchpad reader records every
// frame's finger count, the main thread reads and resets it, the click-tap thread consumes snapshots.
// Every call runs the history's operation of the same name under one lock.
class ClickContactTracker final {
public:
    explicit ClickContactTracker(double window);

    void record(int fingerCount, double timestamp);
    ThreeFingerClickContactHistory::Snapshot snapshot(double at) const;
    ThreeFingerClickContactHistory::Snapshot consumeSnapshot(double at);
    void reset();

private:
    mutable std::mutex lock_; // guards history_
    ThreeFingerClickContactHistory history_;
};

} // namespace tavirel
