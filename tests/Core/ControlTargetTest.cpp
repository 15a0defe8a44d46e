/*
 * Checks that volume and brightness count as continuous targets and actions does not.
 */
#include "Core/ControlTarget.h"

#include <gtest/gtest.h>

using namespace tavirel;

TEST(ControlTarget, OnlyVolumeAndBrightnessCarryALevel)
{
    EXPECT_TRUE(isContinuous(ControlTarget::volume));
    EXPECT_TRUE(isContinuous(ControlTarget::brightness));
    EXPECT_FALSE(isContinuous(ControlTarget::actions));
}
