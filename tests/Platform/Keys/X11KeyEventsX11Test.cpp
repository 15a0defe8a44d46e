/*
 * Drives X11KeyEvents against a live X server and reads back what a real client receives.
 * KeyWindow opens its own connection, maps a window, grabs the keyboard and focuses itself, then
 * collects key events and queries which keys remain down. postChord creates a down and an up event
 * for a table position, sets the same modifier flags on both and posts them. The tests check
 * keysyms and modifier state at the window, and that held modifiers are lifted and restored. They
 * also cover the media play key and rejected keys, and the two services typing through one shared
 * KeyEvents.
 */
#include "Platform/Keys/X11KeyEvents.h"
#include "Services/KeyboardActionService.h"
#include "Services/MediaControlService.h"

// gtest before Xlib: Xlib's macros (None, Bool) clash with gtest's names.
#include <gtest/gtest.h>

#include <X11/XF86keysym.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <poll.h>

#include <algorithm>
#include <vector>
#include "Platform/Session/MemoryScreenLock.h"

using namespace tavirel;

namespace {

// The keysym is read at index 0 of the keycode, and state is the modifier mask at the time of the
// event.
struct SeenKey {
    bool press;
    KeySym keysym;
    unsigned state;
};

// A window of the test's own on its own connection, holding the keyboard focus and a keyboard grab,
// and recording the key events it receives. The grab keeps tests that run in parallel on the shared
// display from typing into one another: each waits until the previous one lets go.
class KeyWindow {
public:
    KeyWindow()
    {
        display_ = XOpenDisplay(nullptr);
        if (!display_)
            return;
        // The server refuses a keyboard grab on a window that isn't viewable, so MapNotify is
        // awaited before grabbing.
        window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 10, 10, 200, 100, 0, 0, 0);
        XSelectInput(display_, window_, KeyPressMask | KeyReleaseMask | StructureNotifyMask | FocusChangeMask);
        XMapRaised(display_, window_);
        waitFor([](const XEvent& e) { return e.type == MapNotify; });
        // Up to 200 tries, 50 ms apart, gives another test's grab about ten seconds to be
        // released.
        for (int round = 0; round < 200 && !grabbed_; ++round) {
            grabbed_ = XGrabKeyboard(display_, window_, False, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess;
            if (!grabbed_)
                poll(nullptr, 0, 50);
        }
        focus();
    }
    ~KeyWindow()
    {
        if (!display_)
            return;
        XUngrabKeyboard(display_, CurrentTime);
        XCloseDisplay(display_);
    }
    // A connection without the grab counts as not ready, because keys could then reach another
    // test's window.
    bool ok() const { return display_ != nullptr && grabbed_; }
    Display* display() const { return display_; }

    void focus()
    {
        XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
        // XSync makes the server apply the focus change before any keys are posted.
        XSync(display_, False);
    }

    // Reads events until `count` key releases arrived or five seconds passed.
    std::vector<SeenKey> keys(int releases)
    {
        std::vector<SeenKey> seen;
        int released = 0;
        // For example, a chord with ctrl and shift waits for three releases, and the presses that
        // came before them are collected as well.
        waitFor([&](const XEvent& e) {
            if (e.type == KeyPress || e.type == KeyRelease) {
                XKeyEvent copy = e.xkey;
                seen.push_back({ e.type == KeyPress, XLookupKeysym(&copy, 0), e.xkey.state });
                released += e.type == KeyRelease;
            }
            return released >= releases;
        });
        return seen;
    }

    std::vector<KeySym> keysDown()
    {
        // XQueryKeymap fills 32 bytes, one bit per keycode from 0 to 255; X keycodes start at 8.
        char map[32] = { };
        XQueryKeymap(display_, map);
        std::vector<KeySym> down;
        for (int code = 8; code < 256; ++code)
            if (map[code / 8] & (1 << (code % 8)))
                down.push_back(XkbKeycodeToKeysymCompat(code));
        return down;
    }

