#include "Platform/X11/X11WindowSight.h"

#include <QWindow>

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <xcb/xcb.h>

#include <functional>
#include <memory>
#include <vector>

using namespace tavirel;

namespace {

// One property question of this program, set to go wrong: `asked` more questions go through first, then
// `before` runs (another client destroys the window, say) and the question is sent, naming an atom no
// one made where `refused` says so, which the server refuses.
struct PropertyQuestionTrap {
    int asked = -1; // none trapped while negative
    std::function<void()> before;
    bool refused = false;
};

PropertyQuestionTrap& propertyQuestionTrap()
{
    static PropertyQuestionTrap trap;
    return trap;
}

// An atom the server never made: a question naming it is refused (BadAtom).
constexpr xcb_atom_t unmadeAtom = 0x1FFFFFFF;

} // namespace

// This program's definition comes before libxcb's for the code under test, so that a window can be
// destroyed exactly between the question of its root and the questions of its properties, which are
// sent one after the other on one connection with no events read in between.
extern "C" xcb_get_property_cookie_t xcb_get_property(xcb_connection_t* connection, uint8_t remove, xcb_window_t window,
    xcb_atom_t property, xcb_atom_t type, uint32_t offset, uint32_t length)
{
    using Real = xcb_get_property_cookie_t (*)(xcb_connection_t*, uint8_t, xcb_window_t, xcb_atom_t, xcb_atom_t, uint32_t, uint32_t);
    static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "xcb_get_property"));
    PropertyQuestionTrap& trap = propertyQuestionTrap();
    if (trap.asked >= 0 && trap.asked-- == 0) {
        if (trap.before)
            trap.before();
        if (trap.refused)
            property = unmadeAtom;
    }
    return real(connection, remove, window, property, type, offset, length);
}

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
    // A plain window of this other client's, mapped; no window manager takes it.
    Window make()
    {
        XSetWindowAttributes attributes { };
        attributes.override_redirect = True;
        const Window window = XCreateWindow(display_, root(), 40, 40, 200, 120, 0, CopyFromParent, InputOutput, CopyFromParent,
            CWOverrideRedirect, &attributes);
        XMapWindow(display_, window);
        XSync(display_, False);
        return window;
    }
    void destroy(Window window)
    {
        XDestroyWindow(display_, window);
        XSync(display_, False);
    }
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

// A window whose state cannot be read counts as out of sight, never in it: a click on the tray icon
// would otherwise do nothing while the Statistics window is nowhere to be seen. The window is gone
// before it is asked about, or goes between the question of its root and the read of its properties,
// or the server refuses one of the four properties read.
TEST(X11WindowSight, AWindowWhoseStateCannotBeReadHasNoSight)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs the X server that scripts/test starts";
    WindowManagerProperties other;
    ASSERT_TRUE(other.opened());
    struct Row {
        const char* what;
        bool goneBefore;
        int trappedQuestion; // which property question goes wrong, in the order asked; -1 none
        bool goneBetween;    // destroyed just before that question, else the question is refused
        bool seen;
    };
    const Row rows[] = {
        { "read whole", false, -1, false, true },
        { "gone before it is asked about", true, -1, false, false },
        { "gone between its root and its properties", false, 0, true, false },
        { "its WM_STATE refused", false, 0, false, false },
        { "its _NET_WM_STATE refused", false, 1, false, false },
        { "its _NET_WM_DESKTOP refused", false, 2, false, false },
        { "the root's _NET_CURRENT_DESKTOP refused", false, 3, false, false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Window id = other.make();
        const std::unique_ptr<QWindow> window(QWindow::fromWinId(WId(id)));
        ASSERT_TRUE(window && window->handle());
        const auto destroy = [&] {
            other.destroy(id);
            id = None;
        };
        if (row.goneBefore)
            destroy();
        PropertyQuestionTrap& trap = propertyQuestionTrap();
        trap = { row.trappedQuestion, row.goneBetween ? std::function<void()>(destroy) : nullptr, !row.goneBetween };
        const std::optional<X11WindowSight::Sight> sight = X11WindowSight::of(window.get());
        const bool trapSprung = trap.asked < 0;
        trap = { };
        EXPECT_TRUE(trapSprung) << "fewer property questions than the row expects";
        EXPECT_EQ(sight.has_value(), row.seen);
        if (id != None)
            other.destroy(id);
    }
}
