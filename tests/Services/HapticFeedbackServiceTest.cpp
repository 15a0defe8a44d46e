/*
 * Checks that SystemHapticFeedbackService turns a strong detent into the levelChange pattern and a
 * subtle one into alignment, each played now, by recording into an in-memory device. With an evdev
 * device whose only candidate path does not exist, it plays nothing and searches for touchpads a
 * single time.
 */
#include "Services/HapticFeedbackService.h"

#include <gtest/gtest.h>
#include "Platform/Touchpad/EvdevHaptics.h"
#include "Platform/Touchpad/MemoryHaptics.h"

using namespace tavirel;

TEST(SystemHapticFeedbackService, StrengthPicksThePatternAndEveryDetentPlaysNow)
{
    auto haptics = std::make_shared<MemoryHaptics>();
    SystemHapticFeedbackService service(haptics);
    service.perform(HapticDetent::Strength::strong);
    service.perform(HapticDetent::Strength::subtle);
    const std::vector<MemoryHaptics::Performance> expected {
        { HapticPattern::levelChange, HapticPerformanceTime::now },
        { HapticPattern::alignment, HapticPerformanceTime::now },
    };
    EXPECT_EQ(haptics->performed, expected);
    // The enum values are pinned as numbers too, so renumbering HapticPattern or
    // HapticPerformanceTime fails here.
    EXPECT_EQ(int(HapticPattern::levelChange), 2);
    EXPECT_EQ(int(HapticPattern::alignment), 1);
    EXPECT_EQ(int(HapticPerformanceTime::now), 1);
}

TEST(SystemHapticFeedbackService, WithoutAHapticTouchpadItStaysQuiet)
{
    int looked = 0;
    // The lambda counts how often the touchpad list is asked for, and its one path cannot open.
    auto haptics = std::make_shared<EvdevHaptics>([&] {
        ++looked;
        return QStringList { "/nonexistent/event0" };
    });
    SystemHapticFeedbackService service(haptics);
    service.perform(HapticDetent::Strength::strong);
    service.perform(HapticDetent::Strength::subtle);
    // The touchpads were looked for once, none could play, and later detents do not look again.
    EXPECT_EQ(looked, 1);
    // Asking hasDevice afterwards still leaves the count at one.
    EXPECT_FALSE(haptics->hasDevice());
    EXPECT_EQ(looked, 1);
}
