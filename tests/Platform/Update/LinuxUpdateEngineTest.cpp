#include "Platform/Update/LinuxUpdateEngine.h"

#include "Core/Clock.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Log/Log.h"
#include "Platform/Time/Scheduler.h"
#include "Services/UpdaterService.h"
#include "support/MinisignTestKey.h"

#include <gtest/gtest.h>
#include "Platform/Settings/MemoryDefaults.h"
#include "Platform/Time/VirtualScheduler.h"

using namespace tavirel;
using S = UpdatePresentationState;

namespace {

// The engine as the service starts it, on virtual time, with no network involved: the stable channel's
// feed address is absent or not HTTPS, so every check ends before a connection. The beta channel names
// a feed, as a build must for the service to make its engine at all; no test checks on it.
struct EngineRig {
    VirtualScheduler scheduler;
    FixedClock clock { 1700000000 };
    MemoryDefaults defaults;
    LinuxUpdateEngine::Configuration configuration;
    std::optional<std::string> feed;
    LinuxUpdateEngine* engine = nullptr;

    EngineRig()
    {
        configuration.currentVersion = "10";
        configuration.publicKey = test::MinisignTestKey().publicKey();
    }

    std::unique_ptr<UpdaterService> make()
    {
        UpdaterService::Environment environment;
        environment.makeEngine = [this](UpdateEngineDelegate& delegate) {
            auto made = std::make_unique<LinuxUpdateEngine>(delegate, configuration, scheduler, clock, defaults);
            engine = made.get();
            return made;
        };
        environment.feedAddresses.stable = feed;
        environment.feedAddresses.beta = "https://updates.example/beta.json";
        return std::make_unique<UpdaterService>(true, defaults, std::move(environment), std::nullopt, std::nullopt, "10");
    }
};

int count(const Log::Capture& log, const char* fragment)
{
    int n = 0;
    for (const QString& line : log.lines())
        n += line.contains(QString::fromUtf8(fragment)) ? 1 : 0;
    return n;
}

constexpr const char* scheduledSkip = "Scheduled update check skipped";

TEST(LinuxUpdateEngine, FirstStartAsksPermissionThenChecksOnSchedule)
{
    EngineRig rig;
    Log::Capture log;
    auto service = rig.make();

    // The service answers the first start's question with automatic checks on.
    EXPECT_EQ(rig.defaults.boolValue(LinuxUpdateEngine::automaticChecksKey), true);
    EXPECT_TRUE(service->automaticallyChecksForUpdates());
    rig.scheduler.advance(59);
    EXPECT_EQ(count(log, scheduledSkip), 0);
    rig.scheduler.advance(1);
    EXPECT_EQ(count(log, scheduledSkip), 1);
    rig.scheduler.advance(86399);
    EXPECT_EQ(count(log, scheduledSkip), 1);
    rig.scheduler.advance(1);
    EXPECT_EQ(count(log, scheduledSkip), 2);
    // A scheduled check without a feed shows nothing.
    EXPECT_EQ(service->presentationState(), S(S::Idle {}));
}

TEST(LinuxUpdateEngine, LastCheckTimeSetsTheFirstScheduledCheckAndTheSwitchStopsIt)
{
    EngineRig rig;
    rig.defaults.setBool(LinuxUpdateEngine::automaticChecksKey, true);
    rig.defaults.setDouble(LinuxUpdateEngine::lastCheckTimeKey, rig.clock.now() - 86400 + 3600);
    Log::Capture log;
    auto service = rig.make();

    rig.scheduler.advance(3599);
    EXPECT_EQ(count(log, scheduledSkip), 0);
    rig.scheduler.advance(1);
    EXPECT_EQ(count(log, scheduledSkip), 1);

    service->setAutomaticallyChecksForUpdates(false);
    EXPECT_EQ(rig.defaults.boolValue(LinuxUpdateEngine::automaticChecksKey), false);
    rig.scheduler.advance(10 * 86400);
    EXPECT_EQ(count(log, scheduledSkip), 1);
}

TEST(LinuxUpdateEngine, ScheduledCheckErrorsShowAsFailed)
{
    EngineRig rig;
    rig.defaults.setBool(LinuxUpdateEngine::automaticChecksKey, true);
    rig.feed = "http://updates.example/feed.json";
    auto service = rig.make();
    rig.scheduler.advance(60);
    EXPECT_EQ(service->presentationState(), S(S::Failed { "The update address is not an HTTPS address." }));
    // The session ends once the error is acknowledged; the failed state stays.
    rig.scheduler.runNextTurns();
    EXPECT_EQ(service->presentationState(), S(S::Failed { "The update address is not an HTTPS address." }));
}

TEST(LinuxUpdateEngine, UserCheckWithoutFeedFails)
{
    EngineRig rig;
    auto service = rig.make();
    // The service asks nothing on a channel without a feed; the engine, asked all the same, refuses.
    service->checkForUpdates();
    EXPECT_EQ(service->presentationState(), S(S::Idle {}));
    rig.engine->checkForUpdates();
    EXPECT_EQ(service->presentationState(), S(S::Failed { "This build names no update feed for the chosen channel." }));
}

TEST(LinuxUpdateEngine, MalformedKeyFailsTheStart)
{
    EngineRig rig;
    rig.configuration.publicKey = "RWnot-a-key";
    auto service = rig.make();
    EXPECT_EQ(service->presentationState(), S(S::Failed { "The update key of this build is not a minisign public key." }));
}

TEST(LinuxUpdateEngine, InstallingWithNothingPreparedFails)
{
    EngineRig rig;
    auto service = rig.make();
    rig.engine->installDownloadedUpdate();
    EXPECT_EQ(service->presentationState(), S(S::Failed { "There is no downloaded update to install." }));
}

} // namespace
