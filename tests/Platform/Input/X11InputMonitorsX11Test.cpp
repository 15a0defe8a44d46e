#include "Platform/Input/X11InputMonitors.h"

#include "support/PollUntil.h"
#include "support/Xdotool.h"

#include <QMouseEvent>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <X11/XF86keysym.h>
#include <X11/Xlib.h>

#include <vector>

using namespace tavirel;
using tavirel::test::xdotool;
using tavirel::test::pollUntil;

namespace {

// Whether the X server's keymap has both brightness keys (xdotool would otherwise map them for a
// moment only, and the monitors could read the key symbol after the mapping was undone).
bool keymapHasBrightnessKeys()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const bool has = XKeysymToKeycode(display, XF86XK_MonBrightnessUp) && XKeysymToKeycode(display, XF86XK_MonBrightnessDown);
    XCloseDisplay(display);
    return has;
}

// Raw input reaches every client on the server: these tests rely on the test runner giving the X
// display to one test at a time.
class X11InputMonitorsX11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs the X server that scripts/test starts";
    }
    X11InputMonitors monitors;
};

} // namespace

TEST_F(X11InputMonitorsX11Test, GlobalMonitorsSeeTheSessionsKeysAndClicksByMask)
{
    std::vector<InputEvent> keys, clicks;
    auto keyMonitor = monitors.addGlobalMonitor(InputEventMask::keyDown, [&](const InputEvent& e) { keys.push_back(e); });
    auto clickMonitor = monitors.addGlobalMonitor(InputEventMask::leftMouseDown | InputEventMask::rotate,
        [&](const InputEvent& e) { clicks.push_back(e); });
    std::vector<InputEvent> rightClicks;
    auto rightMonitor = monitors.addGlobalMonitor(InputEventMask::rightMouseDown, [&](const InputEvent& e) { rightClicks.push_back(e); });
    ASSERT_TRUE(keyMonitor && clickMonitor && rightMonitor);

    ASSERT_TRUE(xdotool({ "key", "a" }));
    ASSERT_TRUE(pollUntil([&] { return keys.size() >= 1; }));
    EXPECT_EQ(keys[0], (InputEvent { InputEventType::keyDown, 0, false }));

    // A key pressed again before its release is a repeat, never a new key-down.
    ASSERT_TRUE(xdotool({ "keydown", "b", "keydown", "b", "keyup", "b", "key", "c" }));
    ASSERT_TRUE(pollUntil([&] { return std::count(keys.begin(), keys.end(), InputEvent { InputEventType::keyDown }) >= 3; }));
    EXPECT_EQ(std::count(keys.begin(), keys.end(), InputEvent { InputEventType::keyDown }), 3);

    // A key after the clicks marks the end: events arrive in order, so once it is in, so is every click.
    ASSERT_TRUE(xdotool({ "click", "1", "click", "2", "click", "3", "key", "e" }));
    ASSERT_TRUE(pollUntil([&] { return keys.size() >= 5; }));
    EXPECT_EQ(clicks, (std::vector<InputEvent> { { InputEventType::leftMouseDown }, { InputEventType::leftMouseDown } }))
        << "buttons 1 and 2 only";
    EXPECT_EQ(rightClicks, (std::vector<InputEvent> { { InputEventType::rightMouseDown } })) << "button 3 only";
    EXPECT_EQ(keys.size(), 5u) << "the key monitor saw no clicks";

    // A removed monitor hears nothing more.
    clickMonitor.reset();
    ASSERT_TRUE(xdotool({ "click", "1", "key", "d" }));
    ASSERT_TRUE(pollUntil([&] { return keys.size() >= 6; }));
    EXPECT_EQ(clicks.size(), 2u);
}

TEST_F(X11InputMonitorsX11Test, ModifierFlagsFollowTheHeldKeys)
{
    EXPECT_EQ(monitors.modifierFlags(), 0u);
    ASSERT_TRUE(xdotool({ "keydown", "shift", "keydown", "alt" }));
    const uint64_t held = monitors.modifierFlags();
    ASSERT_TRUE(xdotool({ "keyup", "alt", "keyup", "shift" }));
    EXPECT_EQ(held, ModifierFlag::shift | ModifierFlag::alt);
    EXPECT_EQ(monitors.modifierFlags(), 0u);
}

