#include "Platform/Input/X11ClickTap.h"

#include "Platform/Input/ClickTapWatchdog.h"
#include "Platform/Log/Log.h"
#include "Platform/X11/X11Connection.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/extensions/XInput2.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>

namespace tavirel {

namespace {

constexpr const char* clickTapLog = "ClickTap";
constexpr unsigned int tappedButtons[] = { Button1, Button2 };

class X11ClickTapPort final : public ClickTapPort {
public:
    X11ClickTapPort(std::unique_ptr<X11Connection> x11, ClickTap::Callback callback, const Uptime& uptime, double decisionLimit,
        std::shared_ptr<std::atomic<double>> lastKeyDown)
        : x11_(std::move(x11))
        , display_(x11_->display())
        , root_(DefaultRootWindow(display_))
        , callback_(std::move(callback))
        , uptime_(uptime)
        , lastKeyDown_(std::move(lastKeyDown))
        , watchdog_(uptime, decisionLimit)
        , wake_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
    {
    }

    ~X11ClickTapPort() override
    {
        invalidate();
        if (watchdogThread_.joinable()) {
            if (watchdogThread_.get_id() == std::this_thread::get_id())
                watchdogThread_.detach();
            else
                watchdogThread_.join();
        }
        if (wake_ >= 0)
            close(wake_);
    }

    // Makes the grab; false when the server refused it (another client holds one).
    bool grab()
    {
        std::lock_guard guard(grabLock_);
        if (grabbed_)
            return true;
        const unsigned long first = x11_->nextRequest();
        for (unsigned int button : tappedButtons)
            XGrabButton(display_, button, AnyModifier, root_, False, ButtonPressMask | ButtonReleaseMask,
                GrabModeSync, GrabModeAsync, None, None);
        XSync(display_, False);
        if (x11_->failedSince(first, X_GrabButton)) {
            for (unsigned int button : tappedButtons)
                XUngrabButton(display_, button, AnyModifier, root_);
            XSync(display_, False);
            return false;
        }
        grabbed_ = true;
        return true;
    }

    void startWatchdog()
    {
        watchdogThread_ = std::thread([this] {
            while (auto time = watchdog_.waitForOverdue()) {
                // The decision stalled: let the frozen press through rather than keep the pointer.
                XAllowEvents(display_, ReplayPointer, static_cast<Time>(*time));
                XFlush(display_);
            }
        });
    }

    void watchKeyDowns()
    {
        int event = 0, error = 0;
        if (!XQueryExtension(display_, "XInputExtension", &xiOpcode_, &event, &error)) {
            xiOpcode_ = -1;
            return;
        }
        int major = 2, minor = 0;
        if (XIQueryVersion(display_, &major, &minor) != Success) {
            xiOpcode_ = -1;
            return;
        }
        unsigned char bits[XIMaskLen(XI_LASTEVENT)] = { };
        XISetMask(bits, XI_RawKeyPress);
        XIEventMask mask { XIAllMasterDevices, static_cast<int>(sizeof bits), bits };
        XISelectEvents(display_, root_, &mask, 1);
        XFlush(display_);
    }

    void setEnabled(bool enabled) override
    {
        enabled_.store(enabled);
        if (invalidated_.load())
            return;
        if (enabled) {
            if (!grab())
                Log::warning(clickTapLog, QStringLiteral("Could not grab the mouse buttons again; clicks pass untouched"));
        } else {
            ungrab();
        }
    }

    void run() override
    {
        const int xfd = ConnectionNumber(display_);
        while (!invalidated_.load()) {
            while (!invalidated_.load() && XPending(display_) > 0) {
                XEvent event;
                XNextEvent(display_, &event);
                dispatch(event);
            }
            pollfd fds[2] = { { xfd, POLLIN, 0 }, { wake_, POLLIN, 0 } };
            if (poll(fds, 2, -1) < 0 && errno != EINTR)
                break;
            if (fds[0].revents & (POLLERR | POLLHUP))
                break; // the display went away; nothing is frozen on a closed connection
        }
        release();
    }

