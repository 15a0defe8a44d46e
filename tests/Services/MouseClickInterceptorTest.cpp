/*
 * Tests the interceptor that installs a click tap on its own thread and decides, for each
 * left-button event, whether to drop it or pass it on. A fake tap stands in for the platform, and
 * a manual uptime fixes the clock at 100 s. The fixture's consumer answers a set contact snapshot
 * and records the time of each request. A lock guards the recorded vectors, because the callbacks
 * run on the tap thread while the assertions read them from the test thread. A dropped down also
 * drops the up that follows it, and each drop is reported with the media choice set through
 * updateClickState.
 */
#include "Services/MouseClickInterceptor.h"

#include "Platform/Input/FakeClickTap.h"
#include "Platform/Log/Log.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>
#include "Platform/Time/ManualUptime.h"

using namespace tavirel;
using Snapshot = ThreeFingerClickContactHistory::Snapshot;

namespace {

const ClickTapEvent down { ClickTapEventType::leftMouseDown, 1 };
const ClickTapEvent up { ClickTapEventType::leftMouseUp, 1 };

class MouseClickInterceptorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Runs on the tap thread each time a down is swallowed, so the push happens under the
        // lock.
        interceptor->onThreeFingerClick = [this](bool firesMedia) {
            std::lock_guard guard(lock);
            clicks.push_back(firesMedia);
        };
    }
    // Stopping here ends the tap thread before the fixture members that the callbacks capture are
    // destroyed.
    void TearDown() override { interceptor->stop(); }

    // Installs a consumer that answers `snapshot` and counts its calls.
    void consumeReturning(Snapshot answer)
    {
        snapshot = answer;
        // The consumer gets the event's uptime; rows later compare it with the clock's value of
        // 100.
        interceptor->setClickSnapshotConsumer([this](double at) {
            std::lock_guard guard(lock);
            consumedAt.push_back(at);
            return snapshot;
        });
    }
    std::shared_ptr<FakeClickTapPort> startedPort()
    {
        // waitUntilRunning makes sure the tap's loop is live before send() is used, so every
        // verdict comes from the running thread.
        EXPECT_TRUE(interceptor->start());
        auto port = tap.lastPort();
        EXPECT_TRUE(port && port->waitUntilRunning());
        return port;
    }
    std::vector<bool> reportedClicks()
    {
        std::lock_guard guard(lock);
        return clicks;
    }
    size_t consumerCalls()
    {
        std::lock_guard guard(lock);
        return consumedAt.size();
    }

    FakeClickTap tap;
    // Starts at 100.0 so that `now` in the tests matches the clock the interceptor reads.
    ManualUptime uptime { 100.0 };
    std::shared_ptr<MouseClickInterceptor> interceptor = MouseClickInterceptor::create(tap, uptime);
    // Shared with the interceptor in one test, so the test can record key-down times that the
    // interceptor then reads.
    std::shared_ptr<KeyDownTimestampHolder> holder = std::make_shared<KeyDownTimestampHolder>();
    std::mutex lock;
    Snapshot snapshot;
    std::vector<double> consumedAt;
    std::vector<bool> clicks;
};

} // namespace

TEST_F(MouseClickInterceptorTest, StartsOneTapOnItsOwnThreadAndStopsIt)
{
    Log::Capture log;
    auto port = startedPort();
    // A second start creates no new tap; createCount stays at 1.
    EXPECT_TRUE(interceptor->start()) << "a second start answers true at once";
    EXPECT_EQ(tap.createCount(), 1);
    EXPECT_EQ(log.lines().count("com.kestrune.tavirel.ClickTap: Mouse click interceptor installed on dedicated thread"), 1);
    EXPECT_EQ(port->runThreadName(), QString("com.kestrune.tavirel.clicktap"));
    EXPECT_TRUE(port->isEnabled());
    EXPECT_TRUE(interceptor->isActive());

    interceptor->stop();
    EXPECT_FALSE(interceptor->isActive());
    EXPECT_TRUE(port->isInvalidated());
    EXPECT_FALSE(port->isEnabled());
    EXPECT_TRUE(port->hasRunEnded()) << "stop() returns after the tap thread ended";
    // A second stop with no tap running must return without effect.
    interceptor->stop(); // harmless when idle
}

TEST_F(MouseClickInterceptorTest, WithoutPermissionNothingIsInstalledUntilALaterStart)
{
    Log::Capture log;
    // With creation refused, start reports false, logs once and leaves nothing installed; a later
    // permitted start then succeeds with exactly one successful creation.
    tap.setAllowed(false);
    EXPECT_FALSE(interceptor->start());
    EXPECT_FALSE(interceptor->isActive());
    EXPECT_TRUE(log.contains("Could not grab the pointer's clicks (another program holds them?) — three-finger clicks won't be suppressed"));

    tap.setAllowed(true);
    EXPECT_TRUE(interceptor->start());
    EXPECT_TRUE(interceptor->isActive());
    EXPECT_EQ(tap.successfulCreateCount(), 1);
}

TEST_F(MouseClickInterceptorTest, StopEndsAThreadThatNeverReachedItsLoop)
{
    ASSERT_TRUE(interceptor->start());
    auto port = tap.lastPort();
    // holdRun keeps the thread from entering its loop; stop must still end the thread rather than
    // wait for a loop that never starts.
    port->holdRun(true);
    interceptor->stop();
    EXPECT_TRUE(port->hasRunEnded());
    EXPECT_FALSE(port->isRunning());
}

