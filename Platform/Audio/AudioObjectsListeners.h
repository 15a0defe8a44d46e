#pragma once

#include "Platform/Audio/AudioObjects.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace tavirel {

// The property listeners registered with an AudioObjects implementation, and their delivery on the
// main queue. Any thread may register, remove or post; listeners run on the main thread only.
class AudioObjectsListeners final : public std::enable_shared_from_this<AudioObjectsListeners> {
public:
    static std::shared_ptr<AudioObjectsListeners> create();

    void add(AudioObjectID object, const AudioObjectPropertyAddress& address, AudioObjectPropertyListenerBlock listener);
    // False when that block was not registered for that address.
    bool remove(AudioObjectID object, const AudioObjectPropertyAddress& address,
        const AudioObjectPropertyListenerBlock& listener);
    std::size_t count() const;

    // Queues one call, on the main queue, of each listener that is registered for the address when the
    // call is delivered (a listener removed in between is not called; nothing runs once this is gone).
    void postChange(AudioObjectID object, const AudioObjectPropertyAddress& address);

private:
    AudioObjectsListeners() = default;
    void deliver(AudioObjectID object, const AudioObjectPropertyAddress& address) const;

    struct Entry {
        AudioObjectID object;
        AudioObjectPropertyAddress address;
        AudioObjectPropertyListenerBlock listener;
    };
    mutable std::mutex lock_;
    std::vector<Entry> entries_;
};

} // namespace tavirel
