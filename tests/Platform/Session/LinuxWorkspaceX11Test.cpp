/*
 * Checks that LinuxWorkspace raises activeSpaceDidChange when the root window's
 * _NET_CURRENT_DESKTOP changes, but not for another root property. The test writes both properties
 * through its own Xlib connection.
 */
#include "Platform/Session/LinuxWorkspace.h"

#include "support/PollUntil.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

using namespace tavirel;
using tavirel::test::pollUntil;

TEST(LinuxWorkspace, ACurrentDesktopChangeIsASpaceChange)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs the X server that scripts/test starts";
    LinuxWorkspace workspace;
    int spaces = 0;
    auto token = workspace.addObserver(WorkspaceEvent::activeSpaceDidChange, [&] { ++spaces; });

    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    auto setCardinal = [&](const char* name, long value) {
        XChangeProperty(display, DefaultRootWindow(display), XInternAtom(display, name, False), XA_CARDINAL, 32,
            PropModeReplace, reinterpret_cast<const unsigned char*>(&value), 1);
        // XSync waits until the server has applied the change, so polling starts after it.
        XSync(display, False);
    };
    // The unrelated property is written first, so its notice comes before the desktop one.
    setCardinal("_TAVIREL_TEST_OTHER", 1);
    setCardinal("_NET_CURRENT_DESKTOP", 1);
    EXPECT_TRUE(pollUntil([&] { return spaces >= 1; }));
    // The other property changed first and its notice is read in order, so it has been handled.
    EXPECT_EQ(spaces, 1) << "other root properties are no space change";
    XCloseDisplay(display);
}
