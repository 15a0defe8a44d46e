#include "Platform/Audio/PulseAudioObjects.h"

#include "support/PulseTestServer.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <csignal>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>
#include "Platform/Time/ManualUptime.h"

using namespace tavirel;
namespace C = AudioObjectConstants;

namespace {

AudioObjectPropertyAddress output(uint32_t selector, uint32_t element)
{
    return { selector, C::scopeOutput, element };
}

constexpr AudioObjectPropertyAddress defaultDevice { C::defaultOutputDevice, C::scopeGlobal, C::elementMain };

class PulseAudioObjectsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!server.isAvailable())
            GTEST_SKIP() << server.whyUnavailable().toStdString();
    }

    AudioObjectID readDefaultDevice(AudioObjects& audio, int32_t* status = nullptr)
    {
        AudioObjectID device = 12345;
        uint32_t size = 4;
        const int32_t result = audio.getPropertyData(C::systemObject, defaultDevice, size, &device);
        if (status)
            *status = result;
        return device;
    }

    float readVolume(AudioObjectID device, uint32_t element, int32_t* status = nullptr)
    {
        float value = -1;
        uint32_t size = 4;
        const int32_t result = audio.getPropertyData(device, output(C::volumeScalar, element), size, &value);
        if (status)
            *status = result;
        return value;
    }

    int32_t writeVolume(AudioObjectID device, uint32_t element, float value)
    {
        return audio.setPropertyData(device, output(C::volumeScalar, element), 4, &value);
    }

    void setSinkVolumes(const QString& left, const QString& right)
    {
        ASSERT_TRUE(server.pactl({ "set-sink-volume", "@DEFAULT_SINK@", left, right }));
    }

    test::PulseTestServer server;
    PulseAudioObjects audio;
};

TEST_F(PulseAudioObjectsTest, DefaultDeviceIsTheDefaultSinkWithItsStereoElements)
{
    int32_t status = 1;
    const AudioObjectID device = readDefaultDevice(audio, &status);
    EXPECT_EQ(status, AudioObjectStatus::ok);
    EXPECT_NE(device, C::unknownObject);
    EXPECT_NE(device, C::systemObject);
    EXPECT_EQ(readDefaultDevice(audio), device);

    struct Case {
        AudioObjectPropertyAddress address;
        bool present;
    };
    const Case cases[] = {
        { output(C::volumeScalar, 0), true },
        { output(C::volumeScalar, 1), true },
        { output(C::volumeScalar, 2), true },
        { output(C::volumeScalar, 3), false }, // the null sink has two channels
        { output(C::mute, 0), true },
        { output(C::mute, 1), false },
        { { C::volumeScalar, C::scopeGlobal, 0 }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address.element);
        EXPECT_EQ(audio.hasProperty(device, c.address), c.present);
        bool settable = !c.present;
        const int32_t settableStatus = audio.isPropertySettable(device, c.address, settable);
        EXPECT_EQ(settableStatus == AudioObjectStatus::ok, c.present);
        EXPECT_EQ(settable, c.present);
    }
    bool settable = true;
    EXPECT_TRUE(audio.hasProperty(C::systemObject, defaultDevice));
    EXPECT_EQ(audio.isPropertySettable(C::systemObject, defaultDevice, settable), AudioObjectStatus::ok);
    EXPECT_FALSE(settable);

    // A device that is not there says so through the status of the read, not as a missing property.
    const AudioObjectID missing = 5000;
    EXPECT_TRUE(audio.hasProperty(missing, output(C::volumeScalar, 0)));
    readVolume(missing, 0, &status);
    EXPECT_EQ(status, AudioObjectStatus::badObject);
    EXPECT_EQ(audio.isPropertySettable(missing, output(C::volumeScalar, 0), settable), AudioObjectStatus::badObject);
}

TEST_F(PulseAudioObjectsTest, VolumeScalarIsLinearInPercentOfFullAlsoAboveIt)
{
    const AudioObjectID device = readDefaultDevice(audio);
    struct Case {
        const char* left;
        const char* right;
        float main, first, second;
    };
    const Case cases[] = {
        { "50%", "50%", 0.5f, 0.5f, 0.5f },
        { "30%", "80%", 0.8f, 0.3f, 0.8f }, // the whole sink is its loudest channel
        { "150%", "20%", 1.5f, 1.5f, 0.2f }, // above 100 % reads as it is
        { "153%", "153%", 1.53f, 1.53f, 1.53f }, // the top of the desktop mixers' sliders
        { "0%", "0%", 0.0f, 0.0f, 0.0f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.left) + " " + c.right);
        setSinkVolumes(c.left, c.right);
        EXPECT_NEAR(readVolume(device, 0), c.main, 1e-4);
        EXPECT_NEAR(readVolume(device, 1), c.first, 1e-4);
        EXPECT_NEAR(readVolume(device, 2), c.second, 1e-4);
    }
}