    void invalidate() override
    {
        if (invalidated_.exchange(true))
            return;
        watchdog_.shutdown();
        release();
        const uint64_t one = 1;
        if (wake_ >= 0)
            (void)!write(wake_, &one, sizeof one);
    }

private:
    void ungrab()
    {
        std::lock_guard guard(grabLock_);
        if (!grabbed_)
            return;
        for (unsigned int button : tappedButtons)
            XUngrabButton(display_, button, AnyModifier, root_);
        grabbed_ = false;
        XFlush(display_);
    }

    // Ends the interception and thaws anything still frozen by it: a press still awaiting its decision
    // goes on to the window under the pointer rather than being lost.
    void release()
    {
        ungrab();
        XAllowEvents(display_, ReplayPointer, CurrentTime);
        XUngrabPointer(display_, CurrentTime);
        XFlush(display_);
    }

    void dispatch(XEvent& event)
    {
        if (event.type == GenericEvent && event.xcookie.extension == xiOpcode_) {
            if (event.xcookie.evtype == XI_RawKeyPress)
                lastKeyDown_->store(uptime_.now(), std::memory_order_relaxed);
            return;
        }
        if (event.type == ButtonPress)
            onPress(event.xbutton);
        else if (event.type == ButtonRelease)
            onRelease(event.xbutton);
    }

    void onPress(const XButtonEvent& press)
    {
        const bool tapped = press.button == Button1 || press.button == Button2;
        if (!tapped || !enabled_.load()) {
            allow(ReplayPointer, press.time);
            return;
        }
        const uint64_t ticket = watchdog_.begin(press.time);
        const ClickTapVerdict verdict = callback_({ ClickTapEventType::leftMouseDown, static_cast<int>(press.button) });
        if (watchdog_.settle(ticket)) {
            allow(verdict == ClickTapVerdict::drop ? AsyncPointer : ReplayPointer, press.time);
            return;
        }
        // The watchdog already let this press through. Tell the owner that delivery lapsed, as the
        // platform does for a tap that timed out.
        Log::warning(clickTapLog, QStringLiteral("A click decision took too long; the click was passed on"));
        callback_({ ClickTapEventType::tapDisabledByTimeout, static_cast<int>(press.button) });
    }

    void onRelease(const XButtonEvent& release)
    {
        // A release reaches us only while we hold the pointer after a dropped press; it follows its
        // press, so its verdict has nothing left to decide.
        if (enabled_.load() && (release.button == Button1 || release.button == Button2))
            callback_({ ClickTapEventType::leftMouseUp, static_cast<int>(release.button) });
    }

    void allow(int mode, Time time)
    {
        XAllowEvents(display_, mode, time);
        XFlush(display_);
    }

    const std::unique_ptr<X11Connection> x11_;
    Display* const display_;
    const Window root_;
    const ClickTap::Callback callback_;
    const Uptime& uptime_;
    const std::shared_ptr<std::atomic<double>> lastKeyDown_;
    ClickTapWatchdog watchdog_;
    std::thread watchdogThread_;
    const int wake_;
    int xiOpcode_ = -1;
    std::atomic<bool> enabled_ { true };
    std::atomic<bool> invalidated_ { false };
    std::mutex grabLock_;
    bool grabbed_ = false;
};

} // namespace

X11ClickTap::X11ClickTap(const Uptime& uptime, double decisionLimit)
    : uptime_(uptime)
    , decisionLimit_(decisionLimit)
    , lastKeyDown_(std::make_shared<std::atomic<double>>(Uptime::never))
{
}

X11ClickTap::~X11ClickTap() = default;

std::shared_ptr<ClickTapPort> X11ClickTap::create(Callback callback)
{
    // The port's Display is used by the tap thread and, for a stalled decision, by the watchdog.
    auto x11 = X11Connection::open();
    if (!x11)
        return nullptr;
    auto port = std::make_shared<X11ClickTapPort>(std::move(x11), std::move(callback), uptime_, decisionLimit_, lastKeyDown_);
    if (!port->grab())
        return nullptr;
    port->watchKeyDowns();
    port->startWatchdog();
    return port;
}

double X11ClickTap::secondsSinceLastKeyDown() const
{
    return uptime_.now() - lastKeyDown_->load(std::memory_order_relaxed);
}

ClickTap& ClickTap::system()
{
    static X11ClickTap tap(Uptime::system());
    return tap;
}

} // namespace tavirel
