#include "Platform/Appearance/AccessibilityOptions.h"

#include "Platform/Time/Scheduler.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

// After gtest: Xlib's macros (None, Bool) would clash with its names.
#include <X11/Xlib.h>
#include "Platform/Appearance/SystemAccessibilityOptions.h"
#include "Platform/Time/VirtualScheduler.h"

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

TEST(AccessibilityOptionsX11, SystemOptionsSeeTheCompositor)
{
    VirtualScheduler scheduler;
    SystemAccessibilityOptions options(scheduler, QStringLiteral(TAVIREL_FIXTURES_DIR "/fake-gsettings"));
    EXPECT_TRUE(options.compositorRunning());
    EXPECT_FALSE(options.reduceTransparency());
    // The periodic check finds nothing changed and stays quiet.
    int changed = 0;
    QObject::connect(&options, &AccessibilityOptions::changed, [&] { ++changed; });
    scheduler.advance(SystemAccessibilityOptions::compositorPollInterval * 2);
    EXPECT_EQ(changed, 0);
}

} // namespace
