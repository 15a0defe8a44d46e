#include "Platform/Keys/UinputKeyEvents.h"
#include "Platform/Session/PrivacyAccessTouchpadNodes.h"
#include "Stores/TavirelModel.h"
#include "support/ProgramRun.h"

#include <gtest/gtest.h>

using namespace tavirel;
using tavirel::test::ProgramRun;

// A start says on the console, once each, what keeps the gestures from working as the popup's cards do.
// The program here has no X display, so Key Control is missing unless /dev/uinput can be written, and the
// defaults' three-finger gesture sends the Play/Pause media key; whether a touchpad is connected is this
// machine's own answer.
TEST(ProgramStart, SaysOnTheConsoleWhatKeepsTheGesturesFromWorking)
{
    const QString noTouchpad = QString::fromLatin1(TavirelModel::noTouchpadConsoleLine);
    const QString noKeyControl = TavirelModel::keyControlMissingConsoleLine({ true, false });
    const bool touchpadMissing = touchpadEventNodes().isEmpty();
    const bool keyControlMissing = UinputKeyEvents::create() == nullptr;

    ProgramRun run;
    run.environment().insert("QT_QPA_PLATFORM", "offscreen");
    run.completeTour();
    QProcess& program = run.start();
    ASSERT_TRUE(run.waitForError(program, "system tray status item")) << run.errors(program).toStdString();
    for (const auto& [missing, line] : { std::pair(touchpadMissing, noTouchpad), std::pair(keyControlMissing, noKeyControl) }) {
        if (missing) {
            EXPECT_TRUE(run.waitForError(program, line)) << run.errors(program).toStdString();
        }
    }
    ProgramRun::signal(program, SIGTERM);
    ASSERT_TRUE(program.waitForFinished(20000));
    const QString said = run.errors(program);
    EXPECT_EQ(said.count(noTouchpad + '\n'), touchpadMissing ? 1 : 0) << said.toStdString();
    EXPECT_EQ(said.count(noKeyControl + '\n'), keyControlMissing ? 1 : 0) << said.toStdString();
}
