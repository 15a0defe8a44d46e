#include "Platform/Session/LinuxWorkspace.h"
#include "Platform/Input/X11ClickTap.h"
#include "Platform/Input/X11InputMonitors.h"

#include <QByteArray>
#include <gtest/gtest.h>

using namespace tavirel;

// A session without a reachable X display (a pure Wayland session, a broken DISPLAY): the X11 layers
// report that they cannot serve, and nothing crashes or waits.
TEST(X11Layers, WithoutAnXDisplayNothingIsTappedMonitoredOrWatched)
{
    const QByteArray saved = qgetenv("DISPLAY");
    qputenv("DISPLAY", ":4711");

    X11ClickTap tap(Uptime::system());
    EXPECT_EQ(tap.create([](const ClickTapEvent&) { return ClickTapVerdict::drop; }), nullptr);

    X11InputMonitors monitors;
    EXPECT_EQ(monitors.addGlobalMonitor(InputEventMask::keyDown, [](const InputEvent&) { }), nullptr);
    EXPECT_NE(monitors.addLocalMonitor(InputEventMask::keyDown, [](const InputEvent& e) { return std::optional(e); }), nullptr)
        << "our own windows are still watched";
    EXPECT_EQ(monitors.modifierFlags(), 0u);

    LinuxWorkspace workspace(QDBusConnection(QStringLiteral("no bus")));
    EXPECT_EQ(workspace.sessionPath(), QString());

    if (saved.isNull())
        qunsetenv("DISPLAY");
    else
        qputenv("DISPLAY", saved);
}
