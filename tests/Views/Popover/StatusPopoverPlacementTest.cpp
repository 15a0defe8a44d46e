/*
 * Checks StatusPopoverPlacement's functions against tables of anchors, free areas and expected
 * frames. topLeft centres a popup of given size on the anchor, under it or over it, and keeps it
 * inside the free area. fittedHeight shortens the popup where the area has no room for its
 * preferred height. anchor takes the icon's rectangle or a one-point one at the pointer, and
 * availableArea picks the free area of the screen holding the anchor.
 */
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
    // First case: the icon's centre x is 600 + (22 − 1) / 2 = 610, less half the width 230 gives
    // 380; the icon ends at 22 and the popup starts 4 points lower, at 26. Second case: 1420 − 230
    // = 1190 would end at 1650, past 1440, so x becomes 1440 − 460 = 980.
    const Case cases[] = {
        { "centred under the icon", QRect(600, 0, 22, 22), screen, QPoint(380, 26) },
        { "kept off the right edge", QRect(1410, 0, 22, 22), screen, QPoint(980, 26) },
        { "kept off the left edge", QRect(4, 0, 22, 22), screen, QPoint(0, 26) },
        { "above a tray at the bottom", QRect(1400, 876, 22, 22), QRect(0, 0, 1440, 876), QPoint(980, 156) },
        { "a short screen: aligned with its top", QRect(600, 0, 22, 22), QRect(0, 24, 1280, 696), QPoint(380, 24) },
    };
    // Over a bottom tray the popup ends 4 points above the icon: 876 − 4 − 716 = 156.
    for (const Case& c : cases)
        EXPECT_EQ(Placement::topLeft(c.anchor, size, c.area), c.topLeft) << c.what;
}

// The window's frame on screens of every kind: the full height wherever it fits beside the icon; on a
// short screen never beyond the free area, hanging under or over the tray icon where there is room, as
// tall as the free area beside a side panel or over the pointer.
TEST(StatusPopoverPlacement, AShortScreenGetsAShorterPopupInsideItsFreeArea)
{
    const int preferred = 716;
    // The case with a 240-point-high area shows the area wins over this least height: the popup
    // gets 240.
    const int minimum = 300;
    struct Case {
        const char* what;
        QRect anchor;
        bool isIcon;
        QRect area;
        QRect frame;
    };
    // In the 1024 × 600 case the icon ends at 22, so the popup starts at 26 and gets 600 − 26 =
    // 574 points; the centre 1000 less 230 would end at 1230, past 1024, so x is clamped to 1024 −
    // 460 = 564.
    const Case cases[] = {
        { "room under the icon: unchanged", QRect(1400, 0, 22, 22), true, QRect(0, 24, 1440, 876), QRect(980, 26, 460, 716) },
        { "room over a tray at the bottom: unchanged", QRect(1400, 876, 22, 22), true, QRect(0, 0, 1440, 876),
            QRect(980, 156, 460, 716) },
        { "1024 × 600 with no strut: under the icon to the screen's bottom", QRect(990, 0, 22, 22), true,
            QRect(0, 0, 1024, 600), QRect(564, 26, 460, 574) },
        { "1280 × 720 under a 32-point bar with its strut", QRect(1240, 5, 22, 22), true, QRect(0, 32, 1280, 688),
            QRect(820, 32, 460, 688) },
        { "the same bar without a strut: under the icon, not over the bar", QRect(1240, 5, 22, 22), true,
            QRect(0, 0, 1280, 720), QRect(820, 31, 460, 689) },
        { "960 × 600 (1440 × 900 at scale 1.5)", QRect(940, 0, 16, 16), true, QRect(0, 0, 960, 600),
            QRect(500, 20, 460, 580) },
        { "a short screen's bottom panel with its strut, the icon lower than the gap", QRect(990, 574, 22, 22), true,
            QRect(0, 0, 1024, 568), QRect(564, 0, 460, 568) },
        { "a side panel with its strut: beside it, as tall as the free area", QRect(13, 300, 22, 22), true,
            QRect(48, 0, 976, 600), QRect(48, 0, 460, 600) },
        { "an icon halfway down with no room either side: over it", QRect(0, 280, 22, 22), true, QRect(0, 0, 1024, 600),
            QRect(0, 0, 460, 600) },
        { "the pointer mid-screen: over it, as tall as the screen", QRect(500, 300, 1, 1), false, QRect(0, 0, 1024, 600),
            QRect(270, 0, 460, 600) },
        { "the pointer mid-screen where the popup fits the screen: unchanged", QRect(700, 450, 1, 1), false,
            QRect(0, 0, 1440, 900), QRect(470, 184, 460, 716) },
        { "a screen shorter than the least height", QRect(780, 0, 20, 20), true, QRect(0, 0, 800, 240),
            QRect(340, 0, 460, 240) },
    };
    for (const Case& c : cases) {
        // isIcon is false only for the pointer cases, where the anchor is a one-point rectangle.
        const int height = Placement::fittedHeight(c.anchor, c.isIcon, preferred, minimum, c.area);
        const QSize size(460, height);
        EXPECT_EQ(QRect(Placement::topLeft(c.anchor, size, c.area), size), c.frame) << c.what;
        // Every fitted frame, shortened or not, lies wholly inside the free area.
        EXPECT_TRUE(c.area.contains(c.frame)) << c.what;
    }
}

TEST(StatusPopoverPlacement, AnchorAndScreen)
{
    // A valid icon rectangle is used as given; a missing one or a null QRect falls back to a 1×1
    // rectangle at the pointer.
    EXPECT_EQ(Placement::anchor(QRect(10, 0, 22, 22), QPoint(500, 500)), QRect(10, 0, 22, 22));
    EXPECT_EQ(Placement::anchor(std::nullopt, QPoint(500, 500)), QRect(500, 500, 1, 1));
    EXPECT_EQ(Placement::anchor(QRect(), QPoint(5, 6)), QRect(5, 6, 1, 1));

    const std::vector<QRect> frames { QRect(0, 0, 1440, 900), QRect(1440, 0, 1920, 1080) };
    const std::vector<QRect> areas { QRect(0, 24, 1440, 876), QRect(1440, 0, 1920, 1040) };
    // x 2000 lies inside the second frame, which spans 1440 to 3359, so that screen's area is
    // returned.
    EXPECT_EQ(Placement::availableArea(QRect(2000, 5, 1, 1), frames, areas), areas[1]);
    EXPECT_EQ(Placement::availableArea(QRect(-50, 5, 1, 1), frames, areas), areas[0]) << "off every screen: the first";
    // With no screens there is no area to return.
    EXPECT_EQ(Placement::availableArea(QRect(0, 0, 1, 1), { }, { }), std::nullopt);
}
