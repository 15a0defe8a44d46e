#include "Services/SystemVolumeService.h"

#include "Platform/Audio/MemoryAudioObjects.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <ostream>
#include <thread>

namespace tavirel {
void PrintTo(const SystemVolumeServiceError& error, std::ostream* out)
{
    *out << error.what();
}
} // namespace tavirel

using namespace tavirel;
namespace C = AudioObjectConstants;
using Call = MemoryAudioObjects::Call;
using Record = MemoryAudioObjects::CallRecord;

namespace {

// The level a write starts from where a test is about the device, its plan or its errors rather than
// the bounds: one within 0…1, so that the level written is kept within 0…1.
constexpr float fromWithin = 0.5f;

AudioObjectPropertyAddress volume(uint32_t element)
{
    return SystemVolumeService::propertyAddress(C::volumeScalar, element);
}

const AudioObjectPropertyAddress muteAddress = SystemVolumeService::propertyAddress(C::mute, 0);
const AudioObjectPropertyAddress dOut = SystemVolumeService::defaultOutputDeviceAddress;

void deliverMainQueue()
{
    QCoreApplication::sendPostedEvents();
}

// The error a call throws, or nothing.
std::optional<SystemVolumeServiceError> errorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const SystemVolumeServiceError& error) {
        return error;
    }
    return std::nullopt;
}

class SystemVolumeServiceTest : public ::testing::Test {
protected:
    SystemVolumeServiceTest()
    {
        device = audio->addOutputDevice(0.5f);
        audio->setDefaultOutputDevice(device);
        deliverMainQueue();
    }

    // A new set of audio objects whose default device is `device`, told to no one.
    std::shared_ptr<MemoryAudioObjects> startOver()
    {
        audio = std::make_shared<MemoryAudioObjects>();
        device = audio->addOutputDevice(0.5f);
        audio->setDefaultOutputDeviceSilently(device);
        return audio;
    }

    size_t count(Call call, std::optional<AudioObjectPropertyAddress> address = std::nullopt) const
    {
        size_t n = 0;
        for (const Record& record : audio->calls())
            n += record.call == call && (!address || record.address == *address);
        return n;
    }

    std::shared_ptr<MemoryAudioObjects> audio = std::make_shared<MemoryAudioObjects>();
    AudioObjectID device = 0;
};

TEST(SystemVolumeServiceErrorTest, TextFormIsTheCaseNameWithTheStatus)
{
    EXPECT_STREQ(SystemVolumeServiceError::audioHardwareError(-50).what(), "audioHardwareError(-50)");
    EXPECT_EQ(SystemVolumeServiceError::audioHardwareError(0).description(), QString("audioHardwareError(0)"));
    EXPECT_STREQ(SystemVolumeServiceError::noDefaultOutputDevice().what(), "noDefaultOutputDevice");
    EXPECT_STREQ(SystemVolumeServiceError::propertyUnavailable().what(), "propertyUnavailable");
}

TEST_F(SystemVolumeServiceTest, AddressesAreTheFourCharacterCodes)
{
    EXPECT_EQ(dOut, (AudioObjectPropertyAddress { 0x644F7574, 0x676C6F62, 0 }));
    EXPECT_EQ(volume(2), (AudioObjectPropertyAddress { 0x766F6C6D, 0x6F757470, 2 }));
    EXPECT_EQ(muteAddress, (AudioObjectPropertyAddress { 0x6D757465, 0x6F757470, 0 }));
}

