/*
 * Checks X11BrightnessKeySource against real key presses on the test X server. A KeyPresser on a
 * connection of its own taps keys through XTest, and each test adds monitors to the source, taps,
 * then pumps the Qt event loop with waitFor until the handlers have collected the expected events.
 * The fixture skips when the server's keymap has no brightness keys. Resetting the last monitor
 * token is expected to stop the source watching, and a source pointed at a display that cannot be
 * opened must refuse every monitor.
 */
#include "Platform/X11BrightnessKeySource.h"

#include "Platform/Log.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <gtest/gtest.h>

#include <X11/XF86keysym.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>

using namespace tavirel;

namespace {

// Presses keys on the test X server through XTest, from a connection of the test's own.
class KeyPresser {
public:
    KeyPresser() : display_(XOpenDisplay(nullptr)) { }
    ~KeyPresser()
    {
        if (display_)
            XCloseDisplay(display_);
    }
    // Gives keycode 0 when no display was opened, so SetUp skips the test instead of pressing keys
    // on a missing connection.
    KeyCode code(KeySym sym) const { return display_ ? XKeysymToKeycode(display_, sym) : 0; }
    void tap(KeySym sym)
    {
        // A press and then its release; XSync makes sure both have reached the server before tap
        // returns, so the source can already see them.
        XTestFakeKeyEvent(display_, code(sym), True, CurrentTime);
        XTestFakeKeyEvent(display_, code(sym), False, CurrentTime);
        XSync(display_, False);
    }

private:
    Display* display_;
};

using Event = BrightnessKeySource::Event;

bool waitFor(const std::vector<Event>& events, size_t count)
{
    // Runs the Qt event loop in slices of 50 ms for up to 5 s, stopping as soon as `count` events
    // have arrived; it does not notice extra events, so callers pump once more and check the exact
    // size.
    QDeadlineTimer deadline(5000);
    while (events.size() < count && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return events.size() >= count;
}

// Raw key presses reach every client on the server: these tests rely on the test runner giving the
// X display to one test at a time.
class X11BrightnessKeySourceX11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!keys.code(XF86XK_MonBrightnessUp) || !keys.code(XF86XK_MonBrightnessDown))
            GTEST_SKIP() << "the X server's keymap has no brightness keys";
    }

    KeyPresser keys;
    X11BrightnessKeySource source;
};

TEST_F(X11BrightnessKeySourceX11Test, BrightnessKeyPressesArriveAsMediaKeyEvents)
{
    std::vector<Event> events;
    auto token = source.addGlobalMonitor(BrightnessKeySource::systemDefinedMask,
        [&events](const Event& e) { events.push_back(e); });
    ASSERT_TRUE(token);
    // Only the global monitor is expected to work for this mask; a local one must come back empty.
    EXPECT_FALSE(source.addLocalMonitor(BrightnessKeySource::systemDefinedMask, [](const Event&) { }));

    keys.tap(XK_a); // another key, and the releases, send nothing
    keys.tap(XF86XK_MonBrightnessUp);
    keys.tap(XF86XK_MonBrightnessDown);
    ASSERT_TRUE(waitFor(events, 2));
    QCoreApplication::processEvents(); // anything more that was on its way
    ASSERT_EQ(events.size(), 2u);
    // The up key is expected with key type 2 and the down key with 3, read from bits 16 to 31 of
    // data1, and 0x0A in bits 8 to 15.
    for (const auto& [event, keyType] : { std::pair { events[0], 2 }, std::pair { events[1], 3 } }) {
        EXPECT_EQ(event.type, Event::Type::systemDefined);
        EXPECT_EQ(event.subtype, 8);
        EXPECT_EQ((event.data1 >> 16) & 0xFFFF, keyType);
        EXPECT_EQ((event.data1 >> 8) & 0xFF, 0x0A);
    }

    token.reset();
    EXPECT_FALSE(source.isWatching()) << "the connection closes with the last monitor";
}

TEST_F(X11BrightnessKeySourceX11Test, MouseOnlyMonitorHearsNoKeys)
{
    std::vector<Event> keyEvents, mouseEvents;
    auto keyToken = source.addGlobalMonitor(BrightnessKeySource::systemDefinedMask,
        [&keyEvents](const Event& e) { keyEvents.push_back(e); });
    // A second monitor whose mask covers only left mouse presses must not receive the brightness
    // key that the first one hears.
    auto mouseToken = source.addGlobalMonitor(BrightnessKeySource::leftMouseDownMask,
        [&mouseEvents](const Event& e) { mouseEvents.push_back(e); });
    keys.tap(XF86XK_MonBrightnessUp);
    ASSERT_TRUE(waitFor(keyEvents, 1));
    EXPECT_TRUE(mouseEvents.empty());
}

TEST_F(X11BrightnessKeySourceX11Test, HandlerMayRemoveTheLastMonitor)
{
    std::vector<Event> events;
    BrightnessKeySource::MonitorToken token;
    // The handler drops its own token while it runs, so the second tap must reach no one and the
    // source must stop watching.
    token = source.addGlobalMonitor(BrightnessKeySource::systemDefinedMask, [&](const Event& e) {
        events.push_back(e);
        token.reset();
    });
    keys.tap(XF86XK_MonBrightnessUp);
    keys.tap(XF86XK_MonBrightnessUp);
    ASSERT_TRUE(waitFor(events, 1));
    QCoreApplication::processEvents();
    EXPECT_EQ(events.size(), 1u);
    EXPECT_FALSE(source.isWatching());
}

TEST(X11BrightnessKeySource, NoXDisplayInstallsNoMonitorAndSaysSo)
{
    Log::Capture capture;
    // A display number expected to be unreachable: both attempts fail, yet the log line appears
    // only once.
    X11BrightnessKeySource source(":987");
    EXPECT_FALSE(source.addGlobalMonitor(BrightnessKeySource::systemDefinedMask, [](const Event&) { }));
    EXPECT_FALSE(source.addGlobalMonitor(BrightnessKeySource::systemDefinedMask, [](const Event&) { }));
    EXPECT_EQ(capture.lines()
                  .filter("BrightnessKeySource: Brightness keys are not watched: no X display (display \":987\")")
                  .size(),
        1);
}

} // namespace
