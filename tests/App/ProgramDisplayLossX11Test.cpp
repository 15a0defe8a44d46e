#include "support/PollUntil.h"
#include "support/ProgramRun.h"

#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

using tavirel::test::pollUntil;
using tavirel::test::ProgramRun;

namespace {

// An X server of the test's own, with a tray, so that it can be taken away as a session's end does.
class PrivateDisplay {
public:
    PrivateDisplay()
    {
        // The server picks a free display and writes its number once it takes clients.
        server_.start(QStringLiteral("Xvfb"), { "-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp" });
        ready_ = server_.waitForStarted(5000) && pollUntil([&] {
            number_ += server_.readAllStandardOutput();
            return number_.endsWith('\n');
        }, 10);
        name_ = QStringLiteral(":%1").arg(QString::fromLatin1(number_.trimmed()));
        if (ready_ && !QStandardPaths::findExecutable(QStringLiteral("trayer")).isEmpty()) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert("DISPLAY", name_);
            tray_.setProcessEnvironment(environment);
            tray_.start(QStringLiteral("trayer"), { "--edge", "top", "--align", "right", "--widthtype", "request" });
        }
    }
    ~PrivateDisplay() { end(); }

    bool ready() const { return ready_; }
    QString name() const { return name_; }
    // The X server goes, and every client's connection breaks.
    void end()
    {
        for (QProcess* process : { &tray_, &server_ }) {
            if (process->state() != QProcess::NotRunning) {
                process->terminate();
                if (!process->waitForFinished(5000)) {
                    process->kill();
                    process->waitForFinished(5000);
                }
            }
        }
    }

private:
    QByteArray number_;
    QString name_;
    QProcess server_;
    QProcess tray_;
    bool ready_ = false;
};

} // namespace

// At a session's end the program is asked to end and the X server goes at once. Whichever comes first,
// the program ends without crashing: no thread of its own ends the process from under another, and no
// window is taken down on a display that is gone. The two arrive in a different order each time, so
// the session ends a few times over.
TEST(ProgramDisplayLoss, TheSessionsEndNeverCrashesTheProgram)
{
    for (const bool terminated : { true, false }) {
        for (int round = 0; round < 4; ++round) {
            PrivateDisplay display;
            ASSERT_TRUE(display.ready()) << "Xvfb did not start";
            ProgramRun run;
            run.completeTour();
            run.environment().insert("DISPLAY", display.name());
            run.environment().insert("QT_QPA_PLATFORM", "xcb");
            QProcess& program = run.start();
            // The click tap reads the display on a thread of its own: the thread that used to end the
            // process when the connection broke.
            ASSERT_TRUE(run.waitForError(program, "Mouse click interceptor installed")) << run.errors(program).toStdString();
            if (terminated)
                ProgramRun::signal(program, SIGTERM);
            display.end();
            ASSERT_TRUE(program.waitForFinished(20000));
            EXPECT_EQ(program.exitStatus(), QProcess::NormalExit)
                << (terminated ? "terminated, " : "") << "round " << round << ": " << run.errors(program).toStdString();
            EXPECT_FALSE(run.errors(program).contains("corrupted")) << run.errors(program).toStdString();
            // The toolkit's connection and ours break together: said once all the same.
            EXPECT_LE(run.errors(program).count("the display connection was lost"), 1) << run.errors(program).toStdString();
        }
    }
}
