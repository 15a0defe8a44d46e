// The end of the real program on the test display, after keys in each of its windows: by a signal (a
// logout's SIGTERM or SIGHUP, Ctrl+C's SIGINT) as by Quit, the end runs whole, with status 0 and no
// signal, whatever window holds the focus ring and whatever further signal comes meanwhile.

#include "support/ProgramRun.h"
#include "support/ProgramWindows.h"
#include "support/Xdotool.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>

using namespace tavirel::test;

namespace {

constexpr const char* ringLine = "The focus ring shows around ";

// A start on the test display that tells where the focus ring goes.
QProcess& startOnDisplay(ProgramRun& run)
{
    run.useDisplay();
    run.environment().insert("QT_QPA_PLATFORM", "xcb");
    run.environment().insert("QT_LOGGING_RULES", "com.kestrune.tavirel.FocusRing.debug=true");
    return run.start();
}

// The controls the ring has come to, in order.
QStringList ringedSoFar(ProgramRun& run, QProcess& program)
{
    QStringList names;
    for (const QString& line : run.errors(program).split('\n'))
        if (const qsizetype at = line.indexOf(QLatin1String(ringLine)); at >= 0)
            names << line.mid(at + qsizetype(std::strlen(ringLine)));
    return names;
}

// Presses `key` and waits for the ring to come to a control: its name, or nothing when it does not.
QString pressForRing(ProgramRun& run, QProcess& program, const QString& key)
{
    const qsizetype before = ringedSoFar(run, program).size();
    if (!xdotool({ "key", key }))
        return { };
    QStringList now;
    pollUntil([&] { return (now = ringedSoFar(run, program)).size() > before; }, 10);
    return now.size() > before ? now.constLast() : QString();
}

// Presses `key` until the ring surrounds the control named `name`.
bool ringAround(ProgramRun& run, QProcess& program, const QString& key, const QString& name)
{
    for (int presses = 0; presses < 40; ++presses) {
        const QString ringed = pressForRing(run, program, key);
        if (ringed.isEmpty())
            return false;
        if (ringed == name)
            return true;
    }
    return false;
}

// The window that has the keyboard: its title and size.
struct Focused {
    QString title;
    QSize size;
};

Focused focusedWindow()
{
    const QStringList lines = commandOutput("xdotool", { "getwindowfocus", "getwindowname", "getwindowgeometry" }).split('\n');
    const auto geometry = QRegularExpression(QStringLiteral("Geometry: (\\d+)x(\\d+)")).match(lines.join('\n'));
    return { lines.value(0), geometry.hasMatch() ? QSize(geometry.captured(1).toInt(), geometry.captured(2).toInt()) : QSize() };
}

bool waitForFocusIn(const QString& title, std::optional<QSize> size = std::nullopt)
{
    return pollUntil([&] {
        const Focused focused = focusedWindow();
        return focused.title == title && (!size || focused.size == *size);
    }, 20);
}

// The tour's window covers the test display's screen.
const QSize screenSize(1440, 900);

// The popup, opened by a click on the tray icon, with the keyboard.
bool openPopup()
{
    const std::optional<QRect> icon = settledTrayIcon();
    if (!icon)
        return false;
    clickAt(icon->center());
    return waitForFocusIn("Tavirel", popupSize);
}

// The popup's Settings page, by keys: Shift+Tab comes round the footer (More, Settings) first.
bool openSettingsPage(ProgramRun& run, QProcess& program)
{
    return openPopup() && ringAround(run, program, "shift+Tab", "Settings") && pressForRing(run, program, "space") == "Back";
}

// From the popup's Settings page, by keys: the ring to `control`, Space, and once the window it opens
// has the keyboard (`opened`), a Tab there, which rings a control of that window.
::testing::AssertionResult tabInWindowOpenedFromSettings(ProgramRun& run, QProcess& program, const QString& control,
    const std::function<bool()>& opened)
{
    if (!openSettingsPage(run, program) || !ringAround(run, program, "Tab", control))
        return ::testing::AssertionFailure() << "no way to " << control.toStdString();
    xdotool({ "key", "space" });
    if (!pollUntil(opened, 20))
        return ::testing::AssertionFailure() << control.toStdString() << " opened no window that took the keyboard";
    if (const QString ringed = pressForRing(run, program, "Tab"); ringed.isEmpty())
        return ::testing::AssertionFailure() << "a Tab there rang nothing";
    return ::testing::AssertionSuccess();
}

// Ends the program with `first`, then with `further` (if any) again and again, each a few milliseconds
// after the last, until the process has gone; true when it ended by itself with status 0.
::testing::AssertionResult endsWithZero(ProgramRun& run, QProcess& program, int first, std::optional<int> further = std::nullopt)
{
    ProgramRun::signal(program, first);
    if (further) {
        // The end has begun once it says so; the further signals come during the rest of it.
        run.waitForError(program, "quitting", 20);
        while (program.state() != QProcess::NotRunning && !program.waitForFinished(5))
            ProgramRun::signal(program, *further);
    }
    if (program.state() != QProcess::NotRunning && !program.waitForFinished(20000))
        return ::testing::AssertionFailure() << "still running:\n" << run.errors(program).toStdString();
    if (program.exitStatus() != QProcess::NormalExit || program.exitCode() != 0)
        return ::testing::AssertionFailure() << (program.exitStatus() == QProcess::NormalExit ? "status " : "killed by signal ")
                                             << program.exitCode() << ":\n" << run.errors(program).toStdString();
    return ::testing::AssertionSuccess();
}

} // namespace

