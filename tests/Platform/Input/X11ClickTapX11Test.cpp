#include "Platform/Input/X11ClickTap.h"

#include "support/Xdotool.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

using namespace tavirel;
using tavirel::test::xdotool;

namespace {

// A plain client window under the pointer that records the button events it receives.
class TargetWindow {
public:
    TargetWindow()
    {
        display_ = XOpenDisplay(nullptr);
        if (!display_)
            return;
        XSetWindowAttributes attributes { };
        attributes.override_redirect = True;
        attributes.event_mask = ButtonPressMask | ButtonReleaseMask | StructureNotifyMask;
        window_ = XCreateWindow(display_, DefaultRootWindow(display_), 40, 40, 300, 300, 0, CopyFromParent, InputOutput,
            CopyFromParent, CWOverrideRedirect | CWEventMask, &attributes);
        XMapRaised(display_, window_);
        XEvent event;
        do
            XWindowEvent(display_, window_, StructureNotifyMask, &event);
        while (event.type != MapNotify);
        xdotool({ "mousemove", "190", "190" });
    }
    ~TargetWindow()
    {
        if (display_)
            XCloseDisplay(display_);
    }
    bool isOpen() const { return display_ != nullptr; }

    // Button events received within `seconds`, as (type, button) pairs; stops early once `expected`
    // events arrived.
    std::vector<std::pair<int, unsigned>> events(size_t expected, double seconds = 2.0)
    {
        std::vector<std::pair<int, unsigned>> seen;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < deadline && seen.size() < expected) {
            while (XPending(display_) > 0) {
                XEvent event;
                XNextEvent(display_, &event);
                if (event.type == ButtonPress || event.type == ButtonRelease)
                    seen.push_back({ event.type, event.xbutton.button });
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return seen;
    }

    // Button events that reached the window before a marker sent now through the server came back.
    // The server handles one client's requests in order, so once the marker is here every event it had
    // already queued for the window is here too: an empty answer proves nothing arrived, without waiting
    // an arbitrary time for it.
    std::vector<std::pair<int, unsigned>> eventsBeforeRoundTrip()
    {
        XSync(display_, False);
        XEvent marker { };
        marker.xclient.type = ClientMessage;
        marker.xclient.window = window_;
        marker.xclient.format = 32;
        marker.xclient.message_type = XInternAtom(display_, "TAVIREL_TEST_MARKER", False);
        XSendEvent(display_, window_, False, NoEventMask, &marker);
        XFlush(display_);
        std::vector<std::pair<int, unsigned>> seen;
        for (;;) {
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type == ClientMessage && event.xclient.message_type == marker.xclient.message_type)
                return seen;
            if (event.type == ButtonPress || event.type == ButtonRelease)
                seen.push_back({ event.type, event.xbutton.button });
        }
    }

private:
    Display* display_ = nullptr;
    Window window_ = 0;
};

// Records what a tap delivers, answering with the verdict of the moment.
struct Recorder {
    std::mutex lock;
    std::vector<ClickTapEvent> events;
    std::atomic<ClickTapVerdict> verdict { ClickTapVerdict::pass };

    ClickTap::Callback callback()
    {
        return [this](const ClickTapEvent& event) {
            std::lock_guard guard(lock);
            events.push_back(event);
            return verdict.load();
        };
    }
    std::vector<ClickTapEvent> seen()
    {
        std::lock_guard guard(lock);
        return events;
    }
    // Polls until `count` events were decided (five seconds at most); the tap thread gives no other signal.
    bool waitFor(size_t count)
    {
        for (int i = 0; i < 500 && seen().size() < count; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return seen().size() >= count;
    }
};

// A created port running its loop on a thread of its own, as the click-tap thread would.
struct RunningPort {
    std::shared_ptr<ClickTapPort> port;
    std::thread thread;
    explicit RunningPort(std::shared_ptr<ClickTapPort> p) : port(std::move(p))
    {
        if (port)
            thread = std::thread([port = port] { port->run(); });
    }
    ~RunningPort()
    {
        if (!port)
            return;
        port->invalidate();
        thread.join();
    }
};

class X11ClickTapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs the X server that scripts/test starts";
        target = std::make_unique<TargetWindow>();
        ASSERT_TRUE(target->isOpen());
    }
    std::unique_ptr<TargetWindow> target;
};

constexpr auto press = ButtonPress;
constexpr auto release = ButtonRelease;

} // namespace

TEST_F(X11ClickTapTest, PassReplaysTheClickAndDropKeepsItFromTheWindow)
{
    X11ClickTap tap(Uptime::system());
    Recorder recorder;
    RunningPort running(tap.create(recorder.callback()));
    ASSERT_TRUE(running.port);

    for (const char* button : { "1", "2" }) {
        SCOPED_TRACE(button);
        const unsigned number = QByteArray(button).toUInt();
        recorder.verdict = ClickTapVerdict::pass;
        ASSERT_TRUE(xdotool({ "click", button }));
        EXPECT_EQ(target->events(2), (std::vector<std::pair<int, unsigned>> { { press, number }, { release, number } }));

        recorder.verdict = ClickTapVerdict::drop;
        const size_t before = recorder.seen().size();
        ASSERT_TRUE(xdotool({ "click", button }));
        // The release is only decided once the press was let go of or swallowed.
        ASSERT_TRUE(recorder.waitFor(before + 2));
        EXPECT_TRUE(target->eventsBeforeRoundTrip().empty()) << "a dropped press and its release reach nobody";
        const auto seen = recorder.seen();
        ASSERT_EQ(seen.size(), before + 2);
        EXPECT_EQ(seen[before].type, ClickTapEventType::leftMouseDown);
        EXPECT_EQ(seen[before].button, int(number));
        EXPECT_EQ(seen[before + 1].type, ClickTapEventType::leftMouseUp);
    }

    // Other buttons are not tapped at all.
    recorder.verdict = ClickTapVerdict::drop;
    const size_t before = recorder.seen().size();
    ASSERT_TRUE(xdotool({ "click", "3" }));
    EXPECT_EQ(target->events(2).size(), 2u);
    EXPECT_EQ(recorder.seen().size(), before);
}

