/*
 * Tests OverlayPanelAnimation: its easeOut curve, its Spring model, and the ticker driven by
 * VirtualScheduler, where time moves only when the test advances it. The callback given to start
 * receives the elapsed seconds. The ticker tests check that the first frame comes at once at zero,
 * later frames come about sixty times a second, and the last frame lands exactly on the duration.
 * They also check that restarting or stopping leaves at most one tick pending.
 */
#include "Platform/Overlay/OverlayPanelAnimation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>
#include "Platform/Time/VirtualScheduler.h"

using namespace tavirel;

// Inputs below 0 clamp to 0 and inputs above 1 clamp to 1.
TEST(OverlayPanelAnimationTest, EaseOutFollowsItsBezierCurve)
{
    EXPECT_DOUBLE_EQ(OverlayPanelAnimation::easeOut(0), 0);
    EXPECT_NEAR(OverlayPanelAnimation::easeOut(0.25), 0.37814, 1e-4);
    EXPECT_NEAR(OverlayPanelAnimation::easeOut(0.5), 0.68464, 1e-4);
    EXPECT_NEAR(OverlayPanelAnimation::easeOut(0.75), 0.90654, 1e-4);
    EXPECT_NEAR(OverlayPanelAnimation::easeOut(1), 1, 1e-9);
    EXPECT_DOUBLE_EQ(OverlayPanelAnimation::easeOut(-1), 0);
    EXPECT_NEAR(OverlayPanelAnimation::easeOut(2), 1, 1e-9);
}

TEST(OverlayPanelAnimationTest, UnderdampedSpringMatchesItsClosedForm)
{
    // Damping 12 on stiffness 100 with velocity 6: x(t) = −e^(−6t)·cos 8t, so progress overshoots
    // once and settles (to 0.1 %) after ln(1000)/6 s.
    OverlayPanelAnimation::Spring spring { 1, 100, 12, 6 };
    // Stiffness 100 gives ω₀ = 10; damping 12 decays at 6 per second; √(100 − 36) = 8 is the
    // ringing frequency. Also, 0.3927 ≈ π/8.
    for (double t : { 0.05, 0.2, 0.3927, 0.7, 1.0 })
        EXPECT_NEAR(spring.progress(t), 1 - std::exp(-6 * t) * std::cos(8 * t), 1e-12) << t;
    // At t = π/8, cos 8t = −1, so progress is 1 + e^(−3π/4) ≈ 1.0948.
    EXPECT_GT(spring.progress(M_PI / 8), 1.09);
    // The envelope e^(−6t) falls to 0.001 at t = ln 1000 / 6 ≈ 1.151 s.
    EXPECT_NEAR(spring.settlingDuration(), std::log(1000.0) / 6, 1e-9);
    EXPECT_EQ(spring.progress(0), 0);

    // Damping 20 equals 2·√100, which makes this spring critically damped.
    OverlayPanelAnimation::Spring critical { 1, 100, 20, 0 };
    double previous = 0;
    for (double t = 0.01; t < 1; t += 0.01) {
        EXPECT_GE(spring.progress(t) + 1, 0);
        EXPECT_GE(critical.progress(t), previous) << "a critical spring never turns back";
        previous = critical.progress(t);
    }
}

TEST(OverlayPanelAnimationTest, TicksAboutSixtyTimesASecondWhileRunningAndEndsExactly)
{
    VirtualScheduler scheduler;
    OverlayPanelAnimation animation(scheduler);
    std::vector<double> frames;
    // start calls the callback once at once, with elapsed 0.
    animation.start(0.32, [&](double elapsed) { frames.push_back(elapsed); });
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames.front(), 0);
    EXPECT_TRUE(animation.isRunning());

    scheduler.advance(1.0);
    EXPECT_FALSE(animation.isRunning());
    EXPECT_EQ(scheduler.pendingCount(), 0u) << "nothing ticks once the animation is over";
    EXPECT_EQ(frames.back(), 0.32);
    // 0.32 × 60 ≈ 19.2 ticks, plus the first and last frames, gives about 21 frames.
    EXPECT_NEAR(static_cast<double>(frames.size()), 0.32 * 60 + 2, 1.5);
    for (size_t i = 1; i < frames.size(); ++i)
        EXPECT_GT(frames[i], frames[i - 1]);
}

TEST(OverlayPanelAnimationTest, StopAndRestartLeaveOneTickerAndNoFinalFrame)
{
    VirtualScheduler scheduler;
    OverlayPanelAnimation animation(scheduler);
    int first = 0, second = 0;
    animation.start(0.5, [&](double) { ++first; });
    scheduler.advance(0.1);
    // Restarting while running replaces the first run: one tick stays pending, not two.
    animation.start(0.5, [&](double) { ++second; });
    EXPECT_EQ(scheduler.pendingCount(), 1u);
    const int firstSoFar = first;
    scheduler.advance(0.2);
    EXPECT_EQ(first, firstSoFar) << "a replaced animation gets no more frames";
    // stop ends the run without a last frame at the duration, and leaves nothing pending.
    animation.stop();
    const int secondSoFar = second;
    scheduler.advance(1);
    EXPECT_EQ(second, secondSoFar);
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}
