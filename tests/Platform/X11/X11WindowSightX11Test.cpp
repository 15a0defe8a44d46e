#include "Platform/X11/X11WindowSight.h"

#include <QWindow>

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <vector>

using namespace tavirel;

namespace {

// Sets and clears, as a window manager would, the properties that say how it shows a window.
class WindowManagerProperties {
public:
    WindowManagerProperties()
        : display_(XOpenDisplay(nullptr))
    {
    }
    ~WindowManagerProperties()
    {
        if (display_)
            XCloseDisplay(display_);
    }
    bool opened() const { return display_ != nullptr; }
    Window root() const { return DefaultRootWindow(display_); }
    Atom atom(const char* name) const { return XInternAtom(display_, name, False); }

    void set(Window window, const char* name, Atom type, std::vector<long> values)
    {
        XChangeProperty(display_, window, atom(name), type, 32, PropModeReplace,
            reinterpret_cast<const unsigned char*>(values.data()), int(values.size()));
        XSync(display_, False);
    }
    void clear(Window window, const char* name)
    {
        XDeleteProperty(display_, window, atom(name));
        XSync(display_, False);
    }

private:
    Display* display_;
};

} // namespace

// Each row is a state a window manager can put a window in, read back as the person sees it: minimised
// by ICCCM's iconic state or EWMH's hidden state, and on the current desktop unless its desktop is
// another one (a window on all desktops, or a desktop manager that says nothing, shows it everywhere).
TEST(X11WindowSight, ReadsMinimisedAndTheDesktopWhereTheWindowManagerSetsThem)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs the X server that scripts/test starts";
    WindowManagerProperties wm;
    ASSERT_TRUE(wm.opened());
    QWindow window;
    window.resize(200, 120);
    window.show();
    const Window id = Window(window.winId());
    const long allDesktops = 0xFFFFFFFF;
    const long absent = -1;
    struct Row {
        const char* what;
        long wmState;                   // absent, or ICCCM's 1 (normal) or 3 (iconic)
        std::vector<const char*> netWmState;
        long windowDesktop, currentDesktop;
        bool minimised, onCurrentDesktop;
    };
    const Row rows[] = {
        { "no window manager", absent, { }, absent, absent, false, true },
        { "normal, above others", 1, { "_NET_WM_STATE_ABOVE" }, 0, 0, false, true },
        { "hidden", 1, { "_NET_WM_STATE_ABOVE", "_NET_WM_STATE_HIDDEN" }, 0, 0, true, true },
        { "iconic", 3, { }, 0, 0, true, true },
        { "on another desktop", 1, { }, 1, 0, false, false },
        { "on the desktop shown", 1, { }, 2, 2, false, true },
        { "on all desktops", 1, { }, allDesktops, 2, false, true },
        { "minimised on another desktop", 3, { "_NET_WM_STATE_HIDDEN" }, 0, 1, true, false },
        { "a desktop, none said current", 1, { }, 1, absent, false, true },
        { "no desktop of its own", 1, { }, absent, 1, false, true },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        if (row.wmState == absent)
            wm.clear(id, "WM_STATE");
        else
            wm.set(id, "WM_STATE", wm.atom("WM_STATE"), { row.wmState, None });
        if (row.netWmState.empty()) {
            wm.clear(id, "_NET_WM_STATE");
        } else {
            std::vector<long> atoms;
            for (const char* name : row.netWmState)
                atoms.push_back(long(wm.atom(name)));
            wm.set(id, "_NET_WM_STATE", XA_ATOM, atoms);
        }
        if (row.windowDesktop == absent)
            wm.clear(id, "_NET_WM_DESKTOP");
        else
            wm.set(id, "_NET_WM_DESKTOP", XA_CARDINAL, { row.windowDesktop });
        if (row.currentDesktop == absent)
            wm.clear(wm.root(), "_NET_CURRENT_DESKTOP");
        else
            wm.set(wm.root(), "_NET_CURRENT_DESKTOP", XA_CARDINAL, { row.currentDesktop });

        const std::optional<X11WindowSight::Sight> sight = X11WindowSight::of(&window);
        ASSERT_TRUE(sight.has_value());
        EXPECT_EQ(sight->minimised, row.minimised);
        EXPECT_EQ(sight->onCurrentDesktop, row.onCurrentDesktop);
    }
    wm.clear(wm.root(), "_NET_CURRENT_DESKTOP");
}

// Nothing to ask about is no answer, never "in sight".
TEST(X11WindowSight, AWindowNotYetMadeHasNoSight)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs the X server that scripts/test starts";
    QWindow notMade;
    EXPECT_FALSE(X11WindowSight::of(&notMade).has_value());
    EXPECT_FALSE(X11WindowSight::of(nullptr).has_value());
}
