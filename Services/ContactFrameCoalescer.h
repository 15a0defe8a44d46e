#pragma once

#include "Platform/Touchpad/TrackpadContact.h"
#include "Platform/Time/Uptime.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace tavirel {

// Hands contact frames from the touchpad reader thread to the main thread. A newer frame replaces one that
// still waits, at most one main-thread drain is pending or running, and repeated empty frames while the
// pad is idle cause no main-thread work; the first empty frame after contacts is always delivered.
// Made with std::make_shared: a posted drain keeps the coalescer alive.
class ContactFrameCoalescer final : public std::enable_shared_from_this<ContactFrameCoalescer> {
public:
    using Frame = std::vector<TrackpadContact>;

    explicit ContactFrameCoalescer(const Uptime& uptime);

    // On the reader thread, with every frame.
    void submit(Frame frame);
    // On the main thread: the waiting frame, or nothing (and the drain ends).
    std::optional<Frame> takeLatest();

    // Set on the main thread before frames flow. `deliver` runs on the main thread; `onFrameCount` runs on
    // the submitting thread with the number of usable, not palm-like contacts of every frame and the uptime.
    std::function<void(const Frame&)> deliver;
    std::function<void(int64_t fingerCount, double uptime)> onFrameCount;

private:
    void drain();

    const Uptime& uptime_;
    std::mutex lock_; // guards latest_, scheduled_, padIdle_
    std::optional<Frame> latest_;
    bool scheduled_ = false;
    bool padIdle_ = false;
};

} // namespace tavirel
