// Space and Return on a control of a screen whose scale differs from the other screen's: a window of
// another program over it covers it there, however the other screen is scaled. The screens' scales are
// fixed when the toolkit starts, so the test runs itself again on an X server of its own with two
// screens side by side, the right one at scale 2.

#include "Views/Kit/ZeriKeyboardRule.h"

#include "support/ForeignWindow.h"
#include "support/KeyPresses.h"
#include "support/PollUntil.h"

#include <QApplication>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

// Xlib last: its macros would break the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

using namespace tavirel;
using tavirel::test::ForeignWindow;
using tavirel::test::pollUntil;
using tavirel::test::pressKey;

namespace {

constexpr const char* scaledScreensRun = "TAVIREL_TEST_SCALED_SCREENS_RUN";
constexpr int screenWidth = 1440;
constexpr int screenHeight = 900;

// An X server of the test's own, on the test services' display plus 1000 (plus 3000, 5000 … where that
// one is taken); the X tests of one run take turns, and other runs' services displays lie below 1000.
class ScaledScreensServer {
public:
    ScaledScreensServer()
    {
        const QByteArray services = qgetenv("DISPLAY");
        bool isNumber = false;
        const int base = services.mid(1).split('.').front().toInt(&isNumber);
        if (!services.startsWith(':') || !isNumber)
            return;
        int number = base + 1000;
        while (number < 10000 && QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
            number += 2000;
        name_ = QStringLiteral(":%1").arg(number);
        server_.start(QStringLiteral("Xvfb"), { name_, "-displayfd", "1", "-screen", "0",
                                                QStringLiteral("%1x%2x24").arg(2 * screenWidth).arg(screenHeight),
                                                "+extension", "RANDR", "-noreset", "-nolisten", "tcp" });
        QByteArray written;
        ready_ = server_.waitForStarted(5000) && pollUntil([&] {
            written += server_.readAllStandardOutput();
            return written.endsWith('\n');
        }, 10) && written.trimmed() == QByteArray::number(number) && splitIntoTwoScreens();
    }
    ~ScaledScreensServer()
    {
        server_.terminate();
        if (!server_.waitForFinished(5000))
            server_.kill();
        server_.waitForFinished(5000);
    }

    bool ready() const { return ready_; }
    QString name() const { return name_; }

private:
    // Two monitors side by side, LEFT on the server's one output and RIGHT beside it, as the toolkit
    // lists screens.
    bool splitIntoTwoScreens() const
    {
        Display* display = XOpenDisplay(name_.toLocal8Bit().constData());
        if (!display)
            return false;
        const Window root = DefaultRootWindow(display);
        XRRScreenResources* resources = XRRGetScreenResources(display, root);
        bool split = resources && resources->noutput > 0;
        if (split) {
            RROutput output = resources->outputs[0];
            XRRMonitorInfo left { };
            left.name = XInternAtom(display, "LEFT", False);
            left.primary = True;
            left.noutput = 1;
            left.outputs = &output;
            left.width = screenWidth;
            left.height = screenHeight;
            left.mwidth = 380;
            left.mheight = 240;
            XRRMonitorInfo right = left;
            right.name = XInternAtom(display, "RIGHT", False);
            right.primary = False;
            right.noutput = 0;
            right.outputs = nullptr;
            right.x = screenWidth;
            XRRSetMonitor(display, root, &left);
            XRRSetMonitor(display, root, &right);
            int count = 0;
            XRRMonitorInfo* monitors = XRRGetMonitors(display, root, True, &count);
            split = monitors && count == 2;
            XRRFreeMonitors(monitors);
        }
        if (resources)
            XRRFreeScreenResources(resources);
        XCloseDisplay(display);
        return split;
    }

    QString name_;
    QProcess server_;
    bool ready_ = false;
};

TEST(ZeriKeyboardRuleScreensX11Test, AWindowOverAControlOnAScreenOfScaleTwoCoversIt)
{
    if (!qEnvironmentVariableIsSet(scaledScreensRun)) {
        ScaledScreensServer server;
        ASSERT_TRUE(server.ready()) << "Xvfb with two RandR monitors did not start";
        QProcess run;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), server.name());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("QT_SCREEN_SCALE_FACTORS"), QStringLiteral("LEFT=1;RIGHT=2"));
        environment.remove(QStringLiteral("QT_SCALE_FACTOR"));
        environment.insert(QString::fromLatin1(scaledScreensRun), QStringLiteral("1"));
        run.setProcessEnvironment(environment);
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.start(QCoreApplication::applicationFilePath(),
                  { QStringLiteral("--gtest_filter=ZeriKeyboardRuleScreensX11Test.*") });
        ASSERT_TRUE(run.waitForFinished(60000));
        const QByteArray output = run.readAll();
        EXPECT_EQ(run.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
        return;
    }

    // The run on two screens.
    const QList<QScreen*> screens = QGuiApplication::screens();
    ASSERT_EQ(screens.size(), 2);
    QScreen* scaled = screens[0]->devicePixelRatio() == 2 ? screens[0] : screens[1];
    ASSERT_EQ(scaled->devicePixelRatio(), 2);
    ZeriKeyboardRule::install();
    QWidget window;
    auto* control = new QPushButton(QStringLiteral("control"), &window);
    control->setGeometry(20, 20, 140, 32);
    int presses = 0;
    QObject::connect(control, &QAbstractButton::clicked, [&] { ++presses; });
    window.setGeometry(QRect(scaled->geometry().topLeft() + QPoint(100, 100), QSize(300, 200)));
    window.show();
    window.activateWindow();
    ASSERT_TRUE(pollUntil([&] { return window.windowHandle()->isExposed() && window.isActiveWindow(); }));
    ASSERT_EQ(window.screen(), scaled);
    ZeriKeyboardRule::focus(control, Qt::TabFocusReason);
    QCoreApplication::processEvents();
    const auto pressesOfEachKey = [&] {
        const int before = presses;
        pressKey(&window, Qt::Key_Return);
        pressKey(&window, Qt::Key_Enter, Qt::KeypadModifier);
        pressKey(&window, Qt::Key_Space);
        return presses - before;
    };
    EXPECT_EQ(pressesOfEachKey(), 3) << "in sight on the scaled screen, each key presses the control";

    // The control in the server's pixels: the screen's corner stays where the server has it, and what
    // lies beyond it is twice as large.
    const QPoint corner = scaled->geometry().topLeft();
    const QRect onScreen(control->mapToGlobal(QPoint(0, 0)), control->size());
    const QRect inServerPixels(corner + (onScreen.topLeft() - corner) * 2, onScreen.size() * 2);
    auto other = std::make_unique<ForeignWindow>(inServerPixels.adjusted(-10, -10, 10, 10));
    ASSERT_TRUE(pollUntil([&] { return other->isMapped(); }));
    EXPECT_EQ(pressesOfEachKey(), 0) << "a key pressed the control under another program's window";
    other.reset();
}

} // namespace
