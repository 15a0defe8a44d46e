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
        ASSERT_TRUE(run.waitForError(program, "Created visible system tray status item")) << run.errors(program).toStdString();
        EXPECT_FALSE(run.settings().contains("usageStats.v1"));
        ProgramRun::signal(program, signalNumber);
        ASSERT_TRUE(program.waitForFinished(20000)) << signalNumber;
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << signalNumber;
        EXPECT_EQ(program.exitCode(), 0) << signalNumber;
        EXPECT_TRUE(run.settings().contains("usageStats.v1")) << signalNumber;
    }
}

TEST(ProgramSignals, WithoutAGraphicalSessionItSaysSoAndEnds)
{
    ProgramRun run;
    run.environment().remove("QT_QPA_PLATFORM");
    run.environment().remove("DISPLAY");
    run.environment().remove("WAYLAND_DISPLAY");
    QProcess& program = run.start();
    ASSERT_TRUE(program.waitForFinished(20000));
    EXPECT_EQ(program.exitCode(), 1);
    EXPECT_TRUE(run.errors(program).contains("Tavirel needs a graphical session"));
}
