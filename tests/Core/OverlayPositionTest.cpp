/*
 * Checks where an overlay panel's origin lands on a screen for each stored position, with y
 * growing upward from the screen's bottom edge. The cases pin down the rules: centred axes split
 * the free space equally, and edge positions keep a margin of 32 by default. Bottom rows keep at
 * least 96 from the bottom, and nothing is clamped to the screen.
 */
#include "Core/OverlayPosition.h"

#include <gtest/gtest.h>

using namespace tavirel;

namespace {

struct OriginCase {
    OverlayPosition position;
    ScreenPoint expected;
};

// A 1440 x 900 screen at the origin and a 200 x 200 panel with the default margin.
TEST(OverlayPosition, OriginsOnAScreenAtTheOrigin)
{
    const ScreenRect screen { 0, 0, 1440, 900 };
    // Bottom x is (1440 - 200) / 2 = 620, top y is 900 - 200 - 32 = 668, and centre y is (900 -
    // 200) / 2 = 350.
    const OriginCase cases[] = {
        { OverlayPosition::bottom, { 620, 96 } },
        { OverlayPosition::center, { 620, 350 } },
        { OverlayPosition::top, { 620, 668 } },
        { OverlayPosition::topLeading, { 32, 668 } },
        { OverlayPosition::topTrailing, { 1208, 668 } },
        { OverlayPosition::bottomLeading, { 32, 96 } },
        { OverlayPosition::bottomTrailing, { 1208, 96 } },
    };
    // Makes sure every position has a row, so a new position fails here until it is listed.
    ASSERT_EQ(std::size(cases), allCases<OverlayPosition>().size());
    for (const OriginCase& c : cases) {
        EXPECT_EQ(origin(c.position, screen, { 200, 200 }), c.expected) << storedName(c.position);
    }
}

// A second screen to the left of and below the main one (negative origin), with a wide short panel:
// every formula must start from the screen's own edges.
TEST(OverlayPosition, OriginsOnAnOffsetScreen)
{
    const ScreenRect screen { -1920, -200, 1920, 1080 };
    const ScreenSize panel { 300, 100 };
    // Each result equals the main-screen rule shifted by (-1920, -200): bottom y is -200 + 96 =
    // -104 and trailing x is -1920 + 1920 - 300 - 32 = -332.
    const OriginCase cases[] = {
        { OverlayPosition::bottom, { -1110, -104 } },
        { OverlayPosition::center, { -1110, 290 } },
        { OverlayPosition::top, { -1110, 748 } },
        { OverlayPosition::topLeading, { -1888, 748 } },
        { OverlayPosition::topTrailing, { -332, 748 } },
        { OverlayPosition::bottomLeading, { -1888, -104 } },
        { OverlayPosition::bottomTrailing, { -332, -104 } },
    };
    for (const OriginCase& c : cases) {
        EXPECT_EQ(origin(c.position, screen, panel), c.expected) << storedName(c.position);
    }
}

TEST(OverlayPosition, BottomRowsKeepTheLargerOfMarginAndClearance)
{
    const ScreenRect screen { 0, 0, 1440, 900 };
    // The fourth argument replaces the margin of 32 on both axes. Bottom rows take the larger of
    // it and 96, so 120 wins there while 10 gives way to 96; a top row uses 10 as it is.
    EXPECT_EQ(origin(OverlayPosition::bottomLeading, screen, { 200, 200 }, 120), (ScreenPoint { 120, 120 }));
    EXPECT_EQ(origin(OverlayPosition::bottom, screen, { 200, 200 }, 10), (ScreenPoint { 620, 96 }));
    EXPECT_EQ(origin(OverlayPosition::topTrailing, screen, { 200, 200 }, 10), (ScreenPoint { 1230, 690 }));
}

TEST(OverlayPosition, APanelLargerThanTheScreenIsNotClamped)
{
    const ScreenRect screen { 0, 0, 100, 100 };
    // The free space goes negative: (100 - 300) / 2 = -100 and 100 - 300 - 32 = -232.
    EXPECT_EQ(origin(OverlayPosition::center, screen, { 300, 300 }), (ScreenPoint { -100, -100 }));
    EXPECT_EQ(origin(OverlayPosition::topTrailing, screen, { 300, 300 }), (ScreenPoint { -232, -232 }));
}

TEST(OverlayPosition, TitleIsNotAStoredName)
{
    EXPECT_EQ(overlayPositionFromStoredName("Bottom Center"), std::nullopt);
    EXPECT_EQ(overlayPositionFromStoredName("bottomTrailing"), OverlayPosition::bottomTrailing);
}

} // namespace
