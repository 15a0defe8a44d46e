/*
 * Simulates audio objects as a map from object id to a map of (selector, scope, element) keys to
 * four-byte properties, all behind one mutex. Each interface call records itself first. It then
 * looks the property up through find, which reports badObject before unknownProperty, and
 * findForData, which adds the size check. Injected per-property failures apply before any bits are
 * touched. Test helpers create, change or remove objects and properties directly and go
 * unrecorded. Only setDefaultOutputDevice posts a change, which the shared AudioObjectsListeners
 * delivers on the main queue.
 */
#include "Platform/Audio/MemoryAudioObjects.h"

#include <cstring>

namespace tavirel {

namespace {

// Device properties live in output scope; element 0 is the whole device, 1 and 2 its channels.
AudioObjectPropertyAddress outputAddress(uint32_t selector, uint32_t element)
{
    return { selector, AudioObjectConstants::scopeOutput, element };
}

// The same address the constructor seeds on the system object.
const AudioObjectPropertyAddress defaultOutputDeviceAddress { AudioObjectConstants::defaultOutputDevice,
    AudioObjectConstants::scopeGlobal, AudioObjectConstants::elementMain };

// Copies the float's bytes instead of converting its value, so bitsFloat(floatBits(0.5f)) gives
// back exactly 0.5f.
uint32_t floatBits(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

float bitsFloat(uint32_t bits)
{
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace

MemoryAudioObjects::MemoryAudioObjects()
    : listeners_(AudioObjectsListeners::create())
{
    // Seeded with device 0 and not settable: reads succeed with "no device", and writes answer
    // notSettable.
    objects_[AudioObjectConstants::systemObject][keyOf(defaultOutputDeviceAddress)] = Property { 0, false };
}

MemoryAudioObjects::Key MemoryAudioObjects::keyOf(const AudioObjectPropertyAddress& address)
{
    return { address.selector, address.scope, address.element };
}

void MemoryAudioObjects::record(Call call, AudioObjectID object, const AudioObjectPropertyAddress& address)
{
    // Appended before any check, so calls() lists failed attempts too, in the order they were
    // made.
    calls_.push_back({ call, object, address });
}

MemoryAudioObjects::Property* MemoryAudioObjects::find(AudioObjectID object, const AudioObjectPropertyAddress& address,
    int32_t& status)
{
    auto found = objects_.find(object);
    // A missing object wins over a missing property: asking a removed device for anything gives
    // badObject.
    if (found == objects_.end()) {
        status = AudioObjectStatus::badObject;
        return nullptr;
    }
    auto property = found->second.find(keyOf(address));
    if (property == found->second.end()) {
        status = AudioObjectStatus::unknownProperty;
        return nullptr;
    }
    status = AudioObjectStatus::ok;
    return &property->second;
}

MemoryAudioObjects::Property* MemoryAudioObjects::findForData(AudioObjectID object,
    const AudioObjectPropertyAddress& address, uint32_t dataSize, const void* data, int32_t& status)
{
    Property* property = find(object, address, status);
    // The size check runs only when the property exists, so a missing object or property still
    // reports badObject or unknownProperty. A null data pointer counts as a size error too.
    if (property && (dataSize != AudioObjectConstants::propertySize || !data)) {
        status = AudioObjectStatus::badPropertySize;
        return nullptr;
    }
    return property;
}

bool MemoryAudioObjects::hasProperty(AudioObjectID object, const AudioObjectPropertyAddress& address)
{
    std::lock_guard<std::mutex> guard(lock_);
    record(Call::hasProperty, object, address);
    // The status is dropped: hasProperty answers only whether the property exists, ignoring
    // injected failures.
    int32_t status = 0;
    return find(object, address, status) != nullptr;
}

int32_t MemoryAudioObjects::isPropertySettable(AudioObjectID object, const AudioObjectPropertyAddress& address,
    bool& settable)
{
    std::lock_guard<std::mutex> guard(lock_);
    record(Call::isPropertySettable, object, address);
    // Cleared first so that every failing path leaves settable false.
    settable = false;
    int32_t status = 0;
    Property* property = find(object, address, status);
    if (!property)
        return status;
    // An injected settable-query failure wins over the real flag.
    if (property->settableStatus != AudioObjectStatus::ok)
        return property->settableStatus;
    settable = property->settable;
    return AudioObjectStatus::ok;
}

int32_t MemoryAudioObjects::getPropertyData(AudioObjectID object, const AudioObjectPropertyAddress& address,
    uint32_t& dataSize, void* data)
{
    std::lock_guard<std::mutex> guard(lock_);
    record(Call::getPropertyData, object, address);
    int32_t status = 0;
    Property* property = findForData(object, address, dataSize, data, status);
    if (!property)
        return status;
    // Injected read failures come after the lookup and size check, so those errors still take
    // precedence.
    if (property->readStatus != AudioObjectStatus::ok)
        return property->readStatus;
    // dataSize is left as it came in, which findForData already required to be 4.
    std::memcpy(data, &property->bits, AudioObjectConstants::propertySize);
    return AudioObjectStatus::ok;
}

int32_t MemoryAudioObjects::setPropertyData(AudioObjectID object, const AudioObjectPropertyAddress& address,
    uint32_t dataSize, const void* data)
{
    std::lock_guard<std::mutex> guard(lock_);
    record(Call::setPropertyData, object, address);
    int32_t status = 0;
    Property* property = findForData(object, address, dataSize, data, status);
    if (!property)
        return status;
    // An injected write failure is reported before the settable check, so it applies even to a
    // read-only property.
    if (property->writeStatus != AudioObjectStatus::ok)
        return property->writeStatus;
    if (!property->settable)
        return AudioObjectStatus::notSettable;
    // Writing does not notify listeners, even for the default-device property.
    std::memcpy(&property->bits, data, AudioObjectConstants::propertySize);
    return AudioObjectStatus::ok;
}

int32_t MemoryAudioObjects::addPropertyListener(AudioObjectID object, const AudioObjectPropertyAddress& address,
    AudioObjectPropertyListenerBlock listener)
{
    {
        std::lock_guard<std::mutex> guard(lock_);
        record(Call::addPropertyListener, object, address);
        // Registration failures are checked before the object. The object must exist, but the
        // address need not be one of its properties.
        if (listenerRegistrationStatus_ != AudioObjectStatus::ok)
            return listenerRegistrationStatus_;
        if (!objects_.count(object))
            return AudioObjectStatus::badObject;
    }
    // lock_ is released before the registry takes its own mutex, so the two locks are never held
    // together here.
    listeners_->add(object, address, std::move(listener));
    return AudioObjectStatus::ok;
}

int32_t MemoryAudioObjects::removePropertyListener(AudioObjectID object, const AudioObjectPropertyAddress& address,
    const AudioObjectPropertyListenerBlock& listener)
{
    {
        std::lock_guard<std::mutex> guard(lock_);
        record(Call::removePropertyListener, object, address);
    }
    // Neither failListenerRegistration nor the object's existence affects removal. Any block not
    // registered at exactly this object and address gives operationFailed.
    return listeners_->remove(object, address, listener) ? AudioObjectStatus::ok : AudioObjectStatus::operationFailed;
}

AudioObjectID MemoryAudioObjects::addOutputDevice(float volume, bool muted)
{
    const AudioObjectID device = addEmptyDevice();
    // Every volume element gets the same value: addOutputDevice(0.25f) reads 0.25 on the main
    // element and on both channels.
    for (uint32_t element : { 0u, 1u, 2u })
        setFloat(device, outputAddress(AudioObjectConstants::volumeScalar, element), volume);
    setUInt32(device, outputAddress(AudioObjectConstants::mute, AudioObjectConstants::elementMain), muted ? 1 : 0);
    return device;
}

AudioObjectID MemoryAudioObjects::addEmptyDevice()
{
    std::lock_guard<std::mutex> guard(lock_);
    // Ids count up from 40 and are not handed out again after removeObject, so a removed id
    // answers badObject.
    const AudioObjectID device = nextDevice_++;
    // Creates the object with no properties; it now exists for addPropertyListener and find.
    objects_[device];
    return device;
}

void MemoryAudioObjects::setDefaultOutputDevice(AudioObjectID device)
{
    setDefaultOutputDeviceSilently(device);
    // Posted even when the value did not change or the device does not exist. Listeners run later
    // on the main queue, not inside this call.
    listeners_->postChange(AudioObjectConstants::systemObject, defaultOutputDeviceAddress);
}

void MemoryAudioObjects::setDefaultOutputDeviceSilently(AudioObjectID device)
{
    // Goes through changeProperty, so it does nothing once the default-device property is removed.
    // Only the bits change; the property stays not settable.
    changeProperty(AudioObjectConstants::systemObject, defaultOutputDeviceAddress,
        [device](Property& property) { property.bits = device; });
}

void MemoryAudioObjects::removeObject(AudioObjectID object)
{
    std::lock_guard<std::mutex> guard(lock_);
    // Listeners registered on the object stay in the registry and still count in listenerCount.
    objects_.erase(object);
}

void MemoryAudioObjects::setBits(AudioObjectID object, const AudioObjectPropertyAddress& address, uint32_t bits,
    bool settable)
{
    std::lock_guard<std::mutex> guard(lock_);
    // Creates the object and property on demand. An existing property keeps its injected statuses,
    // since only bits and settable are replaced.
    Property& property = objects_[object][keyOf(address)];
    property.bits = bits;
    property.settable = settable;
}

void MemoryAudioObjects::setFloat(AudioObjectID object, const AudioObjectPropertyAddress& address, float value,
    bool settable)
{
    setBits(object, address, floatBits(value), settable);
}

void MemoryAudioObjects::setUInt32(AudioObjectID object, const AudioObjectPropertyAddress& address, uint32_t value,
    bool settable)
{
    setBits(object, address, value, settable);
}

void MemoryAudioObjects::removeProperty(AudioObjectID object, const AudioObjectPropertyAddress& address)
{
    std::lock_guard<std::mutex> guard(lock_);
    auto found = objects_.find(object);
    // An unknown object or property is ignored.
    if (found != objects_.end())
        found->second.erase(keyOf(address));
}

// Reads the raw bits without recording a call and without any injected read failure, so tests can
// inspect state directly.
std::optional<uint32_t> MemoryAudioObjects::bitsOf(AudioObjectID object, const AudioObjectPropertyAddress& address) const
{
    std::lock_guard<std::mutex> guard(lock_);
    auto found = objects_.find(object);
    if (found == objects_.end())
        return std::nullopt;
    auto property = found->second.find(keyOf(address));
    if (property == found->second.end())
        return std::nullopt;
    return property->second.bits;
}

std::optional<float> MemoryAudioObjects::floatValue(AudioObjectID object, const AudioObjectPropertyAddress& address) const
{
    auto bits = bitsOf(object, address);
    if (!bits)
        return std::nullopt;
    return bitsFloat(*bits);
}

std::optional<uint32_t> MemoryAudioObjects::uint32Value(AudioObjectID object,
    const AudioObjectPropertyAddress& address) const
{
    // No type is stored, so either accessor reads any property's bits.
    return bitsOf(object, address);
}

template<typename Change>
void MemoryAudioObjects::changeProperty(AudioObjectID object, const AudioObjectPropertyAddress& address, Change change)
{
    std::lock_guard<std::mutex> guard(lock_);
    int32_t status = 0;
    // A missing object or property makes the change a silent no-op: failures can only be injected
    // into a property that already exists.
    if (Property* property = find(object, address, status))
        change(*property);
}

void MemoryAudioObjects::failReads(AudioObjectID object, const AudioObjectPropertyAddress& address, int32_t status)
{
    changeProperty(object, address, [status](Property& property) { property.readStatus = status; });
}

void MemoryAudioObjects::failWrites(AudioObjectID object, const AudioObjectPropertyAddress& address, int32_t status)
{
    changeProperty(object, address, [status](Property& property) { property.writeStatus = status; });
}

void MemoryAudioObjects::failSettableQueries(AudioObjectID object, const AudioObjectPropertyAddress& address,
    int32_t status)
{
    changeProperty(object, address, [status](Property& property) { property.settableStatus = status; });
}

void MemoryAudioObjects::failListenerRegistration(int32_t status)
{
    std::lock_guard<std::mutex> guard(lock_);
    // One status covers every object and address, and it applies to adding listeners, not to
    // removing them.
    listenerRegistrationStatus_ = status;
}

std::vector<MemoryAudioObjects::CallRecord> MemoryAudioObjects::calls() const
{
    std::lock_guard<std::mutex> guard(lock_);
    // Returns a copy, so the caller can inspect it without holding lock_.
    return calls_;
}

void MemoryAudioObjects::clearCalls()
{
    std::lock_guard<std::mutex> guard(lock_);
    calls_.clear();
}

std::size_t MemoryAudioObjects::listenerCount() const
{
    return listeners_->count();
}

} // namespace tavirel