TEST_F(X11InputMonitorsX11Test, LocalMonitorsSeeOurWindowsEventsAndMayHoldThemBack)
{
    struct Target : QWidget {
        int presses = 0;
        void mousePressEvent(QMouseEvent*) override { ++presses; }
    } widget;
    widget.resize(100, 100);
    widget.show();
    ASSERT_TRUE(pollUntil([&] { return widget.windowHandle() && widget.windowHandle()->isExposed(); }));

    std::vector<InputEvent> seen;
    bool holdBack = false;
    auto local = monitors.addLocalMonitor(InputEventMask::leftMouseDown, [&](const InputEvent& e) -> std::optional<InputEvent> {
        seen.push_back(e);
        if (holdBack)
            return std::nullopt;
        return e;
    });
    const QPointF at(10, 10);
    auto click = [&] {
        QMouseEvent press(QEvent::MouseButtonPress, at, at, widget.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(widget.windowHandle(), &press);
    };
    click();
    EXPECT_EQ(seen.size(), 1u) << "seen once, at the window, not again at the widget";
    EXPECT_EQ(widget.presses, 1);
    holdBack = true;
    click();
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(widget.presses, 1) << "held back from the window";

    local.reset();
    click();
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(widget.presses, 2);
}

TEST_F(X11InputMonitorsX11Test, BrightnessKeyPressesArriveAsMediaKeyEvents)
{
    if (!keymapHasBrightnessKeys())
        GTEST_SKIP() << "the X server's keymap has no brightness keys";
    std::vector<InputEvent> mediaKeys, keys, clicks;
    auto mediaKeyMonitor = monitors.addGlobalMonitor(InputEventMask::systemDefined, [&](const InputEvent& e) { mediaKeys.push_back(e); });
    auto keyMonitor = monitors.addGlobalMonitor(InputEventMask::keyDown, [&](const InputEvent& e) { keys.push_back(e); });
    auto clickMonitor = monitors.addGlobalMonitor(InputEventMask::leftMouseDown, [&](const InputEvent& e) { clicks.push_back(e); });
    ASSERT_TRUE(mediaKeyMonitor && keyMonitor && clickMonitor);

    // Another key, and the releases, send no media-key event.
    // The last key marks the end: once it is in, everything the others sent has been handed out.
    ASSERT_TRUE(xdotool({ "key", "a", "key", "XF86MonBrightnessUp", "key", "XF86MonBrightnessDown", "key", "z" }));
    ASSERT_TRUE(pollUntil([&] { return keys.size() >= 4; }));
    EXPECT_EQ(mediaKeys, (std::vector<InputEvent> { mediaKeyEvent(MediaKey::brightnessUp, true), mediaKeyEvent(MediaKey::brightnessDown, true) }));
    EXPECT_EQ(mediaKeys[0].subtype, 8);
    EXPECT_EQ(mediaKeys[0].data1, (2 << 16) | (0x0A << 8));
    EXPECT_EQ(keys.size(), 4u) << "the brightness keys are key-downs as well";
    EXPECT_TRUE(clicks.empty());

    mediaKeyMonitor.reset();
    keyMonitor.reset();
    clickMonitor.reset();
    EXPECT_EQ(monitors.selectedMask(), 0u) << "the display stops sending with the last monitor";
}

TEST_F(X11InputMonitorsX11Test, HandlerMayRemoveTheLastMonitor)
{
    if (!keymapHasBrightnessKeys())
        GTEST_SKIP() << "the X server's keymap has no brightness keys";
    std::vector<InputEvent> events;
    InputMonitors::MonitorToken token;
    token = monitors.addGlobalMonitor(InputEventMask::systemDefined | InputEventMask::keyDown, [&](const InputEvent& e) {
        events.push_back(e);
        token.reset();
    });
    ASSERT_TRUE(xdotool({ "key", "XF86MonBrightnessUp", "key", "XF86MonBrightnessUp" }));
    // A key press's key-down and its media-key event are handed out from one read of the connection, so
    // by the time the first arrived the second was either handed out too or held back.
    ASSERT_TRUE(pollUntil([&] { return !events.empty(); }));
    EXPECT_EQ(events, (std::vector<InputEvent> { { InputEventType::keyDown } }))
        << "the key-down removed the monitor before its media-key event was handed out";
    EXPECT_EQ(monitors.selectedMask(), 0u);
}

// Only one client may watch the session's pinch gestures on the root window; a second watcher (another
// copy of the program, a desktop gesture tool) must neither end the process nor lose its keys.
TEST_F(X11InputMonitorsX11Test, AnotherWatcherOfTheSessionsGesturesLeavesKeysWorking)
{
    auto first = monitors.addGlobalMonitor(InputEventMask::rotate, [](const InputEvent&) { });
    ASSERT_TRUE(first);
    if (!monitors.hasSystemRotation())
        GTEST_SKIP() << "the X server has no XInput 2.4 gestures";
    X11InputMonitors second;
    std::vector<InputEvent> keys;
    auto token = second.addGlobalMonitor(InputEventMask::keyDown | InputEventMask::rotate,
        [&](const InputEvent& e) { keys.push_back(e); });
    ASSERT_TRUE(token);
    ASSERT_TRUE(xdotool({ "key", "a" }));
    EXPECT_TRUE(pollUntil([&] { return !keys.empty(); }));
}
