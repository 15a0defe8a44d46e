#include "support/FakeNotificationServer.h"
#include "support/ProgramRun.h"
#include "support/TestBusConnections.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

using tavirel::test::FakeNotificationServer;
using tavirel::test::pollUntil;
using tavirel::test::ProgramRun;
using tavirel::test::TestBusConnections;

namespace {

constexpr const char* started = "Created visible system tray status item";

// The next start sees the test bus as its session bus, or no session bus at all.
void onSessionBus(ProgramRun& run, bool testBus)
{
    run.environment().insert("QT_QPA_PLATFORM", "offscreen");
    run.environment().insert("QT_LOGGING_RULES", "com.kestrune.tavirel.StatusItem.debug=true");
    run.environment().insert("DBUS_SESSION_BUS_ADDRESS",
        testBus ? qEnvironmentVariable("DBUS_SYSTEM_BUS_ADDRESS") : QStringLiteral("unix:path=/nonexistent/session_bus"));
}

// Waits for the process to end while this test keeps answering on the bus (a notification server here
// must reply for the program to go on).
bool endsWithin(QProcess& process, double seconds)
{
    return pollUntil([&] { return process.state() == QProcess::NotRunning; }, seconds);
}

} // namespace

// Two programs on one settings folder would each save over the other's changes. Where the second start
// cannot hand over to the first (no session bus, or each on a bus of its own, as under two logins), it
// says so on the console and, where a notification service answers, on the desktop, and ends; the first
// keeps running and its file is untouched.
TEST(ProgramSettingsFolder, ASecondStartThatCannotReachTheFirstSaysSoAndEnds)
{
    TestBusConnections bus;
    FakeNotificationServer notifications;
    ASSERT_TRUE(notifications.serveOn(bus.connection("notifications")));
    const struct {
        const char* what;
        bool firstOnBus;
        bool secondOnBus;
    } cases[] = {
        { "no session bus", false, false },
        { "the first on a bus, the second on none", true, false },
        { "the first on no bus, the second on one with a notification service", false, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        notifications.summaries.clear();
        notifications.bodies.clear();
        ProgramRun run;
        run.completeTour();
        const QByteArray settings = run.settings();
        onSessionBus(run, c.firstOnBus);
        QProcess& first = run.start();
        ASSERT_TRUE(run.waitForError(first, started)) << run.errors(first).toStdString();

        onSessionBus(run, c.secondOnBus);
        QProcess& second = run.start();
        ASSERT_TRUE(endsWithin(second, 20)) << run.errors(second).toStdString();
        EXPECT_EQ(second.exitCode(), 1);
        const QString folder = QFileInfo(run.settingsPath()).path();
        const QString said = QStringLiteral("Tavirel (process %1) is already running with the settings in %2, and this "
                                            "start cannot reach it to open its popup.")
                                 .arg(first.processId())
                                 .arg(folder);
        EXPECT_TRUE(run.errors(second).contains(said)) << run.errors(second).toStdString();
        EXPECT_FALSE(run.errors(second).contains(started)) << "the second start built nothing";
        if (c.secondOnBus) {
            EXPECT_TRUE(notifications.summaries.contains("Tavirel is already running")) << notifications.summaries.join(", ").toStdString();
            EXPECT_TRUE(notifications.bodies.filter(said).size() == 1);
        }

        EXPECT_EQ(first.state(), QProcess::Running);
        EXPECT_EQ(run.settings(), settings) << "the first program's file is as it was";
        ProgramRun::signal(first, SIGTERM);
        ASSERT_TRUE(endsWithin(first, 20));
        EXPECT_EQ(first.exitCode(), 0);
    }
}

// The kernel lets go of the lock when its holder dies: the file a killed program leaves behind blocks
// nothing.
TEST(ProgramSettingsFolder, ALockLeftByAKilledProgramDoesNotBlockTheNextStart)
{
    ProgramRun run;
    run.completeTour();
    onSessionBus(run, false);
    QProcess& killed = run.start();
    ASSERT_TRUE(run.waitForError(killed, started));
    ProgramRun::signal(killed, SIGKILL);
    ASSERT_TRUE(killed.waitForFinished(20000));
    ASSERT_TRUE(QFileInfo::exists(QFileInfo(run.settingsPath()).path() + "/tavirel.lock"));

    QProcess& next = run.start();
    EXPECT_TRUE(run.waitForError(next, started)) << run.errors(next).toStdString();
    EXPECT_EQ(next.state(), QProcess::Running);
}

// A named pipe at the settings path once held the start in open() before the tray appeared. Now the
// program starts on defaults and says on the desktop, over the tour that opens, which file was kept
// aside, where and why.
TEST(ProgramSettingsFolder, ANamedPipeAtTheSettingsPathIsKeptAsideAndSaidOnTheDesktop)
{
    TestBusConnections bus;
    FakeNotificationServer notifications;
    ASSERT_TRUE(notifications.serveOn(bus.connection("notifications")));
    ProgramRun run;
    const QString path = run.settingsPath();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    onSessionBus(run, true);
    QProcess& program = run.start();
    ASSERT_TRUE(run.waitForError(program, started, 20)) << run.errors(program).toStdString();

    ASSERT_TRUE(pollUntil([&] { return notifications.summaries.contains("Settings Reset"); }, 20))
        << notifications.summaries.join(", ").toStdString();
    const QString body = notifications.bodies[int(notifications.summaries.indexOf("Settings Reset"))];
    const QStringList aside = QDir(QFileInfo(path).path()).entryList({ "com.kestrune.tavirel.json.corrupt-*" }, QDir::System);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(body, QStringLiteral("Tavirel could not use its settings file %1 (it is a named pipe, not a regular file), so "
                                   "it started with the default settings and statistics. The file was kept as %2.")
                        .arg(path, QFileInfo(path).path() + "/" + aside[0]));
    EXPECT_EQ(program.state(), QProcess::Running);
}
