#include "Services/SystemVolumeService.h"

#include "Platform/Audio/PulseAudioObjects.h"
#include "support/PulseTestServer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cmath>
#include <functional>
#include <mutex>
#include <vector>

using namespace tavirel;
namespace C = AudioObjectConstants;

namespace {

// The level a write starts from where a test is about the device, its plan or its errors rather than
// the bounds: one within 0…1, so that the level written is kept within 0…1.
constexpr float fromWithin = 0.5f;

int raw(float level)
{
    return int(std::lround(double(level) * 65536.0));
}

// Whether the service reads this level now; a read may fail while the default sink changes.
bool reads(SystemVolumeService& service, float level)
{
    try {
        return std::fabs(service.currentVolume() - level) < 1e-4;
    } catch (const SystemVolumeServiceError&) {
        return false;
    }
}

// The real server, except that the whole sink's volume reads as not settable, so the service writes
// the sink's channels one by one. Records the elements written.
class ChannelsOnlyAudioObjects final : public AudioObjects {
public:
    bool hasProperty(AudioObjectID object, const AudioObjectPropertyAddress& address) override
    {
        return real.hasProperty(object, address);
    }
    int32_t isPropertySettable(AudioObjectID object, const AudioObjectPropertyAddress& address, bool& settable) override
    {
        const int32_t status = real.isPropertySettable(object, address, settable);
        if (address.selector == C::volumeScalar && address.element == C::elementMain)
            settable = false;
        return status;
    }
    int32_t getPropertyData(AudioObjectID object, const AudioObjectPropertyAddress& address, uint32_t& dataSize,
        void* data) override
    {
        return real.getPropertyData(object, address, dataSize, data);
    }
    int32_t setPropertyData(AudioObjectID object, const AudioObjectPropertyAddress& address, uint32_t dataSize,
        const void* data) override
    {
        if (address.selector == C::volumeScalar) {
            std::lock_guard<std::mutex> guard(lock);
            writtenElements.push_back(address.element);
        }
        return real.setPropertyData(object, address, dataSize, data);
    }
    int32_t addPropertyListener(AudioObjectID object, const AudioObjectPropertyAddress& address,
        AudioObjectPropertyListenerBlock listener) override
    {
        return real.addPropertyListener(object, address, std::move(listener));
    }
    int32_t removePropertyListener(AudioObjectID object, const AudioObjectPropertyAddress& address,
        const AudioObjectPropertyListenerBlock& listener) override
    {
        return real.removePropertyListener(object, address, listener);
    }

    PulseAudioObjects real;
    std::mutex lock;
    std::vector<uint32_t> writtenElements;
};

class SystemVolumeServicePulseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!server.isAvailable())
            GTEST_SKIP() << server.whyUnavailable().toStdString();
    }

    std::vector<int> both(float level) const { return { raw(level), raw(level) }; }

    test::PulseTestServer server;
    std::shared_ptr<PulseAudioObjects> audio = std::make_shared<PulseAudioObjects>();
};

TEST_F(SystemVolumeServicePulseTest, ReadsAndWritesTheDefaultSinkThroughItsWholeVolume)
{
    SystemVolumeService service(audio);
    EXPECT_FLOAT_EQ(service.currentVolume(), 1.0f);
    for (float level : { 0.37f, 0.0f, 0.8f }) {
        service.setVolume(level, fromWithin);
        EXPECT_EQ(server.defaultSinkVolumes(), both(level)) << level;
        EXPECT_NEAR(service.currentVolume(), level, 1e-4) << level;
    }
    service.setVolume(1.7f, fromWithin);
    EXPECT_EQ(server.defaultSinkVolumes(), both(1.0f));

    // Another mixer's 150 % reads as it is; a move up from it leaves it, a move down starts from it.
    ASSERT_TRUE(server.pactl({ "set-sink-volume", "@DEFAULT_SINK@", "150%" }));
    EXPECT_FLOAT_EQ(service.currentVolume(), 1.5f);
    service.setVolume(1.51f, 1.5f);
    EXPECT_EQ(server.defaultSinkVolumes(), both(1.5f));
    service.setVolume(1.49f, 1.5f);
    EXPECT_EQ(server.defaultSinkVolumes(), both(1.49f));
}

TEST_F(SystemVolumeServicePulseTest, ChannelPlanWritesEachChannelOfTheRealSink)
{
    auto channelsOnly = std::make_shared<ChannelsOnlyAudioObjects>();
    SystemVolumeService service(channelsOnly);
    ASSERT_TRUE(server.pactl({ "set-sink-volume", "@DEFAULT_SINK@", "13107", "52428" }));
    service.setVolume(0.6f, fromWithin);
    EXPECT_EQ(channelsOnly->writtenElements, (std::vector<uint32_t> { 1, 2 }));
    EXPECT_EQ(server.defaultSinkVolumes(), both(0.6f));
    EXPECT_NEAR(service.currentVolume(), 0.6f, 1e-4);
}

TEST_F(SystemVolumeServicePulseTest, MutesAndUnmutes)
{
    SystemVolumeService service(audio);
    EXPECT_FALSE(service.isMuted());
    service.setMuted(true);
    EXPECT_TRUE(server.defaultSinkMuted());
    EXPECT_TRUE(service.isMuted());
    service.setMuted(false);
    EXPECT_FALSE(server.defaultSinkMuted());
    EXPECT_FALSE(service.isMuted());
}

