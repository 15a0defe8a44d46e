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

// The lab takes the run only for exactly "1".
TEST(UILabConfiguration, EnabledOnlyForExactlyOne)
{
    const std::pair<const char*, bool> cases[] = { { "1", true }, { "0", false }, { "true", false }, { "01", false },
        { " 1", false }, { "", false } };
    for (const auto& [value, enabled] : cases) {
        setenv("TAVIREL_UI_LAB", value, 1);
        EXPECT_EQ(UILabConfiguration::isEnabled(), enabled) << value;
    }
    unsetenv("TAVIREL_UI_LAB");
    EXPECT_FALSE(UILabConfiguration::isEnabled());
}
