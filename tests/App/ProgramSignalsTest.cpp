#include "support/ProgramRun.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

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
        EXPECT_TRUE(run.errors(program).contains(QStringLiteral("Signal %1: saving the statistics and quitting").arg(signalNumber)))
            << run.errors(program).toStdString();
    }
}

// A run that saves nothing (its settings folder is one that others may write into) says at a signal
// only that it quits.
TEST(ProgramSignals, ARunThatSavesNothingDoesNotSayItSaves)
{
    ProgramRun run;
    run.environment().insert("QT_QPA_PLATFORM", "offscreen");
    run.completeTour();
    const QByteArray settings = run.settings();
    ASSERT_EQ(::chmod(QFile::encodeName(QFileInfo(run.settingsPath()).path()).constData(), 0777), 0);
    QProcess& program = run.start();
    ASSERT_TRUE(run.waitForError(program, "so nothing is saved while it runs")) << run.errors(program).toStdString();
    ASSERT_TRUE(run.waitForError(program, "system tray status item")) << run.errors(program).toStdString();
    ProgramRun::signal(program, SIGTERM);
    ASSERT_TRUE(program.waitForFinished(20000));
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_TRUE(run.errors(program).contains("Signal 15: quitting (this run saves nothing)")) << run.errors(program).toStdString();
    EXPECT_FALSE(run.errors(program).contains("saving the statistics")) << run.errors(program).toStdString();
    EXPECT_EQ(run.settings(), settings);
}

// Without a display to show it on, whether none is named, what is named is no display, or no X server
// answers on the one named, the program says so in a sentence that names the display and ends with
// status 1: no toolkit abort.
TEST(ProgramSignals, WithoutAGraphicalSessionItSaysSoAndEnds)
{
    // A display no server holds now, far above those of the test services (below 1000), the display-loss
    // test's (a few thousand) and screen-look's, so that no parallel run can start one there meanwhile.
    QString unserved;
    for (int number = 20000; unserved.isEmpty() && number < 20100; ++number) {
        if (!QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)) && !QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
            unserved = QStringLiteral(":%1").arg(number);
    }
    ASSERT_FALSE(unserved.isEmpty());
    const struct {
        QString display; // empty: unset
        QString said;
    } cases[] = {
        { QString(), "Tavirel needs a graphical session: DISPLAY is not set, so there is no X display to show it on "
                     "(under Wayland, XWayland provides one).\n" },
        { unserved, "Tavirel needs a graphical session: no X server answers on the display " + unserved + " that DISPLAY names.\n" },
        { "unix", "Tavirel needs a graphical session: DISPLAY is set to unix, which is not the name of an X display "
                  "(such as :0, or :0.0 with its screen).\n" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.display.isEmpty() ? "unset" : c.display.toStdString());
        ProgramRun run;
        run.environment().remove("QT_QPA_PLATFORM");
        run.environment().remove("WAYLAND_DISPLAY");
        if (!c.display.isEmpty())
            run.environment().insert("DISPLAY", c.display);
        QProcess& program = run.start();
        ASSERT_TRUE(program.waitForFinished(20000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 1);
        EXPECT_EQ(run.errors(program), c.said);
    }
}
