#include "Core/UILabConfiguration.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace tavirel;

// Read afresh at every call: setting, emptying and removing the variable show at once.
TEST(UILabConfiguration, SnapshotFollowsThePresenceOfTheVariable)
{
    unsetenv("TAVIREL_UI_LAB_SNAPSHOT");
    EXPECT_FALSE(UILabConfiguration::isSnapshot());
    setenv("TAVIREL_UI_LAB_SNAPSHOT", "/tmp/out.png", 1);
    EXPECT_TRUE(UILabConfiguration::isSnapshot());
    setenv("TAVIREL_UI_LAB_SNAPSHOT", "", 1);
    EXPECT_TRUE(UILabConfiguration::isSnapshot());
    unsetenv("TAVIREL_UI_LAB_SNAPSHOT");
    EXPECT_FALSE(UILabConfiguration::isSnapshot());
}
