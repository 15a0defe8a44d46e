#include "Core/ModifierKey.h"

#include <gtest/gtest.h>

using namespace tavirel;

TEST(ModifierKey, DisplayLabelIsGlyphSpaceTitle)
{
    EXPECT_EQ(displayLabel(ModifierKey::shift), "\u21E7 Shift");
    EXPECT_EQ(displayLabel(ModifierKey::control), "\u2303 Control");
    EXPECT_EQ(displayLabel(ModifierKey::option), "\u2325 Option");
    EXPECT_EQ(displayLabel(ModifierKey::command), "\u2318 Command");
}
