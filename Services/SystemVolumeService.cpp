/*
 * Reads and writes the volume and mute state of the default output device through an AudioObjects
 * layer, reporting every failure as a thrown SystemVolumeServiceError. The device ID and the way
 * volume is written to it are cached in a shared Cache guarded by its mutex. A listener on the
 * system object's default-output property empties that cache and calls the caller's handler. Each
 * public operation goes through onDefaultDevice: when a cached device turns out to be gone, the
 * caches are emptied and the operation runs once more on the device that is the default now.
 */
#include "Services/SystemVolumeService.h"

#include "Core/BoundedMove.h"

namespace tavirel {

namespace {

// Every property read or written here is a 4-byte value: a float, a uint32_t or a device ID.
// getProperty checks this at compile time.
constexpr uint32_t propertyDataSize = 4;

} // namespace

SystemVolumeService::SystemVolumeService(std::shared_ptr<AudioObjects> audioObjects)
    : audioObjects_(std::move(audioObjects))
    , cache_(std::make_shared<Cache>())
{
    // The listener keeps only a weak pointer, so a callback that arrives after the service is
    // destroyed finds no cache and returns.
    std::weak_ptr<Cache> weakCache = cache_;
    defaultDeviceListener_ = std::make_shared<const AudioObjectPropertyListener>(
        [weakCache](uint32_t, const AudioObjectPropertyAddress*) {
            const auto cache = weakCache.lock();
            if (!cache)
                return;
            emptyCaches(*cache);
            // The handler is copied under the lock but called after the lock is released. The
            // mutex is not recursive, so a handler that calls back into this service would
            // otherwise deadlock.
            std::function<void()> handler;
            {
                std::lock_guard<std::mutex> guard(cache->cacheLock);
                handler = cache->defaultDeviceChangeHandler;
            }
            if (handler)
                handler();
        });
}

SystemVolumeService::~SystemVolumeService()
{
    // The listener is removed only if installing it succeeded; the flag is read under the lock.
    bool installed = false;
    {
        std::lock_guard<std::mutex> guard(cache_->cacheLock);
        installed = cache_->listenerInstalled;
    }
    if (installed)
        audioObjects_->removePropertyListener(AudioObjectConstants::systemObject, defaultOutputDeviceAddress,
            defaultDeviceListener_);
}

void SystemVolumeService::setDefaultDeviceChangeHandler(std::function<void()> handler)
{
    std::lock_guard<std::mutex> guard(cache_->cacheLock);
    cache_->defaultDeviceChangeHandler = std::move(handler);
}

AudioObjectPropertyAddress SystemVolumeService::propertyAddress(uint32_t selector, uint32_t element)
{
    return { selector, AudioObjectConstants::scopeOutput, element };
}

void SystemVolumeService::emptyCaches(Cache& cache)
{
    std::lock_guard<std::mutex> guard(cache.cacheLock);
    cache.cachedDeviceID.reset();
    cache.cachedWritePlan.reset();
}

// Only failures that carry a platform status drop the device and the write plan.
// propertyUnavailable and noDefaultOutputDevice leave both cached.
void SystemVolumeService::forgetDeviceAfter(const SystemVolumeServiceError& error)
{
    if (error.kind() == SystemVolumeServiceError::Kind::audioHardwareError)
        emptyCaches(*cache_);
}

bool SystemVolumeService::isGoneDevice(const SystemVolumeServiceError& error)
{
    return error.kind() == SystemVolumeServiceError::Kind::audioHardwareError
        && error.status() == AudioObjectStatus::badObject;
}

// The special exception is thrown only when the device came from the cache, so onDefaultDevice
// retries at most once. Otherwise this returns and the caller rethrows the original error.
void SystemVolumeService::failedOnDevice(const SystemVolumeServiceError& error, bool deviceWasCached)
{
    forgetDeviceAfter(error);
    if (deviceWasCached && isGoneDevice(error))
        throw CachedDeviceGone { };
}

// For example, cached device 42 is unplugged. Its read returns badObject, the caches are emptied
// and CachedDeviceGone is thrown. resolveAndCacheDevice then finds the new default, say 57, and
// the operation reruns there with cached false, so a second badObject propagates as the real
// error.
template<typename Operation>
auto SystemVolumeService::onDefaultDevice(Operation operation)
{
    bool cached = false;
    const AudioObjectID device = defaultOutputDevice(cached);
    if (!cached)
        return operation(device, false);
    try {
        return operation(device, true);
    } catch (const CachedDeviceGone&) {
        // The caches are empty already; this call goes on with the device that is the default now.
    }
    return operation(resolveAndCacheDevice(), false);
}

float SystemVolumeService::currentVolume()
{
    return onDefaultDevice([this](AudioObjectID device, bool cached) {
        // The main element is tried first. If it fails, the volume is the mean of the readable
        // channels; channels reading 0.4 and 0.6 give 0.5. Channels that fail are skipped as long
        // as one succeeds.
        bool sawGone = false;
        try {
            return getFloatProperty(AudioObjectConstants::volumeScalar, device, AudioObjectConstants::elementMain);
        } catch (const SystemVolumeServiceError& error) {
            // The main element does not serve; the channels may.
            sawGone = isGoneDevice(error);
        }
        float sum = 0;
        int count = 0;
        // This starts from sawGone, so a gone main element alone still empties the caches. Any
        // other main-element failure is not counted here.
        bool sawPlatformStatus = sawGone;
        for (uint32_t element : channels) {
            try {
                sum += getFloatProperty(AudioObjectConstants::volumeScalar, device, element);
                ++count;
            } catch (const SystemVolumeServiceError& error) {
                sawPlatformStatus
                    = sawPlatformStatus || error.kind() == SystemVolumeServiceError::Kind::audioHardwareError;
                sawGone = sawGone || isGoneDevice(error);
            }
        }
        // No channel was readable. The caches are emptied if any platform status was seen, a
        // cached gone device triggers the retry, and anything else ends as propertyUnavailable.
        if (count == 0) {
            if (sawPlatformStatus)
                emptyCaches(*cache_);
            if (cached && sawGone)
                throw CachedDeviceGone { };
            throw SystemVolumeServiceError::propertyUnavailable();
        }
        return sum / float(count);
    });
}

void SystemVolumeService::setVolume(float level, float from)
{
    // The value written comes from BoundedMove::towards, with `from`, `level` and the bounds 0 and
    // 1.
    const float value = BoundedMove::towards(from, level, 0.0f, 1.0f);
    onDefaultDevice([this, value](AudioObjectID device, bool cached) {
        try {
            // The plan is cached until the device changes. In the channels case every settable
            // element gets the same value; if a write fails partway, the channels before it stay
            // written.
            const VolumeWritePlan plan = writePlan(device);
            switch (plan.kind) {
            case VolumeWritePlan::Kind::master:
                setFloatProperty(value, AudioObjectConstants::volumeScalar, device, AudioObjectConstants::elementMain);
                return;
            // propertyUnavailable does not empty the caches, so an unavailable plan stays cached
            // until the default device changes.
            case VolumeWritePlan::Kind::unavailable:
                throw SystemVolumeServiceError::propertyUnavailable();
            case VolumeWritePlan::Kind::channels:
                for (uint32_t element : plan.elements)
                    setFloatProperty(value, AudioObjectConstants::volumeScalar, device, element);
                return;
            }
        } catch (const SystemVolumeServiceError& error) {
            failedOnDevice(error, cached);
            throw;
        }
    });
}

bool SystemVolumeService::isMuted()
{
    // Any error other than a cached gone device, which retries, reads as not muted.
    return onDefaultDevice([this](AudioObjectID device, bool cached) {
        try {
            return getUInt32Property(AudioObjectConstants::mute, device, AudioObjectConstants::elementMain) != 0;
        } catch (const SystemVolumeServiceError& error) {
            failedOnDevice(error, cached);
            return false;
        }
    });
}

void SystemVolumeService::setMuted(bool muted)
{
    onDefaultDevice([this, muted](AudioObjectID device, bool cached) {
        try {
            // A device with no settable mute element is left alone without an error; the returned
            // false is ignored.
            setUInt32PropertyIfAvailable(
                muted ? 1 : 0, AudioObjectConstants::mute, device, AudioObjectConstants::elementMain);
        } catch (const SystemVolumeServiceError& error) {
            failedOnDevice(error, cached);
            throw;
        }
    });
}

AudioObjectID SystemVolumeService::defaultOutputDevice(bool& cached)
{
    {
        std::lock_guard<std::mutex> guard(cache_->cacheLock);
        // Only the check is made under the lock; resolving happens outside it, so two callers may
        // both resolve, and the later write to the cache stands.
        cached = cache_->cachedDeviceID.has_value();
        if (cached)
            return *cache_->cachedDeviceID;
    }
    return resolveAndCacheDevice();
}

AudioObjectID SystemVolumeService::resolveAndCacheDevice()
{
    // The listener is installed before the first lookup, so a default change after this read still
    // empties the cache.
    installDefaultDeviceListenerIfNeeded();
    AudioObjectID device = AudioObjectConstants::unknownObject;
    uint32_t size = propertyDataSize;
    const int32_t status = audioObjects_->getPropertyData(AudioObjectConstants::systemObject, defaultOutputDeviceAddress,
        size, &device);
    if (status != AudioObjectStatus::ok)
        throw SystemVolumeServiceError::audioHardwareError(status);
    // A successful call can still report no device; that case is its own error.
    if (device == AudioObjectConstants::unknownObject)
        throw SystemVolumeServiceError::noDefaultOutputDevice();
    std::lock_guard<std::mutex> guard(cache_->cacheLock);
    cache_->cachedDeviceID = device;
    // The write plan belonged to the previous device, so it is dropped.
    cache_->cachedWritePlan.reset();
    return device;
}

void SystemVolumeService::installDefaultDeviceListenerIfNeeded()
{
    {
        std::lock_guard<std::mutex> guard(cache_->cacheLock);
        // The flag is set under the lock before adding, so concurrent callers add the listener
        // only once. It is cleared on failure so that the next resolve tries again.
        if (cache_->listenerInstalled)
            return;
        cache_->listenerInstalled = true;
    }
    const int32_t status = audioObjects_->addPropertyListener(AudioObjectConstants::systemObject,
        defaultOutputDeviceAddress, defaultDeviceListener_);
    if (status != AudioObjectStatus::ok) {
        std::lock_guard<std::mutex> guard(cache_->cacheLock);
        cache_->listenerInstalled = false;
    }
}

SystemVolumeService::VolumeWritePlan SystemVolumeService::writePlan(AudioObjectID device)
{
    {
        std::lock_guard<std::mutex> guard(cache_->cacheLock);
        if (cache_->cachedWritePlan)
            return *cache_->cachedWritePlan;
    }
    VolumeWritePlan plan = resolveWritePlan(device);
    std::lock_guard<std::mutex> guard(cache_->cacheLock);
    cache_->cachedWritePlan = plan;
    return plan;
}

SystemVolumeService::VolumeWritePlan SystemVolumeService::resolveWritePlan(AudioObjectID device)
{
    if (isSettable(AudioObjectConstants::volumeScalar, device, AudioObjectConstants::elementMain))
        return { VolumeWritePlan::Kind::master, { } };
    std::vector<uint32_t> settable;
    for (uint32_t element : channels) {
        if (isSettable(AudioObjectConstants::volumeScalar, device, element))
            settable.push_back(element);
    }
    if (settable.empty())
        return { VolumeWritePlan::Kind::unavailable, { } };
    return { VolumeWritePlan::Kind::channels, settable };
}

bool SystemVolumeService::isSettable(uint32_t selector, AudioObjectID device, uint32_t element)
{
    const AudioObjectPropertyAddress address = propertyAddress(selector, element);
    if (!audioObjects_->hasProperty(device, address))
        return false;
    bool settable = false;
    const int32_t status = audioObjects_->isPropertySettable(device, address, settable);
    // A device that is gone has no plan and no mute to skip: saying so lets the caller look again.
    if (status == AudioObjectStatus::badObject)
        throw SystemVolumeServiceError::audioHardwareError(status);
    return status == AudioObjectStatus::ok && settable;
}

template<typename Value>
Value SystemVolumeService::getProperty(uint32_t selector, AudioObjectID device, uint32_t element)
{
    static_assert(sizeof(Value) == propertyDataSize);
    const AudioObjectPropertyAddress address = propertyAddress(selector, element);
    if (!audioObjects_->hasProperty(device, address))
        throw SystemVolumeServiceError::propertyUnavailable();
    Value value { };
    uint32_t size = propertyDataSize;
    const int32_t status = audioObjects_->getPropertyData(device, address, size, &value);
    if (status != AudioObjectStatus::ok)
        throw SystemVolumeServiceError::audioHardwareError(status);
    return value;
}

float SystemVolumeService::getFloatProperty(uint32_t selector, AudioObjectID device, uint32_t element)
{
    return getProperty<float>(selector, device, element);
}

uint32_t SystemVolumeService::getUInt32Property(uint32_t selector, AudioObjectID device, uint32_t element)
{
    return getProperty<uint32_t>(selector, device, element);
}

void SystemVolumeService::setFloatProperty(float value, uint32_t selector, AudioObjectID device, uint32_t element)
{
    const int32_t status = audioObjects_->setPropertyData(device, propertyAddress(selector, element), propertyDataSize,
        &value);
    if (status != AudioObjectStatus::ok)
        throw SystemVolumeServiceError::audioHardwareError(status);
}

// Returns false without writing when the element has no settable property; true after a successful
// write.
bool SystemVolumeService::setUInt32PropertyIfAvailable(uint32_t value, uint32_t selector, AudioObjectID device,
    uint32_t element)
{
    if (!isSettable(selector, device, element))
        return false;
    const int32_t status = audioObjects_->setPropertyData(device, propertyAddress(selector, element), propertyDataSize,
        &value);
    if (status != AudioObjectStatus::ok)
        throw SystemVolumeServiceError::audioHardwareError(status);
    return true;
}

} // namespace tavirel
