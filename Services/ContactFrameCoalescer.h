#pragma once

#include "Platform/Time/Uptime.h"
#include "Platform/Touchpad/TrackpadContact.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace tavirel {

// Hands contact frames from the touchpad reader thread to the main thread. A newer frame replaces one that
// still waits, at most one main-thread drain is pending or running, and repeated empty frames while the
// pad is idle cause no main-thread work; the first empty frame after contacts is always delivered.
// Frames are copied into two buffers that keep their storage, and the drain is posted as recycled work,
// so a frame's way to the main thread allocates nothing.
// Made with std::make_shared: a posted drain keeps the coalescer alive.
class ContactFrameCoalescer final : public std::enable_shared_from_this<ContactFrameCoalescer> {
public:
    using Frame = std::vector<TrackpadContact>;

    explicit ContactFrameCoalescer(const Uptime& uptime);

    // On the reader thread, with every frame.
    void submit(std::span<const TrackpadContact> frame);
    // On the main thread: the waiting frame, valid until the next call, or null (and the drain ends).
    const Frame* takeLatest();

    // Set on the main thread before frames flow. `deliver` runs on the main thread; `onFrameCount` runs on
    // the submitting thread with the number of usable, not palm-like contacts of every frame and the uptime.
    std::function<void(const Frame&)> deliver;
    std::function<void(int64_t fingerCount, double uptime)> onFrameCount;

private:
    void drain();

    const Uptime& uptime_;
    std::mutex lock_; // guards waiting_, hasWaiting_, scheduled_, padIdle_
    Frame waiting_;
    bool hasWaiting_ = false;
    bool scheduled_ = false;
    bool padIdle_ = false;
    Frame taken_; // main thread only: the frame being delivered
};

} // namespace tavirel
