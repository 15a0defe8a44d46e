#include "Views/Popover/StatusPopoverPlacement.h"

#include <gtest/gtest.h>

using namespace tavirel;
namespace Placement = StatusPopoverPlacement;

TEST(StatusPopoverPlacement, HangsUnderTheIconInsideTheFreeArea)
{
    const QSize size(460, 716);
    const QRect screen(0, 24, 1440, 876); // a panel on top
    struct Case {
        const char* what;
        QRect anchor;
        QRect area;
        QPoint topLeft;
    };
    const Case cases[] = {
        { "centred under the icon", QRect(600, 0, 22, 22), screen, QPoint(380, 26) },
        { "kept off the right edge", QRect(1410, 0, 22, 22), screen, QPoint(980, 26) },
        { "kept off the left edge", QRect(4, 0, 22, 22), screen, QPoint(0, 26) },
        { "above a tray at the bottom", QRect(1400, 876, 22, 22), QRect(0, 0, 1440, 876), QPoint(980, 156) },
        { "a short screen: aligned with its top", QRect(600, 0, 22, 22), QRect(0, 24, 1280, 696), QPoint(380, 24) },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Placement::topLeft(c.anchor, size, c.area), c.topLeft) << c.what;
}

TEST(StatusPopoverPlacement, AnchorAndScreen)
{
    EXPECT_EQ(Placement::anchor(QRect(10, 0, 22, 22), QPoint(500, 500)), QRect(10, 0, 22, 22));
    EXPECT_EQ(Placement::anchor(std::nullopt, QPoint(500, 500)), QRect(500, 500, 1, 1));
    EXPECT_EQ(Placement::anchor(QRect(), QPoint(5, 6)), QRect(5, 6, 1, 1));

    const std::vector<QRect> frames { QRect(0, 0, 1440, 900), QRect(1440, 0, 1920, 1080) };
    const std::vector<QRect> areas { QRect(0, 24, 1440, 876), QRect(1440, 0, 1920, 1040) };
    EXPECT_EQ(Placement::availableArea(QRect(2000, 5, 1, 1), frames, areas), areas[1]);
    EXPECT_EQ(Placement::availableArea(QRect(-50, 5, 1, 1), frames, areas), areas[0]) << "off every screen: the first";
    EXPECT_EQ(Placement::availableArea(QRect(0, 0, 1, 1), { }, { }), std::nullopt);
}
