#pragma once

#include "Core/AccidentalInputGuard.h"
#include "Core/ThreeFingerClickContactHistory.h"
#include "Platform/Input/ClickTap.h"
#include "Platform/Time/Uptime.h"
#include "Services/KeyDownTimestampHolder.h"

#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace tavirel {

// Keeps a three-finger click on the touchpad from reaching the application under the pointer and
// reports it instead. The click tap runs on its own thread ("com.kestrune.tavirel.clicktap"), where
// each left-button down is decided without waiting for the main thread: it is swallowed, with the
// next left-button up, when interception is enabled, the click-contact history shows exactly three
// fingers, and the typing guard allows a gesture. Every other event passes unchanged.
//
// Made with create() and held by shared pointer: a running tap thread keeps its interceptor alive
// until stop().
class MouseClickInterceptor final : public std::enable_shared_from_this<MouseClickInterceptor> {
public:
    using ClickSnapshotConsumer = std::function<ThreeFingerClickContactHistory::Snapshot(double uptime)>;

    static constexpr const char* threadName = "com.kestrune.tavirel.clicktap";

    static std::shared_ptr<MouseClickInterceptor> create(ClickTap& tap,
        const Uptime& uptime);
    ~MouseClickInterceptor();

    // Called on the tap thread for every swallowed click with the `firesMedia` of that moment. Set
    // by the owner before start(); it must not wait for the main thread.
    std::function<void(bool firesMedia)> onThreeFingerClick = [](bool) { };

    // True from a successful start() until stop().
    bool isActive() const;
    void setKeyDownTimestampHolder(std::shared_ptr<KeyDownTimestampHolder> holder);
    void setClickSnapshotConsumer(ClickSnapshotConsumer consumer);
    // The three values change together, so the tap thread never sees a mix of two updates.
    void updateClickState(bool enabled, bool firesMedia, double lastSyntheticActionTime);

    // Installs the tap and starts its thread; true when the tap runs (newly or already). Main thread.
    bool start();
    // Removes the tap and ends its thread; harmless when nothing is installed. Main thread.
    void stop();

private:
    MouseClickInterceptor(ClickTap& tap, const Uptime& uptime) : tap_(tap), uptime_(uptime) { }
    ClickTapVerdict handle(const ClickTapEvent& event);
    ClickTapVerdict handleDown();

    ClickTap& tap_;
    const Uptime& uptime_;
    mutable std::mutex lock_;
    const AccidentalInputGuard inputGuard_ { };
    // Guarded by lock_.
    bool interceptEnabled_ = false;
    bool firesMedia_ = true;
    double lastSyntheticActionTime_ = Uptime::never;
    std::shared_ptr<KeyDownTimestampHolder> keyDownTimestamp_;
    ClickSnapshotConsumer clickSnapshotConsumer_;
    bool swallowNextUp_ = false;
    std::shared_ptr<ClickTapPort> eventTap_;
    bool active_ = false;
    // The owner's thread only.
    std::thread tapThread_;
};

} // namespace tavirel