// The first call registers the listener before it reads the default device; later calls reuse the
// device and the write plan, so a volume step is one write.
TEST_F(SystemVolumeServiceTest, FirstCallInstallsTheListenerThenResolvesAndCachesTheDevice)
{
    SystemVolumeService service(audio);
    EXPECT_TRUE(audio->calls().empty()); // construction touches nothing

    service.setVolume(0.3f, fromWithin);
    const std::vector<Record> first = audio->calls();
    ASSERT_GE(first.size(), 3u);
    EXPECT_EQ(first[0], (Record { Call::addPropertyListener, C::systemObject, dOut }));
    EXPECT_EQ(first[1], (Record { Call::getPropertyData, C::systemObject, dOut }));
    EXPECT_EQ(first.back(), (Record { Call::setPropertyData, device, volume(0) }));

    audio->clearCalls();
    service.setVolume(0.4f, fromWithin);
    EXPECT_EQ(audio->calls(), (std::vector<Record> { { Call::setPropertyData, device, volume(0) } }));
    audio->clearCalls();
    EXPECT_FLOAT_EQ(service.currentVolume(), 0.4f);
    EXPECT_EQ(audio->calls(),
        (std::vector<Record> { { Call::hasProperty, device, volume(0) }, { Call::getPropertyData, device, volume(0) } }));
    EXPECT_EQ(audio->listenerCount(), 1u);
}

TEST_F(SystemVolumeServiceTest, NoDefaultDeviceFailsEveryCallAndCachesNothing)
{
    audio->setDefaultOutputDevice(0);
    SystemVolumeService service(audio);
    const std::function<void()> calls[] = {
        [&] { service.currentVolume(); },
        [&] { service.setVolume(0.5f, fromWithin); },
        [&] { service.isMuted(); },
        [&] { service.setMuted(true); },
    };
    for (const auto& call : calls)
        EXPECT_EQ(errorOf(call), SystemVolumeServiceError::noDefaultOutputDevice());
    EXPECT_EQ(count(Call::getPropertyData, dOut), 4u); // asked again each time
    EXPECT_EQ(count(Call::addPropertyListener), 1u);

    audio->setDefaultOutputDeviceSilently(device);
    EXPECT_FLOAT_EQ(service.currentVolume(), 0.5f);
}

TEST_F(SystemVolumeServiceTest, FailingDefaultDeviceReadThrowsItsStatus)
{
    audio->failReads(C::systemObject, dOut, -66);
    SystemVolumeService service(audio);
    EXPECT_EQ(errorOf([&] { service.isMuted(); }), SystemVolumeServiceError::audioHardwareError(-66));
    audio->failReads(C::systemObject, dOut, 0);
    EXPECT_FALSE(service.isMuted());
    EXPECT_EQ(count(Call::getPropertyData, dOut), 2u);
}

// A failed registration is silent and tried again at the next resolution; a successful one is never repeated.
TEST_F(SystemVolumeServiceTest, FailedListenerRegistrationIsRetriedAtTheNextResolution)
{
    audio->failListenerRegistration(-1);
    SystemVolumeService service(audio);
    EXPECT_FLOAT_EQ(service.currentVolume(), 0.5f);
    EXPECT_EQ(audio->listenerCount(), 0u);
    service.currentVolume(); // device cached: no resolution, no new attempt
    EXPECT_EQ(count(Call::addPropertyListener), 1u);

    audio->failListenerRegistration(0);
    audio->failWrites(device, volume(0), -10); // empties the caches (below)
    errorOf([&] { service.setVolume(0.2f, fromWithin); });
    service.currentVolume();
    EXPECT_EQ(count(Call::addPropertyListener), 2u);
    EXPECT_EQ(audio->listenerCount(), 1u);
    errorOf([&] { service.setVolume(0.2f, fromWithin); }); // the write still fails: caches emptied again
    service.currentVolume();
    EXPECT_EQ(count(Call::addPropertyListener), 2u);
}

