#include "Platform/Appearance/AccessibilityOptions.h"

#include "Platform/Time/Scheduler.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

// After gtest: Xlib's macros (None, Bool) would clash with its names.
#include <X11/Xlib.h>
#include "Platform/Appearance/SystemAccessibilityOptions.h"
#include "Platform/Appearance/X11CompositorWatch.h"
#include "Platform/Time/VirtualScheduler.h"
#include "support/PollUntil.h"

using namespace tavirel;

namespace {

Display* display()
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->display() : nullptr;
}

// The test display runs a compositor (xcompmgr); a made-up screen number has none until someone
// takes its selection.
TEST(AccessibilityOptionsX11, CompositorIsTheOwnerOfTheScreensSelection)
{
    Display* dpy = display();
    ASSERT_NE(dpy, nullptr);
    EXPECT_TRUE(x11CompositorRunning(dpy, DefaultScreen(dpy)));

    const int unusedScreen = 7;
    EXPECT_FALSE(x11CompositorRunning(dpy, unusedScreen));

    // Our own connection claims the selection, as a compositor on that screen would.
    Display* claimant = XOpenDisplay(nullptr);
    ASSERT_NE(claimant, nullptr);
    const Window window = XCreateSimpleWindow(claimant, DefaultRootWindow(claimant), 0, 0, 1, 1, 0, 0, 0);
    const Atom selection = XInternAtom(claimant, "_NET_WM_CM_S7", False);
    XSetSelectionOwner(claimant, selection, window, CurrentTime);
    XSync(claimant, False);
    EXPECT_TRUE(x11CompositorRunning(dpy, unusedScreen));

    XCloseDisplay(claimant); // the owner's window goes with its connection
    EXPECT_FALSE(x11CompositorRunning(dpy, unusedScreen));
}

TEST(AccessibilityOptionsX11, SystemOptionsSeeTheCompositorWithoutATimer)
{
    VirtualScheduler scheduler;
    SystemAccessibilityOptions options(scheduler, QStringLiteral(TAVIREL_FIXTURES_DIR "/fake-gsettings"));
    EXPECT_TRUE(options.compositorRunning());
    EXPECT_FALSE(options.reduceTransparency());
    // Followed by selection events: nothing is left to wake the program up at rest.
    EXPECT_TRUE(options.watchesCompositorEvents());
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

// A compositor arriving and leaving on a screen, told by events alone (no timer runs here).
TEST(AccessibilityOptionsX11, CompositorWatchHearsOwnersComeAndGo)
{
    const int unusedScreen = 7;
    int changes = 0;
    auto watch = X11CompositorWatch::create(QByteArray(), unusedScreen, [&] { ++changes; });
    ASSERT_NE(watch, nullptr);
    EXPECT_FALSE(watch->compositorRunning());

    Display* claimant = XOpenDisplay(nullptr);
    ASSERT_NE(claimant, nullptr);
    const Window window = XCreateSimpleWindow(claimant, DefaultRootWindow(claimant), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(claimant, XInternAtom(claimant, "_NET_WM_CM_S7", False), window, CurrentTime);
    XSync(claimant, False);
    ASSERT_TRUE(test::pollUntil([&] { return changes == 1; }));
    EXPECT_TRUE(watch->compositorRunning());

    XCloseDisplay(claimant); // the compositor quits
    ASSERT_TRUE(test::pollUntil([&] { return changes == 2; }));
    EXPECT_FALSE(watch->compositorRunning());
}

} // namespace