TEST_F(PulseAudioObjectsTest, WritesScaleTheWholeSinkOrSetOneChannel)
{
    const AudioObjectID device = readDefaultDevice(audio);
    struct Case {
        const char* left;
        const char* right;
        uint32_t element;
        float value;
        std::vector<int> expected;
    };
    const Case cases[] = {
        { "65536", "65536", 0, 0.25f, { 16384, 16384 } },
        { "26214", "52428", 0, 0.4f, { 13107, 26214 } }, // balance kept: the loudest channel becomes 40 %
        { "0", "0", 0, 0.5f, { 32768, 32768 } }, // from silence there is no balance to keep
        { "65536", "65536", 1, 0.3f, { 19661, 65536 } },
        { "65536", "65536", 2, 0.0f, { 65536, 0 } },
        { "6554", "6554", 0, 1.5f, { 98304, 98304 } }, // how far to raise it is the caller's business
        { "98304", "49152", 0, 0.75f, { 49152, 24576 } }, // lowered from 150 %, balance kept
        { "6554", "6554", 0, -0.5f, { 0, 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.left) + " element " + std::to_string(c.element));
        setSinkVolumes(c.left, c.right);
        EXPECT_EQ(writeVolume(device, c.element, c.value), AudioObjectStatus::ok);
        EXPECT_EQ(server.defaultSinkVolumes(), c.expected);
    }

    setSinkVolumes("50%", "50%");
    EXPECT_EQ(writeVolume(device, 0, std::numeric_limits<float>::quiet_NaN()), AudioObjectStatus::illegalValue);
    EXPECT_EQ(writeVolume(device, 3, 0.1f), AudioObjectStatus::unknownProperty);
    const double wide = 0.1;
    EXPECT_EQ(audio.setPropertyData(device, output(C::volumeScalar, 0), sizeof wide, &wide),
        AudioObjectStatus::badPropertySize);
    AudioObjectID other = 7;
    EXPECT_EQ(audio.setPropertyData(C::systemObject, defaultDevice, 4, &other), AudioObjectStatus::notSettable);
    EXPECT_EQ(server.defaultSinkVolumes(), (std::vector<int> { 32768, 32768 }));
}

// Reads are answered from what the connection knows unless the server reported a change; the changes
// that its own writes cause must not hide the ones another program makes right after.
TEST_F(PulseAudioObjectsTest, ReadsAfterItsOwnWritesStillSeeOtherPrograms)
{
    const AudioObjectID device = readDefaultDevice(audio);
    struct Step {
        float written; // by this connection
        const char* outside; // then by pactl
        float read;
    };
    const Step steps[] = {
        { 0.3f, "39322", 0.6f },
        { 0.45f, "13107", 0.2f }, // a write of another level than the server has
        { 0.2f, "45875", 0.7f }, // a write of the level the server already has: no change event
        { 0.5f, "0", 0.0f },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.outside);
        ASSERT_EQ(writeVolume(device, 0, step.written), AudioObjectStatus::ok);
        EXPECT_NEAR(readVolume(device, 0), step.written, 1e-4);
        setSinkVolumes(step.outside, step.outside);
        EXPECT_NEAR(readVolume(device, 0), step.read, 1e-4);
        EXPECT_NEAR(readVolume(device, 2), step.read, 1e-4);
    }
}

TEST_F(PulseAudioObjectsTest, MuteOfTheWholeSinkReadsAndWrites)
{
    const AudioObjectID device = readDefaultDevice(audio);
    auto readMute = [&] {
        uint32_t value = 7;
        uint32_t size = 4;
        EXPECT_EQ(audio.getPropertyData(device, output(C::mute, 0), size, &value), AudioObjectStatus::ok);
        return value;
    };
    EXPECT_EQ(readMute(), 0u);
    for (uint32_t muted : { 1u, 0u }) {
        EXPECT_EQ(audio.setPropertyData(device, output(C::mute, 0), 4, &muted), AudioObjectStatus::ok);
        EXPECT_EQ(server.defaultSinkMuted(), muted == 1);
        EXPECT_EQ(readMute(), muted);
    }
}