TEST_F(SystemVolumeServiceTest, CurrentVolumeFallsBackToTheMeanOfReadableChannels)
{
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::optional<float> expected; // nothing: propertyUnavailable
    };
    const Case cases[] = {
        { "main read as is, not clamped", [&] { audio->setFloat(device, volume(0), 1.25f); }, 1.25f },
        { "no main: mean of both channels",
            [&] {
                audio->removeProperty(device, volume(0));
                audio->setFloat(device, volume(1), 0.4f);
                audio->setFloat(device, volume(2), 0.6f);
            },
            0.5f },
        { "main fails with a status: channels",
            [&] {
                audio->failReads(device, volume(0), -3);
                audio->setFloat(device, volume(1), 0.2f);
                audio->setFloat(device, volume(2), 0.4f);
            },
            0.3f },
        { "only channel 2",
            [&] {
                audio->removeProperty(device, volume(0));
                audio->removeProperty(device, volume(1));
                audio->setFloat(device, volume(2), 0.6f);
            },
            0.6f },
        { "channel 1 fails, channel 2 read",
            [&] {
                audio->removeProperty(device, volume(0));
                audio->failReads(device, volume(1), -3);
                audio->setFloat(device, volume(2), 0.7f);
            },
            0.7f },
        { "nothing readable",
            [&] {
                for (uint32_t element : { 0u, 1u, 2u })
                    audio->removeProperty(device, volume(element));
            },
            std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        audio = std::make_shared<MemoryAudioObjects>();
        device = audio->addOutputDevice(0.9f);
        audio->setDefaultOutputDeviceSilently(device);
        c.arrange();
        SystemVolumeService service(audio);
        if (c.expected)
            EXPECT_FLOAT_EQ(service.currentVolume(), *c.expected);
        else
            EXPECT_EQ(errorOf([&] { service.currentVolume(); }), SystemVolumeServiceError::propertyUnavailable());
    }
}

// Tavirel raises the output to 100 % at most; a move from a level above it (another mixer's 150 %) may
// end anywhere below where it starts, and a move up from it leaves it there.
TEST_F(SystemVolumeServiceTest, SetVolumeKeepsToTheUnitRangeButNeverRaisesALevelAboveIt)
{
    SystemVolumeService service(audio);
    struct Case {
        float level, from, written;
    };
    const Case cases[] = {
        { 1.7f, 0.0f, 1.0f }, { -0.2f, 0.0f, 0.0f }, { 0.35f, 0.0f, 0.35f },
        { 1.7f, 0.98f, 1.0f }, { 1.0f, 1.0f, 1.0f },
        { 1.51f, 1.5f, 1.5f }, { 1.5f, 1.5f, 1.5f }, { 1.49f, 1.5f, 1.49f }, { 0.6f, 1.5f, 0.6f },
        { -0.2f, 1.5f, 0.0f },
    };
    for (const Case& c : cases) {
        service.setVolume(c.level, c.from);
        EXPECT_EQ(audio->floatValue(device, volume(0)), c.written) << c.level << " from " << c.from;
    }
}