TEST_F(MouseClickInterceptorTest, SwallowsADownOnlyWhenEveryConditionHolds)
{
    struct Case {
        const char* name;
        bool consumer;
        bool enabled;
        Snapshot snapshot;
        double keyDownAgo; // seconds before the click; infinity for never
        double syntheticAgo;
        ClickTapVerdict verdict;
    };
    const double never = std::numeric_limits<double>::infinity();
    const double now = 100.0;
    // Stale versus exact rows: a snapshot valid until 99.99 passes and one valid until 100.0
    // drops, so validity includes the current instant. Typing 0.2 s ago blocks the drop but 0.4 s
    // ago does not, and the same 0.2 s of typing is no longer a block once an own synthetic action
    // is recorded 0.5 s ago.
    const Case cases[] = {
        { "qualifying three-finger click", true, true, { 3, now + 0.3 }, never, never, ClickTapVerdict::drop },
        { "no consumer set", false, true, { 3, now + 0.3 }, never, never, ClickTapVerdict::pass },
        { "interception off", true, false, { 3, now + 0.3 }, never, never, ClickTapVerdict::pass },
        { "four fingers", true, true, { 4, now + 0.3 }, never, never, ClickTapVerdict::pass },
        { "three fingers, but stale", true, true, { 3, now - 0.01 }, never, never, ClickTapVerdict::pass },
        { "valid exactly until now", true, true, { 3, now }, never, never, ClickTapVerdict::drop },
        { "typing 0.2 s ago", true, true, { 3, now + 0.3 }, 0.2, never, ClickTapVerdict::pass },
        { "typing, but own action 0.5 s ago", true, true, { 3, now + 0.3 }, 0.2, 0.5, ClickTapVerdict::drop },
        { "typing 0.4 s ago", true, true, { 3, now + 0.3 }, 0.4, never, ClickTapVerdict::drop },
    };
    interceptor->setKeyDownTimestampHolder(holder);
    auto port = startedPort();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the consumer on every row keeps the "no consumer set" row free of a consumer
        // left over from an earlier row.
        interceptor->setClickSnapshotConsumer(nullptr);
        if (c.consumer)
            consumeReturning(c.snapshot);
        const size_t callsBefore = consumerCalls();
        holder->reset();
        if (c.keyDownAgo != never)
            holder->record(now - c.keyDownAgo);
        // Rows with no own action pass Uptime::never; otherwise its time is `now` minus the row's
        // offset.
        interceptor->updateClickState(c.enabled, true, c.syntheticAgo == never ? Uptime::never : now - c.syntheticAgo);

        EXPECT_EQ(port->send(down), c.verdict);
        // Each down consumes the snapshot of its moment, whatever comes of it.
        EXPECT_EQ(consumerCalls(), callsBefore + (c.consumer ? 1 : 0));
        if (c.consumer) {
            EXPECT_EQ(consumedAt.back(), now);
        }
        // An up after every row clears the pending-up memory left by a dropped down, so the next
        // row's down is judged on its own.
        port->send(up); // settle the one-event memory for the next row
    }
    // Four rows in the table drop their down, and each drop is reported once.
    EXPECT_EQ(reportedClicks().size(), 4u);
}

TEST_F(MouseClickInterceptorTest, ASwallowedDownTakesItsUpAlongAndReportsTheMediaChoice)
{
    consumeReturning({ 3, 100.3 });
    auto port = startedPort();
    interceptor->updateClickState(true, false, Uptime::never);
    // An up passes unless a swallowed down came before it, and only the first up after that down
    // is dropped.
    EXPECT_EQ(port->send(up), ClickTapVerdict::pass) << "no swallowed down before it";
    EXPECT_EQ(port->send(down), ClickTapVerdict::drop);
    EXPECT_EQ(port->send(up), ClickTapVerdict::drop);
    EXPECT_EQ(port->send(up), ClickTapVerdict::pass);
    interceptor->updateClickState(true, true, Uptime::never);
    EXPECT_EQ(port->send(down), ClickTapVerdict::drop);
    // Each report carries the second argument of updateClickState as it stood when the down was
    // dropped: false first, then true.
    EXPECT_EQ(reportedClicks(), (std::vector<bool> { false, true }));

    // stop() forgets the pending up: after a restart the next up passes.
    interceptor->stop();
    port = startedPort();
    EXPECT_EQ(port->send(up), ClickTapVerdict::pass);
    // The restart created a fresh tap, which is why the pending up is gone.
    EXPECT_EQ(tap.createCount(), 2);
}

TEST_F(MouseClickInterceptorTest, WithoutAKeyDownHolderTheSessionsKeyDownTimeDecides)
{
    consumeReturning({ 3, 100.3 });
    auto port = startedPort();
    interceptor->updateClickState(true, true, Uptime::never);
    // With no holder set, the tap's session-wide time since the last key-down is used: 0.1 s
    // blocks the drop and 3.0 s does not.
    tap.setSecondsSinceLastKeyDown(0.1);
    EXPECT_EQ(port->send(down), ClickTapVerdict::pass);
    tap.setSecondsSinceLastKeyDown(3.0);
    EXPECT_EQ(port->send(down), ClickTapVerdict::drop);
}

TEST_F(MouseClickInterceptorTest, ATapDisabledByThePlatformIsEnabledAgain)
{
    auto port = startedPort();
    const int enablesBefore = port->setEnabledCount();
    // Both platform-disable notices pass through, and each one makes the interceptor enable the
    // tap again.
    for (auto type : { ClickTapEventType::tapDisabledByTimeout, ClickTapEventType::tapDisabledByUserInput })
        EXPECT_EQ(port->send({ type, 1 }), ClickTapVerdict::pass);
    EXPECT_EQ(port->setEnabledCount(), enablesBefore + 2);
    EXPECT_TRUE(port->isEnabled());
}
