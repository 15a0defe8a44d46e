#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace tavirel {

// What reaches a click tap. The numbers are the session event types the interceptor was designed
// around; the two "disabled" notices tell the tap's owner that the platform stopped delivering.
enum class ClickTapEventType : uint32_t {
    leftMouseDown = 1,
    leftMouseUp = 2,
    tapDisabledByTimeout = 0xFFFFFFFE,
    tapDisabledByUserInput = 0xFFFFFFFF,
};

struct ClickTapEvent {
    ClickTapEventType type = ClickTapEventType::leftMouseDown;
    // The physical button behind a "left" event: 1, or 2 where the touchpad driver turns a
    // three-finger click into a middle click.
    int button = 1;
};

enum class ClickTapVerdict {
    pass, // the event goes on to the application under the pointer
    drop, // nobody else sees it
};

// One installed tap: the interception is in place from creation on; run() delivers its events.
class ClickTapPort {
public:
    virtual ~ClickTapPort() = default;
    // Delivery on or off; any thread. A disabled tap lets every event through untouched.
    virtual void setEnabled(bool enabled) = 0;
    // The tap's event loop: runs on the calling thread (the click-tap thread), calling the callback
    // for each event, until invalidate(). Returns at once when invalidate() came first.
    virtual void run() = 0;
    // Ends the interception and makes run() return; any thread, also before run() started.
    virtual void invalidate() = 0;
};

// The session-level mouse tap for left-button down and up.
class ClickTap {
public:
    using Callback = std::function<ClickTapVerdict(const ClickTapEvent&)>;

    virtual ~ClickTap() = default;
    // Installs a tap whose events go to `callback` on the thread that calls run(). Null when this
    // process may not intercept mouse events (no display, or the interception was refused).
    virtual std::shared_ptr<ClickTapPort> create(Callback callback) = 0;
    // Seconds since the last key-down anywhere in the session; plus infinity when none is known.
    virtual double secondsSinceLastKeyDown() const = 0;

    // The X11 tap of this session.
    static ClickTap& system();
};

} // namespace tavirel