// Which elements a volume write goes to, by what the device lets the program set.
TEST_F(SystemVolumeServiceTest, WritePlanFollowsTheSettableElements)
{
    struct Case {
        const char* name;
        bool main, first, second;
        std::vector<uint32_t> written; // empty: propertyUnavailable
    };
    const Case cases[] = {
        { "main settable", true, true, true, { 0 } },
        { "channels only", false, true, true, { 1, 2 } },
        { "only channel 2", false, false, true, { 2 } },
        { "nothing settable", false, false, false, { } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startOver();
        const bool settable[] = { c.main, c.first, c.second };
        for (uint32_t element : { 0u, 1u, 2u })
            audio->setFloat(device, volume(element), 0.5f, settable[element]);
        SystemVolumeService service(audio);
        for (int round = 0; round < 2; ++round) { // the second round runs on the cached plan
            audio->clearCalls();
            const auto error = errorOf([&] { service.setVolume(0.8f, fromWithin); });
            std::vector<uint32_t> written;
            for (const Record& record : audio->calls())
                if (record.call == Call::setPropertyData)
                    written.push_back(record.address.element);
            EXPECT_EQ(written, c.written);
            if (c.written.empty())
                EXPECT_EQ(error, SystemVolumeServiceError::propertyUnavailable());
            else
                EXPECT_FALSE(error);
            for (uint32_t element : c.written)
                EXPECT_EQ(audio->floatValue(device, volume(element)), 0.8f);
            if (round == 1) {
                EXPECT_EQ(count(Call::isPropertySettable), 0u);
            }
        }
    }
}

TEST_F(SystemVolumeServiceTest, ChannelWriteStopsAtTheFirstFailure)
{
    audio->setFloat(device, volume(0), 0.5f, false);
    audio->failWrites(device, volume(1), -20);
    SystemVolumeService service(audio);
    EXPECT_EQ(errorOf([&] { service.setVolume(0.9f, fromWithin); }), SystemVolumeServiceError::audioHardwareError(-20));
    EXPECT_EQ(audio->floatValue(device, volume(2)), 0.5f);
    EXPECT_EQ(count(Call::setPropertyData, volume(2)), 0u);
}

TEST_F(SystemVolumeServiceTest, MuteReadsAndWritesTheMainElement)
{
    SystemVolumeService service(audio);
    EXPECT_FALSE(service.isMuted());
    service.setMuted(true);
    EXPECT_EQ(audio->uint32Value(device, muteAddress), 1u);
    EXPECT_TRUE(service.isMuted());
    service.setMuted(false);
    EXPECT_EQ(audio->uint32Value(device, muteAddress), 0u);
    audio->setUInt32(device, muteAddress, 7);
    EXPECT_TRUE(service.isMuted());
}

// Without a usable mute the state reads as not muted and setMuted quietly does nothing; only a failed
// write is an error.
TEST_F(SystemVolumeServiceTest, MissingOrLockedMuteIsQuiet)
{
    struct Case {
        const char* name;
        std::function<void()> arrange;
        bool muted;
        std::optional<SystemVolumeServiceError> setError;
        uint32_t stored;
    };
    const Case cases[] = {
        { "no mute property", [&] { audio->removeProperty(device, muteAddress); }, false, std::nullopt, 99 },
        { "mute read fails", [&] { audio->failReads(device, muteAddress, -4); }, false, std::nullopt, 1 },
        { "not settable", [&] { audio->setUInt32(device, muteAddress, 0, false); }, false, std::nullopt, 0 },
        { "settable query fails", [&] { audio->failSettableQueries(device, muteAddress, -5); }, false, std::nullopt,
            0 },
        { "write fails", [&] { audio->failWrites(device, muteAddress, -6); }, false,
            SystemVolumeServiceError::audioHardwareError(-6), 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startOver();
        c.arrange();
        SystemVolumeService service(audio);
        EXPECT_EQ(service.isMuted(), c.muted);
        EXPECT_EQ(errorOf([&] { service.setMuted(true); }), c.setError);
        EXPECT_EQ(audio->uint32Value(device, muteAddress).value_or(99), c.stored);
    }
}

TEST_F(SystemVolumeServiceTest, DefaultDeviceChangeEmptiesBothCaches)
{
    SystemVolumeService service(audio);
    service.setVolume(0.3f, fromWithin);
    const AudioObjectID other = audio->addOutputDevice(0.7f);
    audio->setFloat(other, volume(0), 0.7f, false); // the new device is written per channel
    audio->setDefaultOutputDevice(other);
    EXPECT_FLOAT_EQ(service.currentVolume(), 0.3f); // the listener has not run yet
    deliverMainQueue();

    audio->clearCalls();
    EXPECT_FLOAT_EQ(service.currentVolume(), 0.7f);
    EXPECT_EQ(count(Call::getPropertyData, dOut), 1u);
    EXPECT_EQ(count(Call::addPropertyListener), 0u); // stays registered
    service.setVolume(0.1f, fromWithin);
    EXPECT_EQ(audio->floatValue(device, volume(0)), 0.3f);
    EXPECT_EQ(audio->floatValue(other, volume(1)), 0.1f);
    EXPECT_EQ(audio->floatValue(other, volume(2)), 0.1f);
}

// The cached device starts failing with `status` on every read and write (and, when it is gone, on
// every settable query), and another device becomes the default without a notification: as a device
// that went away, or a sound server that restarted and numbered its devices anew, before the
// listener's call reaches the main loop.
AudioObjectID replaceSilently(MemoryAudioObjects& audio, AudioObjectID device, int32_t status)
{
    const AudioObjectID replacement = audio.addOutputDevice(0.6f);
    const int32_t settableStatus = status == AudioObjectStatus::badObject ? status : AudioObjectStatus::ok;
    for (const AudioObjectPropertyAddress& address : { volume(0), volume(1), volume(2), muteAddress }) {
        audio.failReads(device, address, status);
        audio.failWrites(device, address, status);
        audio.failSettableQueries(device, address, settableStatus);
    }
    audio.setDefaultOutputDeviceSilently(replacement);
    return replacement;
}

// Any other platform status on the cached device fails that call, and the next one resolves the device
// and its plan again.
TEST_F(SystemVolumeServiceTest, PlatformStatusOnTheDeviceMakesTheNextCallResolveAgain)
{
    struct Case {
        const char* name;
        std::function<void(SystemVolumeService&)> failingCall;
        std::optional<SystemVolumeServiceError> error;
    };
    const auto failed = SystemVolumeServiceError::audioHardwareError(AudioObjectStatus::operationFailed);
    const Case cases[] = {
        { "setVolume", [](SystemVolumeService& s) { s.setVolume(0.5f, fromWithin); }, failed },
        { "currentVolume", [](SystemVolumeService& s) { s.currentVolume(); },
            SystemVolumeServiceError::propertyUnavailable() },
        { "isMuted", [](SystemVolumeService& s) { EXPECT_FALSE(s.isMuted()); }, std::nullopt },
        { "setMuted", [](SystemVolumeService& s) { s.setMuted(true); }, failed },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SystemVolumeService service(startOver());
        service.setVolume(0.2f, fromWithin); // device and plan cached

        const AudioObjectID replacement = replaceSilently(*audio, device, AudioObjectStatus::operationFailed);
        EXPECT_EQ(errorOf([&] { c.failingCall(service); }), c.error);

        service.setVolume(0.9f, fromWithin);
        EXPECT_EQ(audio->floatValue(replacement, volume(0)), 0.9f);
        EXPECT_FLOAT_EQ(service.currentVolume(), 0.9f);
    }
}

// A cached device that no longer exists is resolved again within the same call, which then reaches the
// device that is the default now; the old one is never written. The write plan is resolved again too:
// the new device is written per channel.
TEST_F(SystemVolumeServiceTest, GoneCachedDeviceIsResolvedAgainWithinTheSameCall)
{
    struct Case {
        const char* name;
        std::function<void(SystemVolumeService&)> call;
        float replacementVolume;
        uint32_t replacementMute;
    };
    const Case cases[] = {
        { "setVolume", [](SystemVolumeService& s) { s.setVolume(0.45f, fromWithin); }, 0.45f, 1 },
        { "currentVolume", [](SystemVolumeService& s) { EXPECT_FLOAT_EQ(s.currentVolume(), 0.6f); }, 0.6f, 1 },
        { "isMuted", [](SystemVolumeService& s) { EXPECT_TRUE(s.isMuted()); }, 0.6f, 1 },
        { "setMuted", [](SystemVolumeService& s) { s.setMuted(false); }, 0.6f, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SystemVolumeService service(startOver());
        service.setVolume(0.2f, fromWithin); // device and plan cached

        const AudioObjectID replacement = replaceSilently(*audio, device, AudioObjectStatus::badObject);
        audio->setFloat(replacement, volume(0), 0.6f, false);
        audio->setUInt32(replacement, muteAddress, 1);
        audio->clearCalls();
        EXPECT_FALSE(errorOf([&] { c.call(service); }));
        for (uint32_t element : { 1u, 2u })
            EXPECT_EQ(audio->floatValue(replacement, volume(element)), c.replacementVolume);
        EXPECT_EQ(audio->uint32Value(replacement, muteAddress), c.replacementMute);
        EXPECT_EQ(count(Call::getPropertyData, dOut), 1u);
    }

    // A device that is gone right after it was resolved is not resolved again in a loop.
    startOver();
    replaceSilently(*audio, device, AudioObjectStatus::badObject);
    audio->setDefaultOutputDeviceSilently(device);
    SystemVolumeService service(audio);
    audio->clearCalls();
    EXPECT_EQ(errorOf([&] { service.setVolume(0.3f, fromWithin); }),
        SystemVolumeServiceError::audioHardwareError(AudioObjectStatus::badObject));
    EXPECT_EQ(count(Call::getPropertyData, dOut), 1u);
}

TEST_F(SystemVolumeServiceTest, PropertyUnavailableKeepsTheCachedPlanUntilTheDeviceChanges)
{
    for (uint32_t element : { 0u, 1u, 2u })
        audio->setFloat(device, volume(element), 0.5f, false);
    SystemVolumeService service(audio);
    EXPECT_EQ(errorOf([&] { service.setVolume(0.5f, fromWithin); }), SystemVolumeServiceError::propertyUnavailable());
    audio->setFloat(device, volume(0), 0.5f, true);
    EXPECT_EQ(errorOf([&] { service.setVolume(0.5f, fromWithin); }), SystemVolumeServiceError::propertyUnavailable());
    audio->setDefaultOutputDevice(device);
    deliverMainQueue();
    EXPECT_FALSE(errorOf([&] { service.setVolume(0.6f, fromWithin); }));
    EXPECT_EQ(audio->floatValue(device, volume(0)), 0.6f);
}

TEST_F(SystemVolumeServiceTest, DestructionRemovesTheListenerAndPendingCallsFindNothing)
{
    {
        SystemVolumeService service(audio);
        service.currentVolume();
        EXPECT_EQ(audio->listenerCount(), 1u);
        audio->setDefaultOutputDevice(device); // a call is pending on the main queue
    }
    EXPECT_EQ(audio->listenerCount(), 0u);
    EXPECT_EQ(count(Call::removePropertyListener, dOut), 1u);
    deliverMainQueue(); // nothing left to call

    audio->failListenerRegistration(-1);
    {
        SystemVolumeService service(audio);
        service.currentVolume();
    }
    EXPECT_EQ(count(Call::removePropertyListener), 1u); // never registered, never removed
}

// Calls from other threads while the default device keeps changing on the main thread: every call
// either succeeds or fails with the service's own error, and nothing deadlocks.
TEST_F(SystemVolumeServiceTest, CallsFromSeveralThreadsStayConsistent)
{
    const AudioObjectID other = audio->addOutputDevice(0.5f);
    SystemVolumeService service(audio);
    std::atomic<int> failures { 0 };
    auto worker = [&](float level) {
        for (int i = 0; i < 300; ++i) {
            try {
                service.setVolume(level, fromWithin);
                const float read = service.currentVolume();
                if (read < 0.0f || read > 1.0f)
                    ++failures;
                service.isMuted();
            } catch (const SystemVolumeServiceError&) {
                ++failures;
            }
        }
    };
    std::thread a(worker, 0.25f);
    std::thread b(worker, 0.75f);
    for (int i = 0; i < 200; ++i) {
        audio->setDefaultOutputDevice(i % 2 ? device : other);
        deliverMainQueue();
    }
    a.join();
    b.join();
    EXPECT_EQ(failures.load(), 0);
}

} // namespace
