/*
 * Keeps a locked list of (object, address, listener) entries and turns a posted change into calls
 * on the main queue. postChange captures only a weak pointer, so a queued delivery does nothing
 * once the registry is gone. deliver copies the matching listeners out under the lock and calls
 * them after releasing it, each with one address. That lets a listener add or remove entries
 * without deadlocking.
 */
#include "Platform/Audio/AudioObjectsListeners.h"

#include "Platform/Time/MainQueue.h"

#include <algorithm>

namespace tavirel {

std::shared_ptr<AudioObjectsListeners> AudioObjectsListeners::create()
{
    // The constructor is private, so make_shared cannot reach it. create is the only way to get
    // the owning shared_ptr that weak_from_this in postChange needs.
    return std::shared_ptr<AudioObjectsListeners>(new AudioObjectsListeners());
}

void AudioObjectsListeners::add(AudioObjectID object, const AudioObjectPropertyAddress& address,
    AudioObjectPropertyListenerBlock listener)
{
    std::lock_guard<std::mutex> guard(lock_);
    entries_.push_back({ object, address, std::move(listener) });
}

bool AudioObjectsListeners::remove(AudioObjectID object, const AudioObjectPropertyAddress& address,
    const AudioObjectPropertyListenerBlock& listener)
{
    std::lock_guard<std::mutex> guard(lock_);
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& entry) {
        // Blocks match by pointer identity, not by the callable they hold. With duplicates, one
        // call erases only the first match.
        return entry.object == object && entry.address == address && entry.listener == listener;
    });
    if (it == entries_.end())
        return false;
    entries_.erase(it);
    return true;
}

std::size_t AudioObjectsListeners::count() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return entries_.size();
}

void AudioObjectsListeners::postChange(AudioObjectID object, const AudioObjectPropertyAddress& address)
{
    MainQueue::post([weak = weak_from_this(), object, address] {
        if (auto self = weak.lock())
            self->deliver(object, address);
    });
}

void AudioObjectsListeners::deliver(AudioObjectID object, const AudioObjectPropertyAddress& address) const
{
    std::vector<AudioObjectPropertyListenerBlock> due;
    {
        std::lock_guard<std::mutex> guard(lock_);
        for (const Entry& entry : entries_) {
            if (entry.object == object && entry.address == address)
                due.push_back(entry.listener);
        }
    }
    for (const auto& listener : due) {
        // A null block or an empty function is skipped rather than called.
        if (listener && *listener)
            (*listener)(1, &address);
    }
}

} // namespace tavirel
