/*
 * Starts the program twice on the test bus, drawing offscreen, and checks how the second start
 * behaves. In the first test the second start hands over to the running one: it ends with code 0,
 * builds no tray item, and the first one paints its popup. In the second test the first start is
 * killed with SIGKILL, and the next start must still build its tray item and keep running.
 */
#include "support/ProgramRun.h"

#include <gtest/gtest.h>

using tavirel::test::ProgramRun;

namespace {

// Two starts on one private session bus (the test bus), each drawing offscreen.
void onTheTestBus(ProgramRun& run)
{
    run.environment().insert("QT_QPA_PLATFORM", "offscreen");
    // The test's system bus serves as the session bus, so every start of one run shares a bus
    // where a later start can reach the first.
    run.environment().insert("DBUS_SESSION_BUS_ADDRESS", qEnvironmentVariable("DBUS_SYSTEM_BUS_ADDRESS"));
    // This logging turns on the "system tray status item" line that the tests wait for.
    run.environment().insert("QT_LOGGING_RULES", "com.kestrune.tavirel.StatusItem.debug=true");
    run.completeTour();
}

} // namespace

TEST(ProgramSecondLaunch, OpensTheFirstOnesPopupAndEndsWithZero)
{
    ProgramRun run;
    onTheTestBus(run);
    QProcess& first = run.start();
    ASSERT_TRUE(run.waitForError(first, "system tray status item")) << run.errors(first).toStdString();

    QProcess& second = run.start();
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(run.errors(second).contains("Tavirel is already running; it was asked to come forward: its Statistics window where that is open on this desktop and not minimised, else its popup."));
    EXPECT_FALSE(run.errors(second).contains("system tray status item")) << "the second start built nothing";
    // The first program's popup painting shows that it got the second start's request.
    EXPECT_TRUE(run.waitForError(first, "Popover first paint")) << run.errors(first).toStdString();

    ProgramRun::signal(first, SIGTERM);
    ASSERT_TRUE(first.waitForFinished(20000));
    EXPECT_EQ(first.exitCode(), 0);
}

TEST(ProgramSecondLaunch, ANameLeftByAKilledProgramDoesNotBlockTheNextStart)
{
    ProgramRun run;
    onTheTestBus(run);
    QProcess& crashed = run.start();
    ASSERT_TRUE(run.waitForError(crashed, "system tray status item"));
    // SIGKILL leaves the program no chance to give up its bus name itself, so the next start must
    // not be blocked by it.
    ProgramRun::signal(crashed, SIGKILL);
    ASSERT_TRUE(crashed.waitForFinished(20000));

    QProcess& next = run.start();
    EXPECT_TRUE(run.waitForError(next, "system tray status item")) << run.errors(next).toStdString();
    EXPECT_EQ(next.state(), QProcess::Running);
}
