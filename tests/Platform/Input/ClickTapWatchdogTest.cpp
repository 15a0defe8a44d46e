#include "Platform/Input/ClickTapWatchdog.h"

#include <gtest/gtest.h>

#include <future>
#include "Platform/Time/ManualUptime.h"

using namespace tavirel;

TEST(ClickTapWatchdog, WhoeverSettlesFirstOwnsTheFrozenEvent)
{
    ManualUptime uptime(50.0);
    ClickTapWatchdog watchdog(uptime, 0.25);

    // A prompt decision keeps the event; the watchdog finds nothing afterwards.
    const uint64_t prompt = watchdog.begin(111);
    uptime.advance(0.1);
    EXPECT_EQ(watchdog.takeOverdue(), std::nullopt);
    EXPECT_TRUE(watchdog.settle(prompt));
    uptime.advance(1.0);
    EXPECT_EQ(watchdog.takeOverdue(), std::nullopt);

    // A stalled one: not yet overdue just before the limit, overdue at it; the late verdict is void.
    const uint64_t stalled = watchdog.begin(222);
    uptime.advance(0.249);
    EXPECT_EQ(watchdog.takeOverdue(), std::nullopt);
    uptime.advance(0.001);
    EXPECT_EQ(watchdog.takeOverdue(), std::optional<uint64_t>(222));
    EXPECT_EQ(watchdog.takeOverdue(), std::nullopt) << "released once only";
    EXPECT_FALSE(watchdog.settle(stalled));
}

TEST(ClickTapWatchdog, ANewerEventSupersedesTheOneBefore)
{
    ManualUptime uptime;
    ClickTapWatchdog watchdog(uptime, 0.25);
    const uint64_t first = watchdog.begin(1);
    uptime.advance(0.2);
    const uint64_t second = watchdog.begin(2);
    uptime.advance(0.1);
    EXPECT_EQ(watchdog.takeOverdue(), std::nullopt) << "the limit runs from the newer event";
    EXPECT_FALSE(watchdog.settle(first));
    EXPECT_TRUE(watchdog.settle(second));
}

TEST(ClickTapWatchdog, ShutdownEndsTheWait)
{
    ClickTapWatchdog watchdog(Uptime::system(), 60.0);
    watchdog.begin(7); // pending, but due only in a minute
    auto waiting = std::async(std::launch::async, [&] { return watchdog.waitForOverdue(); });
    watchdog.shutdown();
    ASSERT_EQ(waiting.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(waiting.get(), std::nullopt);
}