// The first start's tour, one Tab (the ring comes to Get Started, which the step's opening focused),
// then the session's end or Ctrl+C.
TEST(ProgramEnd, TheTourWithItsRingEndsWithStatusZeroOnEachSignal)
{
    for (const int signalNumber : { SIGTERM, SIGHUP, SIGINT }) {
        SCOPED_TRACE(signalNumber);
        ProgramRun run;
        QProcess& program = startOnDisplay(run);
        ASSERT_TRUE(waitForFocusIn("Tavirel", screenSize)) << "the tour did not open\n" << run.errors(program).toStdString();
        ASSERT_EQ(pressForRing(run, program, "Tab"), "Get Started") << run.errors(program).toStdString();
        EXPECT_TRUE(endsWithZero(run, program, signalNumber));
    }
}

// The same with the ring in each other window of the program, each reached by keys from the popup, and
// with the program's own Quit. Each row ends with another of the signals.
TEST(ProgramEnd, EveryWindowWithItsRingEndsWithStatusZero)
{
    const struct {
        const char* what;
        std::function<::testing::AssertionResult(ProgramRun&, QProcess&)> reach;
        int signalNumber; // 0: Quit
    } cases[] = {
        { "the popup", [](ProgramRun& run, QProcess& program) {
              if (!openPopup())
                  return ::testing::AssertionFailure() << "the popup did not open";
              return ::testing::AssertionResult(pressForRing(run, program, "Tab") == "Enable Tavirel");
          },
          SIGTERM },
        // It holds no control of its own for the ring: the ring stays in the popup it was opened from.
        { "the Statistics window", [](ProgramRun& run, QProcess& program) {
              if (!openPopup() || !ringAround(run, program, "shift+Tab", "Stats") || pressForRing(run, program, "space") != "Back"
                  || !ringAround(run, program, "Tab", "Open in Window"))
                  return ::testing::AssertionFailure() << "no way to Open in Window";
              xdotool({ "key", "space" });
              if (!waitForFocusIn("Tavirel Stats"))
                  return ::testing::AssertionFailure() << "the Statistics window did not take the keyboard";
              return ::testing::AssertionResult(xdotool({ "key", "Tab", "Page_Down" }));
          },
          SIGHUP },
        { "a help panel", [](ProgramRun& run, QProcess& program) {
              return tabInWindowOpenedFromSettings(run, program, "Open Permission Help",
                  [] { return focusedWindow().title.startsWith("Tavirel \u2014 "); });
          },
          SIGINT },
        { "the save dialog", [](ProgramRun& run, QProcess& program) {
              return tabInWindowOpenedFromSettings(run, program, "Export Statistics\u2026",
                  [] { return focusedWindow().title == "Save As"; });
          },
          SIGTERM },
        { "the tour opened by Replay Onboarding", [](ProgramRun& run, QProcess& program) {
              return tabInWindowOpenedFromSettings(run, program, "Replay Onboarding", [] {
                  const Focused focused = focusedWindow();
                  return focused.title == "Tavirel" && focused.size == screenSize;
              });
          },
          SIGHUP },
        { "Quit from the popup's More menu", [](ProgramRun& run, QProcess& program) {
              if (!openPopup() || !ringAround(run, program, "shift+Tab", "More"))
                  return ::testing::AssertionFailure() << "no way to the More menu";
              xdotool({ "key", "space" });
              // The menu shows beside the popup and the tray icon, and holds the keyboard while it is open:
              // its last item is Quit Tavirel.
              if (!pollUntil([] {
                      const std::vector<QRect> windows = visibleTavirelWindows();
                      return std::any_of(windows.begin(), windows.end(),
                          [](const QRect& w) { return w.size() != popupSize && w.width() > 64; });
                  }, 20))
                  return ::testing::AssertionFailure() << "the More menu did not open";
              return ::testing::AssertionResult(xdotool({ "key", "Up", "Return" }));
          },
          0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramRun run;
        run.completeTour();
        QProcess& program = startOnDisplay(run);
        ASSERT_TRUE(run.waitForError(program, "Created visible system tray status item")) << run.errors(program).toStdString();
        const ::testing::AssertionResult reached = c.reach(run, program);
        EXPECT_TRUE(reached) << run.errors(program).toStdString();
        if (!reached) {
            ProgramRun::signal(program, SIGKILL);
            continue;
        }
        if (c.signalNumber == 0) {
            EXPECT_TRUE(program.waitForFinished(20000)) << "Quit did not end it";
            EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << run.errors(program).toStdString();
            EXPECT_EQ(program.exitCode(), 0);
        } else {
            EXPECT_TRUE(endsWithZero(run, program, c.signalNumber));
        }
        EXPECT_TRUE(run.settings().contains("usageStats.v1")) << "the end ran whole";
    }
}

// A session manager that sends SIGTERM and then SIGHUP, or Ctrl+C pressed twice: the further signals,
// however many arrive during the end, are ignored until the process has gone.
TEST(ProgramEnd, AFurtherSignalDuringTheEndIsIgnored)
{
    const struct {
        int first;
        int further;
    } cases[] = { { SIGTERM, SIGHUP }, { SIGINT, SIGINT } };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 then %2").arg(c.first).arg(c.further).toStdString());
        ProgramRun run;
        QProcess& program = startOnDisplay(run);
        ASSERT_TRUE(waitForFocusIn("Tavirel", screenSize)) << "the tour did not open\n" << run.errors(program).toStdString();
        ASSERT_EQ(pressForRing(run, program, "Tab"), "Get Started") << run.errors(program).toStdString();
        EXPECT_TRUE(endsWithZero(run, program, c.first, c.further));
        EXPECT_TRUE(run.settings().contains("usageStats.v1")) << "the end ran whole";
    }
}