    void fake(KeySym keysym, bool press)
    {
        XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, keysym), press, CurrentTime);
        XSync(display_, False);
    }

private:
    KeySym XkbKeycodeToKeysymCompat(int code)
    {
        int perCode = 0;
        // Asks for the mapping of one keycode and takes its first keysym, or NoSymbol when the
        // list is empty. The list is allocated by Xlib and freed here.
        KeySym* syms = XGetKeyboardMapping(display_, KeyCode(code), 1, &perCode);
        const KeySym sym = syms && perCode > 0 ? syms[0] : NoSymbol;
        if (syms)
            XFree(syms);
        return sym;
    }

    template <typename Done>
    void waitFor(Done done)
    {
        // Rounds only count 50 ms polls that timed out, so the wait ends after about five seconds
        // of silence. Events that keep arriving can stretch it.
        for (int rounds = 0; rounds < 100;) {
            if (XPending(display_)) {
                XEvent event;
                XNextEvent(display_, &event);
                if (done(event))
                    return;
                continue;
            }
            pollfd fd { ConnectionNumber(display_), POLLIN, 0 };
            if (poll(&fd, 1, 50) == 0)
                ++rounds;
        }
    }

    Display* display_ = nullptr;
    Window window_ = 0;
    bool grabbed_ = false;
};

void postChord(KeyEvents& events, std::uint16_t virtualKey, std::uint64_t flags)
{
    auto down = events.createKeyboardEvent(virtualKey, true);
    auto up = events.createKeyboardEvent(virtualKey, false);
    // ASSERT returns from this void function, so nothing is posted unless both events were made.
    ASSERT_TRUE(down && up);
    down->flags = flags;
    up->flags = flags;
    events.post(*down);
    events.post(*up);
}

class KeyEventsX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(window.ok()) << "needs the Xvfb display that scripts/test starts, and its keyboard";
        events = X11KeyEvents::create();
        ASSERT_TRUE(events) << "the display has no XTest";
    }
    KeyWindow window;
    std::unique_ptr<X11KeyEvents> events;
};

} // namespace

TEST_F(KeyEventsX11, ChordReachesTheFocusedWindowWithItsModifiersAndLeavesNoKeyDown)
{
    struct Case {
        std::uint16_t virtualKey;
        std::uint64_t flags;
        KeySym keysym;
        unsigned state;
    };
    const Case cases[] = {
        { 30, KeyEventFlag::ctrl | KeyEventFlag::shift, XK_bracketright, ControlMask | ShiftMask },
        { 33, KeyEventFlag::ctrl, XK_bracketleft, ControlMask },
        { 40, KeyEventFlag::alt | KeyEventFlag::super, XK_k, Mod1Mask | Mod4Mask },
        { 123, 0, XK_Left, 0 },
        { 36, 0, XK_Return, 0 },
        { 51, 0, XK_BackSpace, 0 },
        { 72, 0, XF86XK_AudioRaiseVolume, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.virtualKey);
        window.focus();
        postChord(*events, c.virtualKey, c.flags);
        // Each modifier flag adds one key release: ctrl plus shift waits for 1 + 2 = 3.
        const auto seen = window.keys(1 + __builtin_popcountll(c.flags));
        // Modifier events arrive in the same list, so the main key is found by its keysym.
        const auto key = std::find_if(seen.begin(), seen.end(), [&](const SeenKey& k) { return k.keysym == c.keysym; });
        ASSERT_NE(key, seen.end());
        EXPECT_TRUE(key->press);
        // Masking to the four modifier bits ignores lock and other state bits.
        EXPECT_EQ(key->state & (ShiftMask | ControlMask | Mod1Mask | Mod4Mask), c.state);
        // An empty list proves that every key pressed for the chord was released again.
        EXPECT_TRUE(window.keysDown().empty());
    }
}

