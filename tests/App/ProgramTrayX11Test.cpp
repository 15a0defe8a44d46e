#include "support/ProgramRun.h"
#include "support/ProgramWindows.h"

#include <functional>

#include <gtest/gtest.h>

using tavirel::test::clickAt;
using tavirel::test::commandOutput;
using tavirel::test::pollUntil;
using tavirel::test::popupSize;
using tavirel::test::ProgramRun;
using tavirel::test::settledTrayIcon;
using tavirel::test::trayIcon;
using tavirel::test::windowOfSize;

namespace {

// The window named `title` that the screen shows (a window manager's frame around it counts as shown).
std::optional<QRect> shownWindowNamed(const QString& title)
{
    const QString info = commandOutput("xwininfo", { "-name", title });
    const auto number = [&](const char* label) {
        const auto match = QRegularExpression(QStringLiteral("%1:\\s+(-?\\d+)").arg(QLatin1String(label))).match(info);
        return match.hasMatch() ? match.captured(1).toInt() : -1;
    };
    if (!info.contains("Map State: IsViewable"))
        return std::nullopt;
    return QRect(number("Absolute upper-left X"), number("Absolute upper-left Y"), number("Width"), number("Height"));
}

// Whether the window manager stacks the window named `upper` above the one named `lower` (docks such
// as the tray keep a layer of their own, so the two are compared with each other).
bool stackedAbove(const QString& upper, const QString& lower)
{
    const auto idOf = [](const QString& name) {
        return commandOutput("xdotool", { "search", "--name", QStringLiteral("^%1$").arg(name) }).section(QLatin1Char('\n'), 0, 0).toULongLong();
    };
    QList<qulonglong> stacking;
    for (const QString& id : commandOutput("xprop", { "-root", "_NET_CLIENT_LIST_STACKING" }).section(QLatin1Char('#'), 1).split(QLatin1Char(',')))
        stacking << id.trimmed().toULongLong(nullptr, 16);
    const qsizetype up = stacking.indexOf(idOf(upper));
    const qsizetype down = stacking.indexOf(idOf(lower));
    return up >= 0 && down >= 0 && up > down;
}

// A process of the test's own, ended when the test ends.
class Helper {
public:
    Helper(const QString& program, const QStringList& arguments)
    {
        process_.setProgram(program);
        process_.setArguments(arguments);
        process_.start();
    }
    ~Helper()
    {
        process_.terminate();
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    QProcess& process() { return process_; }

private:
    QProcess process_;
};

} // namespace

// The real program on the test display, whose tray is trayer's (XEmbed).
TEST(ProgramTray, TheIconAppearsAndAClickOpensAndClosesThePopup)
{
    ProgramRun program;
    program.useDisplay();
    program.completeTour();
    QProcess& tavirel = program.start();
    ASSERT_TRUE(program.waitForError(tavirel, "Created visible system tray status item")) << program.errors(tavirel).toStdString();

    std::optional<QRect> icon;
    ASSERT_TRUE(pollUntil([&] { return (icon = trayIcon()).has_value(); }, 20)) << "the icon shows in the tray";
    EXPECT_FALSE(windowOfSize(popupSize));

    clickAt(icon->center());
    std::optional<QRect> popup;
    ASSERT_TRUE(pollUntil([&] { return (popup = windowOfSize(popupSize)).has_value(); }, 10)) << "a click opens it";
    EXPECT_GT(popup->top(), icon->bottom()) << "under the icon";

    clickAt(icon->center());
    EXPECT_TRUE(pollUntil([] { return !windowOfSize(popupSize); }, 10)) << "a second click closes it";

    clickAt(icon->center());
    ASSERT_TRUE(pollUntil([] { return windowOfSize(popupSize).has_value(); }, 10));
    clickAt(QPoint(100, 700));
    EXPECT_TRUE(pollUntil([] { return !windowOfSize(popupSize); }, 10)) << "a click elsewhere closes it";

    ProgramRun::signal(tavirel, SIGTERM);
    ASSERT_TRUE(tavirel.waitForFinished(20000));
    EXPECT_EQ(tavirel.exitCode(), 0);
}

// With a window manager (openbox) that can minimise the Stats window and show desktops. While the Stats
// window is shown on this desktop, covered or not, a tray click and a second start bring it forward in
// place of the popup; minimised or on another desktop, where nothing else would bring it back, both
// show the popup and the popup's Open brings the window back, in front.
TEST(ProgramTray, TheStatsWindowOnThisDesktopComesForwardInPlaceOfThePopup)
{
    Helper windowManager(QStringLiteral("openbox"), { "--sm-disable" });
    ASSERT_TRUE(pollUntil([] { return commandOutput("xprop", { "-root", "_NET_SUPPORTING_WM_CHECK" }).contains("window id"); }, 10))
        << "openbox did not start: " << windowManager.process().readAllStandardError().toStdString();
    // The two starts meet on a session bus of their own.
    Helper bus(QStringLiteral("dbus-daemon"), { "--session", "--nofork", "--nopidfile", "--print-address" });
    QByteArray address;
    ASSERT_TRUE(pollUntil([&] {
        address += bus.process().readAllStandardOutput();
        return address.endsWith('\n');
    }, 10));
    ProgramRun program;
    program.useDisplay();
    program.completeTour();
    program.environment().insert("DBUS_SESSION_BUS_ADDRESS", QString::fromUtf8(address.trimmed()));
    QProcess& tavirel = program.start();
    ASSERT_TRUE(program.waitForError(tavirel, "Created visible system tray status item")) << program.errors(tavirel).toStdString();
    ASSERT_TRUE(settledTrayIcon().has_value());
    const auto clickTheIcon = [] {
        if (const std::optional<QRect> icon = settledTrayIcon())
            clickAt(icon->center());
    };

    // Stats, then Open (where the popup shows them: the footer's first button, the header's last).
    const auto openStatsFromThePopup = [&] {
        std::optional<QRect> popup;
        if (!pollUntil([&] { return (popup = windowOfSize(popupSize)).has_value(); }, 10))
            return false;
        clickAt(popup->topLeft() + QPoint(57, 678));
        // The Stats page can take a while to come the first time on a busy machine: Open is clicked
        // again until the window shows (on the main page nothing is at that spot, nor once the popup
        // has closed).
        const QPoint open = popup->topLeft() + QPoint(410, 64);
        return pollUntil([&] {
            clickAt(open);
            return pollUntil([] { return shownWindowNamed("Tavirel Stats").has_value(); }, 1);
        }, 15);
    };
    const auto popupShows = [](double seconds) { return pollUntil([] { return windowOfSize(popupSize).has_value(); }, seconds); };
    const auto statsIsActive = [] {
        return pollUntil([] { return commandOutput("xdotool", { "getactivewindow", "getwindowname" }).trimmed() == "Tavirel Stats"; }, 10);
    };
    const auto secondStartEnds = [&] {
        QProcess& second = program.start();
        return second.waitForFinished(20000) && second.exitCode() == 0;
    };
    clickTheIcon();
    ASSERT_TRUE(openStatsFromThePopup()) << "the Stats window opens from the popup";
    EXPECT_TRUE(pollUntil([] { return !windowOfSize(popupSize); }, 10)) << "and the popup closes";

    // Shown, wholly under another program's window that has the focus: a tray click and a second
    // start each bring it forward, raised and active, in place of the popup.
    Helper otherProgram(QStringLiteral("xmessage"), { "-geometry", "1100x780+0+40", "another program" });
    const auto otherIsActiveOnTop = [] {
        return pollUntil([] {
            return commandOutput("xdotool", { "getactivewindow", "getwindowname" }).trimmed() == "xmessage"
                && stackedAbove("xmessage", "Tavirel Stats");
        }, 10);
    };
    ASSERT_TRUE(otherIsActiveOnTop()) << "the other program's window takes the focus";
    const std::optional<QRect> stats = shownWindowNamed("Tavirel Stats");
    const std::optional<QRect> other = shownWindowNamed("xmessage");
    ASSERT_TRUE(stats && other && other->contains(*stats)) << "the other window covers the Stats window";
    const struct {
        const char* road;
        std::function<void()> ask;
    } roads[] = {
        { "a tray click", clickTheIcon },
        { "a second start", [&] { ASSERT_TRUE(secondStartEnds()); } },
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.road);
        commandOutput("xdotool", { "search", "--name", "^xmessage$", "windowactivate" });
        ASSERT_TRUE(otherIsActiveOnTop());
        road.ask();
        EXPECT_TRUE(statsIsActive()) << "the Stats window becomes the active window";
        EXPECT_TRUE(pollUntil([] { return stackedAbove("Tavirel Stats", "xmessage"); }, 10)) << "above the other window";
        EXPECT_FALSE(popupShows(1)) << "in place of the popup";
    }

