/*
 * Checks that the effective HUD appearance is the preferred mode unless either desktop flag is
 * set, which forces solid.
 */
#include "Core/HUDAppearanceMode.h"

#include <gtest/gtest.h>

using namespace tavirel;

TEST(HUDAppearanceMode, EffectiveTurnsSolidWhenTheDesktopAsksForIt)
{
    // Each mode is tried against all four flag combinations, and one short title is checked
    // afterwards.
    for (HUDAppearanceMode preferred : allCases<HUDAppearanceMode>()) {
        SCOPED_TRACE(std::string(storedName(preferred)));
        EXPECT_EQ(effective(preferred, false, false), preferred);
        EXPECT_EQ(effective(preferred, true, false), HUDAppearanceMode::solid);
        EXPECT_EQ(effective(preferred, false, true), HUDAppearanceMode::solid);
        EXPECT_EQ(effective(preferred, true, true), HUDAppearanceMode::solid);
    }
    EXPECT_EQ(shortTitle(HUDAppearanceMode::frostedGlass), "Frosted");
}
