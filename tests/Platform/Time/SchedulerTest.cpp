/*
 * Drives a VirtualScheduler, whose clock moves only when advance is called. The tests cover
 * one-shots running in deadline order, cancellation, repeating work tied to the lifetime of its
 * token, work scheduled from inside running work, and tokens that outlive their scheduler.
 */
#include "Platform/Time/Scheduler.h"

#include <gtest/gtest.h>

#include <vector>
#include "Platform/Time/VirtualScheduler.h"

using namespace tavirel;

TEST(VirtualScheduler, RunsOneShotsInDeadlineOrderAndHonoursCancel)
{
    VirtualScheduler scheduler(100.0);
    std::vector<std::pair<int, double>> ran;
    auto late = scheduler.after(2.0, [&] { ran.push_back({ 2, scheduler.now() }); });
    auto early = scheduler.after(1.0, [&] { ran.push_back({ 1, scheduler.now() }); });
    auto cancelled = scheduler.after(1.5, [&] { ran.push_back({ 3, scheduler.now() }); });
    cancelled->cancel();
    EXPECT_FALSE(cancelled->isActive());

    // At 100.99 the earliest deadline, 101, is still ahead.
    scheduler.advance(0.99);
    EXPECT_TRUE(ran.empty());
    scheduler.advance(5.0);
    ASSERT_EQ(ran.size(), 2u);
    EXPECT_EQ(ran[0], std::make_pair(1, 101.0));
    EXPECT_EQ(ran[1], std::make_pair(2, 102.0));
    // The clock ends at 100 + 0.99 + 5.0, not at the last deadline.
    EXPECT_DOUBLE_EQ(scheduler.now(), 105.99);
    EXPECT_FALSE(early->isActive());
}

TEST(VirtualScheduler, RepeatingWorkStopsWhenItsTokenDies)
{
    VirtualScheduler scheduler;
    int fired = 0;
    auto token = scheduler.every(0.15, 0.0, [&] { ++fired; });
    // 0.46 seconds hold three whole periods of 0.15 seconds.
    scheduler.advance(0.46);
    EXPECT_EQ(fired, 3);
    // Dropping the only token stops the work and leaves nothing pending.
    token.reset();
    scheduler.advance(1.0);
    EXPECT_EQ(fired, 3);
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST(VirtualScheduler, WorkMayRescheduleItselfAndNextTurnsRunFirst)
{
    VirtualScheduler scheduler;
    std::vector<std::string> order;
    ScheduledToken again;
    auto first = scheduler.after(1.0, [&] {
        order.push_back("first");
        scheduler.nextTurn([&] { order.push_back("turn"); });
        again = scheduler.after(1.0, [&] { order.push_back("again"); });
    });
    scheduler.advance(3.0);
    // The next-turn work, posted at 101, runs before the one-shot due at 102.
    EXPECT_EQ(order, (std::vector<std::string> { "first", "turn", "again" }));
}

TEST(VirtualScheduler, TokensOutlivingTheSchedulerAreHarmless)
{
    ScheduledToken token;
    {
        VirtualScheduler scheduler;
        token = scheduler.after(1.0, [] { });
    }
    // Once the scheduler is gone, the token reports inactive and cancel can still be called.
    EXPECT_FALSE(token->isActive());
    token->cancel();
}
