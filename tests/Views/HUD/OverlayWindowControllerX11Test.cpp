#include "Views/HUD/OverlayWindowController.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QThread>

#include <gtest/gtest.h>
#include "Platform/Display/SystemScreens.h"
#include "Platform/Time/VirtualScheduler.h"

using namespace tavirel;

namespace {

QImage grabDesktop()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

// Lets the X server and the compositor catch up, for at most five seconds, until `ready` holds.
QImage grabUntil(const std::function<bool(const QImage&)>& ready)
{
    QElapsedTimer waited;
    waited.start();
    QImage image;
    do {
        // Waits for the next event for up to 50 ms: the compositor's repaint is the signal, seen on the screen.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        image = grabDesktop();
    } while (!ready(image) && waited.elapsed() < 5000);
    return image;
}

} // namespace

// Under Xvfb with a compositor: the HUD shows at the chosen place on the screen under the pointer,
// its disc drawn and the panel's corners see-through.
TEST(OverlayWindowControllerX11Test, HUDSitsAtItsPlaceWithTranslucentCorners)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect visible = screen->availableGeometry();
    SystemScreens screens([visible] { return visible.center(); });
    VirtualScheduler scheduler;
    OverlayWindowController controller(scheduler, screens, nullptr, { }, [] { return false; }, [] { return true; });
    controller.setPosition(OverlayPosition::topLeading);

    const QImage before = grabUntil([](const QImage& image) { return !image.isNull(); });
    ASSERT_FALSE(before.isNull());

    controller.show(OverlaySnapshot(ControlTarget::volume, 0.25f, false, 0));
    scheduler.advance(0.4); // the appear animation is over; the hide deadline is not reached
    ASSERT_TRUE(controller.isVisible());

    const QRect square(visible.left() + 32, visible.top() + 32, 220, 220);
    const QPoint discPoint = square.center() + QPoint(-30, -50); // on the disc, clear of ring and text
    const QImage after = grabUntil([&](const QImage& image) { return image.pixel(discPoint) != before.pixel(discPoint); });
    QDir().mkpath(QStringLiteral(TAVIREL_RENDERS_DIR));
    after.copy(square.adjusted(-40, -40, 40, 40)).save(QStringLiteral(TAVIREL_RENDERS_DIR "/hud-x11-screenshot.png"));

    EXPECT_EQ(controller.panel()->geometry(), square.adjusted(-24, -24, 24, 24));
    EXPECT_NE(after.pixel(discPoint), before.pixel(discPoint)) << "the disc is on screen";
    // The solid look fills the disc with the window colour.
    QColor window = controller.hostingView()->palette().color(QPalette::Window);
    const QColor seen = QColor(after.pixel(discPoint));
    EXPECT_NEAR(seen.red(), window.red(), 12);
    EXPECT_NEAR(seen.green(), window.green(), 12);
    // The square's corners lie outside the disc and its shadow: the desktop shows through unchanged.
    const QRect panel = square.adjusted(-24, -24, 24, 24);
    for (const QPoint& corner : { panel.topLeft() + QPoint(2, 2), panel.topRight() + QPoint(-2, 2),
                                  square.topLeft() + QPoint(6, 6), square.topRight() + QPoint(-6, 6) })
        EXPECT_EQ(after.pixel(corner), before.pixel(corner)) << corner.x() << "," << corner.y();
    // Nothing is drawn beyond the panel.
    const QPoint beyond = panel.bottomRight() + QPoint(20, 20);
    EXPECT_EQ(after.pixel(beyond), before.pixel(beyond));
}