    const auto minimiseStats = [] {
        commandOutput("xdotool", { "search", "--name", "^Tavirel Stats$", "windowminimize" });
        return pollUntil([] { return !shownWindowNamed("Tavirel Stats"); }, 10);
    };
    const auto sendStatsToDesktop = [](int desktop) {
        commandOutput("xdotool", { "search", "--name", "^Tavirel Stats$", "set_desktop_for_window", "%@", QString::number(desktop) });
        return pollUntil([] { return !shownWindowNamed("Tavirel Stats"); }, 10);
    };
    const struct {
        const char* what;
        std::function<bool()> takeOutOfSight;
    } outOfSight[] = {
        { "minimised", minimiseStats },
        { "on another desktop", [&] { return sendStatsToDesktop(1); } },
    };
    for (const auto& state : outOfSight) {
        SCOPED_TRACE(state.what);
        ASSERT_TRUE(state.takeOutOfSight()) << "the window manager takes the Stats window out of sight";
        clickTheIcon();
        EXPECT_TRUE(popupShows(10)) << "a tray click shows the popup";
        clickAt(QPoint(100, 700));
        ASSERT_TRUE(pollUntil([] { return !windowOfSize(popupSize); }, 10));

        ASSERT_TRUE(secondStartEnds());
        EXPECT_TRUE(popupShows(10)) << "a second start shows the popup";

        // Open brings the window back, in front.
        ASSERT_TRUE(openStatsFromThePopup()) << "Open brings the Stats window back";
        EXPECT_TRUE(statsIsActive()) << "and makes it the active window";
    }

    ProgramRun::signal(tavirel, SIGTERM);
    ASSERT_TRUE(tavirel.waitForFinished(20000));
    EXPECT_EQ(tavirel.exitCode(), 0);
}