TEST_F(SystemVolumeServicePulseTest, SeesChangesMadeByOtherPrograms)
{
    SystemVolumeService service(audio);
    service.setVolume(0.9f, fromWithin);
    ASSERT_TRUE(server.pactl({ "set-sink-volume", "@DEFAULT_SINK@", "42%" }));
    EXPECT_NEAR(service.currentVolume(), 0.42f, 1e-4);
    ASSERT_TRUE(server.pactl({ "set-sink-mute", "@DEFAULT_SINK@", "1" }));
    EXPECT_TRUE(service.isMuted());
}

TEST_F(SystemVolumeServicePulseTest, FollowsTheDefaultSinkToAnotherSinkAndBack)
{
    SystemVolumeService service(audio);
    service.setVolume(0.5f, fromWithin);
    const auto module = server.pactl({ "load-module", "module-null-sink", "sink_name=tavirel_other" });
    ASSERT_TRUE(module);
    struct Unload {
        const test::PulseTestServer& server;
        QString module;
        ~Unload() { server.pactl({ "unload-module", module }); }
    } unload { server, module->trimmed() };
    ASSERT_TRUE(server.pactl({ "set-sink-volume", "tavirel_other", "20%" }));
    ASSERT_TRUE(server.pactl({ "set-default-sink", "tavirel_other" }));

    // The server's change event reaches the service on the main queue.
    EXPECT_TRUE(test::waitUntil([&] { return reads(service, 0.2f); }));
    service.setVolume(0.55f, fromWithin);
    EXPECT_EQ(server.defaultSinkVolumes(), both(0.55f));
    ASSERT_TRUE(server.pactl({ "set-default-sink", "null" }));
    EXPECT_EQ(server.defaultSinkVolumes(), both(0.5f)); // the first sink kept its level

    ASSERT_TRUE(server.pactl({ "set-default-sink", "tavirel_other" }));
    EXPECT_TRUE(test::waitUntil([&] { return reads(service, 0.55f); }));
    ASSERT_TRUE(server.pactl({ "unload-module", module->trimmed() })); // the default sink goes away
    EXPECT_TRUE(test::waitUntil([&] { return reads(service, 0.5f); }));
    service.setVolume(0.3f, fromWithin);
    EXPECT_EQ(server.defaultSinkVolumes(), both(0.3f));
}

// A sound server that goes away fails the calls with the server's status, promptly; once it is back,
// the next call works again without restarting the program.
TEST_F(SystemVolumeServicePulseTest, KeepsWorkingAcrossAServerRestart)
{
    SystemVolumeService service(audio);
    service.setVolume(0.3f, fromWithin);
    EXPECT_NEAR(service.currentVolume(), 0.3f, 1e-4);

    ASSERT_TRUE(server.restart());
    // The next call, with no turn of the main loop in between.
    EXPECT_NO_THROW(service.setVolume(0.45f, fromWithin));
    EXPECT_EQ(server.defaultSinkVolumes(), both(0.45f));
    EXPECT_NEAR(service.currentVolume(), 0.45f, 1e-4);

    ASSERT_TRUE(server.stop());
    const std::function<void()> calls[] = {
        [&] { service.setVolume(0.6f, fromWithin); },
        [&] { service.currentVolume(); },
        [&] { service.isMuted(); },
        [&] { service.setMuted(true); },
    };
    for (const auto& call : calls) {
        try {
            call();
            ADD_FAILURE() << "a call succeeded without a server";
        } catch (const SystemVolumeServiceError& error) {
            EXPECT_STREQ(error.what(), "audioHardwareError(-5)");
        }
    }
    QCoreApplication::processEvents(); // whatever the main loop has been handed meanwhile

    ASSERT_TRUE(server.restart());
    EXPECT_NO_THROW(service.setMuted(true));
    EXPECT_TRUE(server.defaultSinkMuted());
    EXPECT_NO_THROW(service.setVolume(0.65f, fromWithin));
    EXPECT_EQ(server.defaultSinkVolumes(), both(0.65f));
}

// After a restart the server has another default sink, and the index of the sink the service used
// names another one: the first write, made before the main loop turns (so before the listener's
// notification), goes to the new default sink and to no other.
TEST_F(SystemVolumeServicePulseTest, AfterARestartWritesTheNewDefaultSinkNotTheOldIndex)
{
    SystemVolumeService service(audio);
    service.setVolume(0.3f, fromWithin);
    EXPECT_FALSE(service.isMuted());

    ASSERT_TRUE(server.restart({ "--load=module-null-sink sink_name=tavirel_early" }));
    ASSERT_TRUE(server.pactl({ "load-module", "module-null-sink", "sink_name=tavirel_late" }));
    ASSERT_TRUE(server.pactl({ "set-default-sink", "tavirel_late" }));
    ASSERT_TRUE(server.pactl({ "set-sink-mute", "tavirel_late", "1" }));

    EXPECT_NO_THROW(service.setVolume(0.45f, fromWithin));
    EXPECT_EQ(server.sinkVolumes("tavirel_late"), both(0.45f));
    EXPECT_EQ(server.sinkVolumes("tavirel_early"), both(1.0f));
    EXPECT_EQ(server.sinkVolumes("null"), both(1.0f));
    EXPECT_TRUE(service.isMuted());
    EXPECT_NEAR(service.currentVolume(), 0.45f, 1e-4);
}

} // namespace