TEST_F(X11ClickTapTest, AStalledDecisionIsReplayedSoThePointerNeverStaysFrozen)
{
    X11ClickTap tap(Uptime::system(), 0.2);
    std::promise<void> unblock;
    std::shared_future<void> gate = unblock.get_future().share();
    Recorder recorder;
    std::atomic<int> calls { 0 };
    RunningPort running(tap.create([&](const ClickTapEvent& event) {
        if (calls++ == 0)
            gate.wait(); // the first decision hangs until the test lets it go
        return recorder.callback()(event);
    }));
    ASSERT_TRUE(running.port);

    ASSERT_TRUE(xdotool({ "click", "1" }));
    EXPECT_EQ(target->events(2).size(), 2u) << "the watchdog let the frozen press through";
    unblock.set_value();
    // The late verdict is not applied; the tap learns that delivery lapsed.
    recorder.waitFor(2);
    const auto seen = recorder.seen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].type, ClickTapEventType::leftMouseDown);
    EXPECT_EQ(seen[1].type, ClickTapEventType::tapDisabledByTimeout);

    // The tap goes on deciding the next click normally.
    recorder.verdict = ClickTapVerdict::drop;
    ASSERT_TRUE(xdotool({ "click", "1" }));
    ASSERT_TRUE(recorder.waitFor(4));
    EXPECT_TRUE(target->eventsBeforeRoundTrip().empty());
}

TEST_F(X11ClickTapTest, StoppingWhileAPressAwaitsItsDecisionHandsTheClickToTheWindow)
{
    X11ClickTap tap(Uptime::system(), 30.0); // the watchdog stays out of it
    std::promise<void> unblock;
    std::shared_future<void> gate = unblock.get_future().share();
    std::promise<void> entered;
    std::atomic<int> calls { 0 };
    RunningPort running(tap.create([&](const ClickTapEvent&) {
        if (calls++ == 0) {
            entered.set_value();
            gate.wait();
        }
        return ClickTapVerdict::drop;
    }));
    ASSERT_TRUE(running.port);

    ASSERT_TRUE(xdotool({ "click", "1" }));
    ASSERT_EQ(entered.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
    running.port->invalidate();
    EXPECT_EQ(target->events(2), (std::vector<std::pair<int, unsigned>> { { press, 1 }, { release, 1 } }))
        << "the frozen press is let through, not swallowed";
    unblock.set_value();
}

TEST_F(X11ClickTapTest, ARefusedGrabMeansNoTap)
{
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    XGrabButton(other, Button1, AnyModifier, DefaultRootWindow(other), False, ButtonPressMask, GrabModeAsync,
        GrabModeAsync, None, None);
    XSync(other, False);

    X11ClickTap tap(Uptime::system());
    Recorder recorder;
    EXPECT_EQ(tap.create(recorder.callback()), nullptr);

    XCloseDisplay(other);
    auto port = tap.create(recorder.callback());
    EXPECT_NE(port, nullptr) << "a later attempt succeeds once the grab is free";
    if (port)
        port->invalidate();
}

TEST_F(X11ClickTapTest, InvalidatedOrDisabledTapsLeaveClicksAlone)
{
    X11ClickTap tap(Uptime::system());
    Recorder recorder;
    recorder.verdict = ClickTapVerdict::drop;

    // Stopped before its thread ever ran the loop: run() returns at once, the grab is gone.
    auto early = tap.create(recorder.callback());
    ASSERT_TRUE(early);
    early->invalidate();
    auto ran = std::async(std::launch::async, [early] { early->run(); });
    EXPECT_EQ(ran.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    ASSERT_TRUE(xdotool({ "click", "1" }));
    EXPECT_EQ(target->events(2).size(), 2u);

    // Disabled while running: clicks pass without a decision.
    RunningPort running(tap.create(recorder.callback()));
    ASSERT_TRUE(running.port);
    running.port->setEnabled(false);
    ASSERT_TRUE(xdotool({ "click", "1" }));
    EXPECT_EQ(target->events(2).size(), 2u);
    running.port->setEnabled(true);
    ASSERT_TRUE(xdotool({ "click", "1" }));
    ASSERT_TRUE(recorder.waitFor(2));
    EXPECT_TRUE(target->eventsBeforeRoundTrip().empty());
    EXPECT_EQ(recorder.seen().size(), 2u) << "only the enabled click was decided";
}

TEST_F(X11ClickTapTest, ARunningTapKnowsTheLastKeyDown)
{
    X11ClickTap tap(Uptime::system());
    Recorder recorder;
    EXPECT_EQ(tap.secondsSinceLastKeyDown(), std::numeric_limits<double>::infinity());
    RunningPort running(tap.create(recorder.callback()));
    ASSERT_TRUE(running.port);
    // The loop selects its key events once it runs; a key pressed before that is not seen, so press
    // again until one is.
    for (int attempt = 0; attempt < 50 && tap.secondsSinceLastKeyDown() > 10; ++attempt) {
        ASSERT_TRUE(xdotool({ "key", "a" }));
        for (int i = 0; i < 10 && tap.secondsSinceLastKeyDown() > 10; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_LT(tap.secondsSinceLastKeyDown(), 10.0);
}