TEST_F(PulseAudioObjectsTest, ListenerHearsTheDefaultSinkChangeAndItsRemoval)
{
    int calls = 0;
    auto listener = std::make_shared<const AudioObjectPropertyListener>(
        [&calls](uint32_t count, const AudioObjectPropertyAddress* addresses) {
            calls += (count == 1 && addresses[0] == defaultDevice) ? 1 : 100;
        });
    ASSERT_EQ(audio.addPropertyListener(C::systemObject, defaultDevice, listener), AudioObjectStatus::ok);
    EXPECT_EQ(audio.addPropertyListener(C::systemObject, output(C::volumeScalar, 0), listener),
        AudioObjectStatus::unknownProperty);
    const AudioObjectID first = readDefaultDevice(audio); // connects and subscribes

    const auto module = server.pactl({ "load-module", "module-null-sink", "sink_name=tavirel_second" });
    ASSERT_TRUE(module);
    ASSERT_TRUE(server.pactl({ "set-default-sink", "tavirel_second" }));
    EXPECT_TRUE(test::waitUntil([&] { return calls > 0; }));
    const AudioObjectID second = readDefaultDevice(audio);
    EXPECT_NE(second, first);
    ASSERT_TRUE(server.pactl({ "set-sink-volume", "tavirel_second", "30%" }));
    EXPECT_NEAR(readVolume(second, 0), 0.3f, 1e-4);

    calls = 0;
    ASSERT_TRUE(server.pactl({ "unload-module", module->trimmed() }));
    EXPECT_TRUE(test::waitUntil([&] { return calls > 0; }));
    EXPECT_LT(calls, 100);
    EXPECT_EQ(readDefaultDevice(audio), first);

    EXPECT_EQ(audio.removePropertyListener(C::systemObject, defaultDevice, listener), AudioObjectStatus::ok);
    EXPECT_EQ(audio.removePropertyListener(C::systemObject, defaultDevice, listener), AudioObjectStatus::operationFailed);
}

// A restarted server numbers its sinks anew: an id handed out before the restart names no sink at all,
// rather than whichever sink now has the index its sink had.
TEST_F(PulseAudioObjectsTest, DeviceIdsDoNotOutliveTheServerRun)
{
    const AudioObjectID before = readDefaultDevice(audio);
    ASSERT_EQ(readVolume(before, 0), 1.0f);

    // Now "tavirel_early" has the index "null" had, and "null" is the default at another index.
    ASSERT_TRUE(server.restart({ "--load=module-null-sink sink_name=tavirel_early" }));
    ASSERT_TRUE(server.pactl({ "set-default-sink", "null" }));
    ASSERT_TRUE(server.pactl({ "set-sink-volume", "null", "40%" }));
    ASSERT_TRUE(server.pactl({ "set-sink-volume", "tavirel_early", "70%" }));

    int32_t status = 0;
    readVolume(before, 0, &status);
    EXPECT_EQ(status, AudioObjectStatus::badObject);
    EXPECT_EQ(writeVolume(before, 0, 0.1f), AudioObjectStatus::badObject);
    uint32_t muted = 1;
    EXPECT_EQ(audio.setPropertyData(before, output(C::mute, 0), 4, &muted), AudioObjectStatus::badObject);
    bool settable = true;
    EXPECT_EQ(audio.isPropertySettable(before, output(C::volumeScalar, 0), settable), AudioObjectStatus::badObject);
    EXPECT_EQ(server.sinkVolumes("tavirel_early"), (std::vector<int> { 45875, 45875 }));
    EXPECT_FALSE(server.defaultSinkMuted());

    const AudioObjectID after = readDefaultDevice(audio);
    EXPECT_NE(after, before);
    EXPECT_NEAR(readVolume(after, 0), 0.4f, 1e-4);
    EXPECT_EQ(writeVolume(after, 0, 0.25f), AudioObjectStatus::ok);
    EXPECT_EQ(server.defaultSinkVolumes(), (std::vector<int> { 16384, 16384 }));
}

