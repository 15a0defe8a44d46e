#include "support/ProgramRun.h"

#include <QElapsedTimer>
#include <QRect>
#include <QRegularExpression>

#include <functional>

#include <gtest/gtest.h>

using tavirel::test::pollUntil;
using tavirel::test::ProgramRun;

namespace {

QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The visible windows named "Tavirel", by their frames on screen.
std::vector<QRect> visibleTavirelWindows()
{
    std::vector<QRect> frames;
    // The whole tree, embedded tray icons included (a search by name passes them over).
    QStringList ids;
    const QRegularExpression line(QStringLiteral("^\\s*(0x[0-9a-f]+) \"Tavirel\":"));
    for (const QString& entry : run("xwininfo", { "-root", "-tree" }).split('\n')) {
        const auto match = line.match(entry);
        if (match.hasMatch())
            ids << match.captured(1);
    }
    for (const QString& id : ids) {
        const QString info = run("xwininfo", { "-id", id });
        auto number = [&](const char* label) {
            const auto match = QRegularExpression(QStringLiteral("%1:\\s+(-?\\d+)").arg(QLatin1String(label))).match(info);
            return match.hasMatch() ? match.captured(1).toInt() : -1;
        };
        if (info.contains("Map State: IsViewable"))
            frames.emplace_back(number("Absolute upper-left X"), number("Absolute upper-left Y"), number("Width"), number("Height"));
    }
    return frames;
}

// The window named `title` that the screen shows (a window manager's frame around it counts as shown).
std::optional<QRect> shownWindowNamed(const QString& title)
{
    const QString info = run("xwininfo", { "-name", title });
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
        return run("xdotool", { "search", "--name", QStringLiteral("^%1$").arg(name) }).section(QLatin1Char('\n'), 0, 0).toULongLong();
    };
    QList<qulonglong> stacking;
    for (const QString& id : run("xprop", { "-root", "_NET_CLIENT_LIST_STACKING" }).section(QLatin1Char('#'), 1).split(QLatin1Char(',')))
        stacking << id.trimmed().toULongLong(nullptr, 16);
    const qsizetype up = stacking.indexOf(idOf(upper));
    const qsizetype down = stacking.indexOf(idOf(lower));
    return up >= 0 && down >= 0 && up > down;
}

std::optional<QRect> windowOfSize(const QSize& size)
{
    for (const QRect& frame : visibleTavirelWindows())
        if (frame.size() == size)
            return frame;
    return std::nullopt;
}

std::optional<QRect> trayIcon()
{
    for (const QRect& frame : visibleTavirelWindows())
        if (frame.width() > 0 && frame.width() <= 64 && frame.height() <= 64)
            return frame;
    return std::nullopt;
}

// The tray icon once it holds still for half a second: as a tray (and a window manager around it) takes
// the icon in, its window shows for a moment elsewhere.
std::optional<QRect> settledTrayIcon()
{
    std::optional<QRect> last;
    QElapsedTimer still;
    still.start();
    pollUntil([&] {
        const std::optional<QRect> now = trayIcon();
        if (now != last) {
            last = now;
            still.restart();
        }
        return last && still.elapsed() >= 500;
    }, 20);
    return last;
}

void clickAt(const QPoint& point)
{
    run("xdotool", { "mousemove", QString::number(point.x()), QString::number(point.y()), "click", "1" });
}

const QSize popupSize(460, 716);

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
    ASSERT_TRUE(pollUntil([] { return run("xprop", { "-root", "_NET_SUPPORTING_WM_CHECK" }).contains("window id"); }, 10))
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
        return pollUntil([] { return run("xdotool", { "getactivewindow", "getwindowname" }).trimmed() == "Tavirel Stats"; }, 10);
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
            return run("xdotool", { "getactivewindow", "getwindowname" }).trimmed() == "xmessage"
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
        run("xdotool", { "search", "--name", "^xmessage$", "windowactivate" });
        ASSERT_TRUE(otherIsActiveOnTop());
        road.ask();
        EXPECT_TRUE(statsIsActive()) << "the Stats window becomes the active window";
        EXPECT_TRUE(pollUntil([] { return stackedAbove("Tavirel Stats", "xmessage"); }, 10)) << "above the other window";
        EXPECT_FALSE(popupShows(1)) << "in place of the popup";
    }

    const auto minimiseStats = [] {
        run("xdotool", { "search", "--name", "^Tavirel Stats$", "windowminimize" });
        return pollUntil([] { return !shownWindowNamed("Tavirel Stats"); }, 10);
    };
    const auto sendStatsToDesktop = [](int desktop) {
        run("xdotool", { "search", "--name", "^Tavirel Stats$", "set_desktop_for_window", "%@", QString::number(desktop) });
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
