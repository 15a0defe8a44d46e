#pragma once

#include "Platform/Input/ClickTap.h"
#include "Platform/Time/Uptime.h"

#include <atomic>
#include <memory>

namespace tavirel {

// The click tap on X11: a synchronous passive grab of buttons 1 and 2 on the root window, made on a
// Display connection of the tap's own. Each press arrives frozen; the verdict releases it: pass
// replays it to the window under the pointer (XAllowEvents ReplayPointer), drop keeps it from every
// other client (AsyncPointer, and the release then comes to the tap as well). Button 2 is handled
// like button 1 because touchpad drivers commonly turn a three-finger click into a middle click.
// A watchdog thread replays a press whose verdict takes longer than `decisionLimit`, so a stalled
// decision never leaves the pointer frozen.
class X11ClickTap final : public ClickTap {
public:
    static constexpr double defaultDecisionLimit = 0.25;

    explicit X11ClickTap(const Uptime& uptime, double decisionLimit = defaultDecisionLimit);
    ~X11ClickTap() override;

    std::shared_ptr<ClickTapPort> create(Callback callback) override;
    double secondsSinceLastKeyDown() const override;

private:
    const Uptime& uptime_;
    const double decisionLimit_;
    // Uptime of the session's last key-down, recorded by a running port from raw key events.
    std::shared_ptr<std::atomic<double>> lastKeyDown_;
};

} // namespace tavirel
