#pragma once

#include "Platform/Audio/AudioObjects.h"
#include "Platform/Audio/AudioObjectsListeners.h"

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <tuple>
#include <vector>

namespace tavirel {

// Audio objects held in memory, for tests and the UI lab: never touches the user's sound. Starts with
// the system object and no default output device. Every property holds 4 bytes. Calls are recorded
// so tests can check what was asked and in which order.
class MemoryAudioObjects final : public AudioObjects {
public:
    MemoryAudioObjects();

    bool hasProperty(AudioObjectID object, const AudioObjectPropertyAddress& address) override;
    int32_t isPropertySettable(AudioObjectID object, const AudioObjectPropertyAddress& address, bool& settable) override;
    int32_t getPropertyData(AudioObjectID object, const AudioObjectPropertyAddress& address, uint32_t& dataSize,
        void* data) override;
    int32_t setPropertyData(AudioObjectID object, const AudioObjectPropertyAddress& address, uint32_t dataSize,
        const void* data) override;
    int32_t addPropertyListener(AudioObjectID object, const AudioObjectPropertyAddress& address,
        AudioObjectPropertyListenerBlock listener) override;
    int32_t removePropertyListener(AudioObjectID object, const AudioObjectPropertyAddress& address,
        const AudioObjectPropertyListenerBlock& listener) override;

    // A new stereo output device: a settable volume on the main element and on channels 1 and 2, and a
    // settable mute on the main element. It does not become the default by itself.
    AudioObjectID addOutputDevice(float volume = 0.5f, bool muted = false);
    // A new device with no properties at all.
    AudioObjectID addEmptyDevice();
    // Makes `device` (0 for none) the default output device and tells that property's listeners on the
    // main queue, as a real system does.
    void setDefaultOutputDevice(AudioObjectID device);
    // Changes the default output device without telling anyone (a missed notification).
    void setDefaultOutputDeviceSilently(AudioObjectID device);
    // The device and all its properties go away.
    void removeObject(AudioObjectID object);

    // Creates or replaces a property (creating the object when it is new).
    void setFloat(AudioObjectID object, const AudioObjectPropertyAddress& address, float value, bool settable = true);
    void setUInt32(AudioObjectID object, const AudioObjectPropertyAddress& address, uint32_t value, bool settable = true);
    void removeProperty(AudioObjectID object, const AudioObjectPropertyAddress& address);
    std::optional<float> floatValue(AudioObjectID object, const AudioObjectPropertyAddress& address) const;
    std::optional<uint32_t> uint32Value(AudioObjectID object, const AudioObjectPropertyAddress& address) const;

    // Makes reads, writes or settable queries of a property answer `status`; 0 lifts the failure.
    void failReads(AudioObjectID object, const AudioObjectPropertyAddress& address, int32_t status);
    void failWrites(AudioObjectID object, const AudioObjectPropertyAddress& address, int32_t status);
    void failSettableQueries(AudioObjectID object, const AudioObjectPropertyAddress& address, int32_t status);
    // Makes listener registration answer `status`; 0 lifts the failure.
    void failListenerRegistration(int32_t status);

    enum class Call { hasProperty, isPropertySettable, getPropertyData, setPropertyData, addPropertyListener,
        removePropertyListener };
    struct CallRecord {
        Call call;
        AudioObjectID object;
        AudioObjectPropertyAddress address;
        friend bool operator==(const CallRecord&, const CallRecord&) = default;
    };
    std::vector<CallRecord> calls() const;
    void clearCalls();
    std::size_t listenerCount() const;

private:
    struct Property {
        uint32_t bits = 0;
        bool settable = true;
        int32_t readStatus = AudioObjectStatus::ok;
        int32_t writeStatus = AudioObjectStatus::ok;
        int32_t settableStatus = AudioObjectStatus::ok;
    };
    using Key = std::tuple<uint32_t, uint32_t, uint32_t>;
    static Key keyOf(const AudioObjectPropertyAddress& address);
    void record(Call call, AudioObjectID object, const AudioObjectPropertyAddress& address);
    // Under lock_: the property, or the status that says why there is none.
    Property* find(AudioObjectID object, const AudioObjectPropertyAddress& address, int32_t& status);
    // The same, also checking that the data is one property's size.
    Property* findForData(AudioObjectID object, const AudioObjectPropertyAddress& address, uint32_t dataSize,
        const void* data, int32_t& status);
    void setBits(AudioObjectID object, const AudioObjectPropertyAddress& address, uint32_t bits, bool settable);
    std::optional<uint32_t> bitsOf(AudioObjectID object, const AudioObjectPropertyAddress& address) const;
    template<typename Change>
    void changeProperty(AudioObjectID object, const AudioObjectPropertyAddress& address, Change change);

    mutable std::mutex lock_;
    std::map<AudioObjectID, std::map<Key, Property>> objects_;
    AudioObjectID nextDevice_ = 40;
    int32_t listenerRegistrationStatus_ = AudioObjectStatus::ok;
    std::vector<CallRecord> calls_;
    std::shared_ptr<AudioObjectsListeners> listeners_;
};

} // namespace tavirel
