#include "Platform/Log/Log.h"
#include "Platform/Display/Screens.h"

#include <gtest/gtest.h>
#include "Platform/Display/MemoryScreens.h"

using namespace tavirel;

namespace {

const ScreenFrames left { QRect(0, 0, 1440, 900), QRect(0, 25, 1440, 875) };
const ScreenFrames right { QRect(1440, -200, 1920, 1080), QRect(1440, -200, 1920, 1040) };

} // namespace

TEST(ScreensTest, PicksTheFirstScreenHoldingThePointerElseTheMainOne)
{
    struct Case {
        const char* name;
        QPoint cursor;
        std::optional<ScreenFrames> expected;
    };
    const Case cases[] = {
        { "inside the second", QPoint(2000, 300), right },
        { "on the shared edge: the first in list order", QPoint(1440, 100), left },
        { "on the last column of the second", QPoint(3360, 0), right },
        { "on the bottom edge of the first", QPoint(10, 900), left },
        { "off every screen: the main one", QPoint(-50, -50), left },
    };
    for (const Case& c : cases) {
        MemoryScreens screens({ left, right }, c.cursor);
        EXPECT_EQ(screens.screenUnderCursor(), c.expected) << c.name;
    }
}

TEST(ScreensTest, NoScreenAtAllIsLoggedOnce)
{
    // Once in a run: another test of this process may have said it already.
    Screens::forgetLoggedTroubleForTesting();
    Log::Capture capture;
    MemoryScreens none({ }, QPoint());
    EXPECT_FALSE(none.screenUnderCursor());
    EXPECT_FALSE(none.screenUnderCursor());
    EXPECT_EQ(capture.lines().filter(QStringLiteral("No screen")).size(), 1);
}

TEST(ScreensTest, AScreenWithoutAreaIsPassedOverAndLoggedOnce)
{
    // Once in a run: another test of this process may have said it already.
    Screens::forgetLoggedTroubleForTesting();
    Log::Capture capture;
    const ScreenFrames empty { QRect(0, 0, 0, 0), QRect(0, 0, 0, 0) };
    MemoryScreens screens({ empty, right }, QPoint(0, 0));
    // The pointer sits on the empty screen's only point; the main screen has no area either.
    EXPECT_FALSE(screens.screenUnderCursor());
    screens.setCursorPosition(QPoint(2000, 0));
    EXPECT_EQ(screens.screenUnderCursor(), right);
    EXPECT_EQ(capture.lines().filter(QStringLiteral("without area")).size(), 1);
}

TEST(ScreensTest, PlacementSpaceKeepsSizesAndTurnsUpIntoUp)
{
    const QRectF frame(100, 50, 800, 600);
    const ScreenRect placed = Screens::toPlacementSpace(frame);
    EXPECT_EQ(placed.width, 800);
    EXPECT_EQ(placed.height, 600);
    // The frame's bottom edge (y down: 650) is its lowest y in the y-up space.
    const QPointF onBottom = Screens::topLeftFromPlacementOrigin(ScreenPoint { placed.minX(), placed.minY() }, QSizeF(10, 10));
    EXPECT_EQ(onBottom, QPointF(100, 640));
    const QPointF onTop = Screens::topLeftFromPlacementOrigin(ScreenPoint { placed.minX(), placed.maxY() - 10 }, QSizeF(10, 10));
    EXPECT_EQ(onTop, QPointF(100, 50));
}
