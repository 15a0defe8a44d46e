#include "support/ProgramRun.h"

#include <gtest/gtest.h>

using tavirel::test::ProgramRun;

// Ending the program with a signal (the session's end, Ctrl+C, a closed terminal) saves the statistics
// and ends normally; the gate that refuses other requests never refuses these.
TEST(ProgramSignals, EachEndingSignalSavesTheStatisticsAndExitsWithZero)
{
    for (const int signalNumber : { SIGTERM, SIGINT, SIGHUP }) {
        ProgramRun run;
        run.environment().insert("QT_QPA_PLATFORM", "offscreen");
        QProcess& program = run.start();
        ASSERT_TRUE(run.waitForError(program, "system tray status item")) << run.errors(program).toStdString();
        EXPECT_FALSE(run.settings().contains("usageStats.v1"));
        ProgramRun::signal(program, signalNumber);
        ASSERT_TRUE(program.waitForFinished(20000)) << signalNumber;
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << signalNumber;
        EXPECT_EQ(program.exitCode(), 0) << signalNumber;
        EXPECT_TRUE(run.settings().contains("usageStats.v1")) << signalNumber;
    }
}

// Without a display to show it on, whether none is named or no X server answers on the one named, the
// program says so in a sentence that names the display and ends with status 1: no toolkit abort.
TEST(ProgramSignals, WithoutAGraphicalSessionItSaysSoAndEnds)
{
    const struct {
        const char* display; // null: unset
        const char* said;
    } cases[] = {
        { nullptr, "Tavirel needs a graphical session: DISPLAY is not set, so there is no X display to show it on "
                   "(under Wayland, XWayland provides one).\n" },
        // No server listens there: the test services use displays from 99 to 105.
        { ":187", "Tavirel needs a graphical session: no X server answers on the display :187 that DISPLAY names.\n" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.display ? c.display : "unset");
        ProgramRun run;
        run.environment().remove("QT_QPA_PLATFORM");
        run.environment().remove("WAYLAND_DISPLAY");
        if (c.display)
            run.environment().insert("DISPLAY", c.display);
        QProcess& program = run.start();
        ASSERT_TRUE(program.waitForFinished(20000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 1);
        EXPECT_EQ(run.errors(program).toStdString(), c.said);
    }
}
