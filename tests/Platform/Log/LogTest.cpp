#include "Platform/Log/Log.h"

#include <gtest/gtest.h>

using namespace tavirel;

TEST(Log, CategoryLinesAndConsoleLinesAreCapturedAsWritten)
{
    Log::Capture capture;
    Log::info("Gesture", QStringLiteral("Applying %1 degrees"));
    Log::debug("Gesture", QStringLiteral("hidden below the info level"));
    Log::console(QStringLiteral("Tavirel volume update failed: %s%n"));
    EXPECT_EQ(capture.lines(),
        QStringList({ "com.kestrune.tavirel.Gesture: Applying %1 degrees", "Tavirel volume update failed: %s%n" }));
    EXPECT_EQ(&Log::category("Gesture"), &Log::category("Gesture"));
}

TEST(Log, NestedCapturesShareTheLinesAndUnwindCleanly)
{
    Log::Capture outer;
    {
        Log::Capture inner;
        Log::warning("Trackpad", QStringLiteral("inside"));
        EXPECT_TRUE(inner.contains("inside"));
    }
    // The outer capture still works after the inner one is gone, and nothing recursed on the way.
    Log::error("Trackpad", QStringLiteral("after"));
    EXPECT_TRUE(outer.contains("com.kestrune.tavirel.Trackpad: after"));
}