TEST_F(KeyEventsX11, HeldModifiersAreLiftedForTheChordAndPressedAgainAfter)
{
    window.focus();
    // Alt is held down through XTest on the test's own connection before the chord is posted.
    window.fake(XK_Alt_L, true);
    postChord(*events, 40, KeyEventFlag::ctrl);
    const auto seen = window.keys(2); // k, then Control
    const auto k = std::find_if(seen.begin(), seen.end(), [](const SeenKey& s) { return s.keysym == XK_k && s.press; });
    ASSERT_NE(k, seen.end());
    // Only Control shows in the state: the held Alt was lifted while k was pressed.
    EXPECT_EQ(k->state & (ShiftMask | ControlMask | Mod1Mask | Mod4Mask), unsigned(ControlMask));
    // Afterwards Alt_L is down again, and nothing else is.
    EXPECT_EQ(window.keysDown(), std::vector<KeySym> { XK_Alt_L });
    window.fake(XK_Alt_L, false);
    EXPECT_TRUE(window.keysDown().empty());
}

TEST_F(KeyEventsX11, PlayPauseIsTheMediaPlayKey)
{
    window.focus();
    for (bool down : { true, false }) {
        // Only the second byte differs between the two events: 0x0A for down, 0x0B for up, as in
        // the playPauseKeyDown cases.
        const std::int64_t data1 = (16 << 16) | ((down ? 0x0A : 0x0B) << 8);
        auto event = events->createSystemDefinedEvent(down ? 0xA00 : 0xB00, 8, data1, -1);
        ASSERT_TRUE(event);
        events->post(*event);
    }
    // Waiting for the one release also collects the press that came before it.
    const auto seen = window.keys(1);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].keysym, KeySym(XF86XK_AudioPlay));
    EXPECT_TRUE(seen[0].press);
    EXPECT_FALSE(seen[1].press);
    EXPECT_TRUE(window.keysDown().empty());
}

TEST_F(KeyEventsX11, KeysOutsideTheTableAndOtherMediaKeysCannotBeMade)
{
    EXPECT_FALSE(events->createKeyboardEvent(10, true)); // no key at this position on ANSI layouts
    EXPECT_FALSE(events->createKeyboardEvent(96, true));
    // Top field 17 and subtype 7 are each outside what is decoded as play/pause, so no event is
    // created.
    EXPECT_FALSE(events->createSystemDefinedEvent(0xA00, 8, (17 << 16) | (0x0A << 8), -1)); // next track
    EXPECT_FALSE(events->createSystemDefinedEvent(0xA00, 7, (16 << 16) | (0x0A << 8), -1));
}

TEST_F(KeyEventsX11, ServicesTypeThroughTheSessionKeyboard)
{
    // Both services share the one X11KeyEvents; the fixture's pointer is empty from here on.
    std::shared_ptr<KeyEvents> shared = std::move(events);
    KeyboardActionService actions(shared, std::make_shared<MemoryScreenLock>());
    MediaControlService media(shared);
    window.focus();
    EXPECT_EQ(actions.perform(ZeriAction::customShortcut, "Ctrl+Shift+K"), QString("Ctrl+Shift+K"));
    EXPECT_EQ(actions.perform(ZeriAction::arrowDown, { }), QString("Arrow Down"));
    media.playPause();
    // Waits for five releases: k, Control, Shift, Down and play.
    const auto seen = window.keys(5); // k, Control, Shift, Down, play
    std::vector<std::pair<KeySym, unsigned>> presses;
    // Modifier keys are filtered out, so that only the main keys and the state they arrived with
    // are compared.
    for (const auto& key : seen)
        if (key.press && !IsModifierKey(key.keysym))
            presses.push_back({ key.keysym, key.state & (ShiftMask | ControlMask | Mod1Mask | Mod4Mask) });
    const std::vector<std::pair<KeySym, unsigned>> expected {
        { XK_k, ControlMask | ShiftMask }, { XK_Down, 0 }, { XF86XK_AudioPlay, 0 } };
    EXPECT_EQ(presses, expected);
    EXPECT_TRUE(window.keysDown().empty());
}
