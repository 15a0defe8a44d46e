#pragma once

#include "Platform/Audio/AudioObjects.h"
#include "Services/SystemVolumeServiceError.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace tavirel {

// Volume and mute of the default output device. The device and the way to write its volume are looked
// up once and reused until the default output device changes (or a call on the device fails with a
// platform status, as a vanished device or a restarted sound server does; a cached device that is
// gone is looked up again within the same call). Keeps no level of its own
// and logs nothing: every failure reaches the caller as a SystemVolumeServiceError, whose text callers
// put into their console lines. Callable from any thread; no platform call runs under the lock.
class SystemVolumeService final {
public:
    explicit SystemVolumeService(std::shared_ptr<AudioObjects> audioObjects);
    ~SystemVolumeService();
    SystemVolumeService(const SystemVolumeService&) = delete;
    SystemVolumeService& operator=(const SystemVolumeService&) = delete;

    // The device's volume scalar as read (no clamping): the main element, else the mean of the channels
    // that can be read.
    float currentVolume();
    // Writes through the device's write plan a level kept within 0…1: Tavirel raises the output to
    // 100 % at most. `from` is the level the move starts from, as it stands: one above 100 % (another
    // mixer put it there) is never raised further nor pulled down by a move up, and the level written
    // then lies within 0…`from`. It has no default, so that no caller caps such a level at 100 % by
    // leaving it out.
    void setVolume(float level, float from);
    // False when the mute state cannot be read.
    bool isMuted();
    // Does nothing when the device has no settable mute.
    void setMuted(bool muted);
    // Called on the main thread each time the platform reports that the default output device changed
    // or that the sound server went away (after the caches were emptied), so that a holder can read
    // the level again. The service calls it from its listener, which is registered at the first
    // device resolution. Empty: no call.
    void setDefaultDeviceChangeHandler(std::function<void()> handler);

    static constexpr AudioObjectPropertyAddress defaultOutputDeviceAddress { AudioObjectConstants::defaultOutputDevice,
        AudioObjectConstants::scopeGlobal, AudioObjectConstants::elementMain };
    static AudioObjectPropertyAddress propertyAddress(uint32_t selector, uint32_t element);

private:
    struct VolumeWritePlan {
        enum class Kind { channels, master, unavailable };
        Kind kind = Kind::unavailable;
        std::vector<uint32_t> elements; // for `channels`, written in this order
    };
    // Shared with the default-device listener, which holds it weakly.
    struct Cache {
        std::mutex cacheLock;
        std::optional<AudioObjectID> cachedDeviceID;
        std::optional<VolumeWritePlan> cachedWritePlan;
        bool listenerInstalled = false;
        std::function<void()> defaultDeviceChangeHandler;
    };

    // The cached device (`cached` set), else the one resolved now.
    AudioObjectID defaultOutputDevice(bool& cached);
    // Runs operation(device, cached) on the default output device. When the device came from the cache
    // and the operation finds it gone (it throws CachedDeviceGone), the device is resolved again and
    // the operation runs once more: a restarted sound server hands out new ids, and the call must reach
    // the device that is the default now, not wait for the listener's notification on the main loop.
    template<typename Operation>
    auto onDefaultDevice(Operation operation);
    struct CachedDeviceGone { };
    static bool isGoneDevice(const SystemVolumeServiceError& error);
    // forgetDeviceAfter, then CachedDeviceGone when the cached device is gone.
    void failedOnDevice(const SystemVolumeServiceError& error, bool deviceWasCached);
    AudioObjectID resolveAndCacheDevice();
    void installDefaultDeviceListenerIfNeeded();
    VolumeWritePlan writePlan(AudioObjectID device);
    VolumeWritePlan resolveWritePlan(AudioObjectID device);
    bool isSettable(uint32_t selector, AudioObjectID device, uint32_t element);
    float getFloatProperty(uint32_t selector, AudioObjectID device, uint32_t element);
    uint32_t getUInt32Property(uint32_t selector, AudioObjectID device, uint32_t element);
    template<typename Value>
    Value getProperty(uint32_t selector, AudioObjectID device, uint32_t element);
    void setFloatProperty(float value, uint32_t selector, AudioObjectID device, uint32_t element);
    bool setUInt32PropertyIfAvailable(uint32_t value, uint32_t selector, AudioObjectID device, uint32_t element);
    // A platform status on the device may mean it is gone (or the sound server restarted): the next
    // call resolves the device and its write plan again instead of failing until the program restarts.
    void forgetDeviceAfter(const SystemVolumeServiceError& error);
    static void emptyCaches(Cache& cache);

    const std::vector<uint32_t> channels { 1, 2 };
    std::shared_ptr<AudioObjects> audioObjects_;
    std::shared_ptr<Cache> cache_;
    AudioObjectPropertyListenerBlock defaultDeviceListener_;
};

} // namespace tavirel