TEST_F(PulseAudioObjectsTest, UnreachableServerAnswersWithAStatus)
{
    PulseAudioObjects nowhere({ "unix:/nonexistent/tavirel/native", 0.3, 2.0 }, Uptime::system());
    int32_t status = 0;
    EXPECT_EQ(readDefaultDevice(nowhere, &status), AudioObjectID(12345));
    EXPECT_EQ(status, AudioObjectStatus::serverUnavailable);
    // Whether a device has a property cannot be told; the read that follows reports why.
    EXPECT_TRUE(nowhere.hasProperty(1, output(C::volumeScalar, 0)));
    bool settable = true;
    EXPECT_EQ(nowhere.isPropertySettable(1, output(C::volumeScalar, 0), settable),
        AudioObjectStatus::serverUnavailable);
    EXPECT_FALSE(settable);
    const float half = 0.5f;
    EXPECT_EQ(nowhere.setPropertyData(1, output(C::volumeScalar, 0), 4, &half), AudioObjectStatus::serverUnavailable);
}

// A server that stops answering costs one bounded wait, then calls fail at once until the retry delay
// has passed; after that the next call connects again.
TEST_F(PulseAudioObjectsTest, HungServerTimesOutAndIsRetriedLater)
{
    const auto pid = server.pid();
    ASSERT_TRUE(pid);
    ManualUptime uptime;
    PulseAudioObjects bounded({ { }, 0.2, 2.0 }, uptime);
    int calls = 0;
    auto listener = std::make_shared<const AudioObjectPropertyListener>(
        [&calls](uint32_t, const AudioObjectPropertyAddress*) { ++calls; });
    bounded.addPropertyListener(C::systemObject, defaultDevice, listener);
    const AudioObjectID device = readDefaultDevice(bounded);

    struct Resume {
        int pid;
        ~Resume() { ::kill(pid, SIGCONT); }
    } resume { *pid };
    ASSERT_EQ(::kill(*pid, SIGSTOP), 0);
    float value = 0;
    uint32_t size = 4;
    EXPECT_EQ(bounded.getPropertyData(device, output(C::volumeScalar, 0), size, &value), AudioObjectStatus::timedOut);
    EXPECT_EQ(bounded.getPropertyData(device, output(C::volumeScalar, 0), size, &value),
        AudioObjectStatus::serverUnavailable);
    EXPECT_TRUE(test::waitUntil([&] { return calls > 0; })); // the dropped connection took the device with it

    ::kill(*pid, SIGCONT);
    uptime.advance(1.9);
    EXPECT_EQ(bounded.getPropertyData(device, output(C::volumeScalar, 0), size, &value),
        AudioObjectStatus::serverUnavailable);
    uptime.advance(0.2);
    // Connected again; whether the server restarted meanwhile cannot be told, so the device of the
    // dropped connection is gone and the default device is asked for anew.
    EXPECT_EQ(bounded.getPropertyData(device, output(C::volumeScalar, 0), size, &value), AudioObjectStatus::badObject);
    EXPECT_EQ(bounded.getPropertyData(readDefaultDevice(bounded), output(C::volumeScalar, 0), size, &value),
        AudioObjectStatus::ok);
    EXPECT_FLOAT_EQ(value, 1.0f);
}

// Two threads waiting on one server that never answers: the first to time out drops the connection
// under the other, which must answer with a status instead of touching the connection that is gone.
// The socket listens but never accepts, so the server side stays silent; no sound server is needed.
TEST(PulseAudioObjectsConcurrency, CallsWaitingTogetherOnAHungServerBothFailCleanly)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string path = (folder.path() + "/native").toStdString();
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address { };
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof(address.sun_path));
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(::listen(listener, 8), 0);

    PulseAudioObjects silent({ "unix:" + path, 0.2, 2.0 }, Uptime::system());
    int32_t statuses[2] = { 0, 0 };
    auto read = [&silent](int32_t& status) {
        AudioObjectID device = 0;
        uint32_t size = 4;
        status = silent.getPropertyData(C::systemObject, defaultDevice, size, &device);
    };
    std::thread first(read, std::ref(statuses[0]));
    std::thread second(read, std::ref(statuses[1]));
    first.join();
    second.join();
    ::close(listener);
    for (int32_t status : statuses)
        EXPECT_TRUE(status == AudioObjectStatus::timedOut || status == AudioObjectStatus::serverUnavailable) << status;
}

} // namespace
