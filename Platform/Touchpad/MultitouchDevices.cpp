/*
 * Keeps the devices-changed observers in one list. The device source, its observation tokens and
 * its notifier functions all share that list. Tokens and notifiers hold it weakly, so any that
 * outlive the source do nothing.
 */
#include "Platform/Touchpad/MultitouchDevices.h"

#include <cstdint>
#include <map>

namespace tavirel {

struct MultitouchDevices::Observers {
    // Ids start at 1 and are never reused, so dropping an old token cannot remove a later
    // observer. The map calls observers in the order they were added.
    uint64_t nextId = 1;
    std::map<uint64_t, std::function<void()>> callbacks;
};

namespace {
// Removes its observer when dropped, also when the device source is already gone.
class ObserverToken final : public MultitouchDevices::Observation {
public:
    ObserverToken(std::function<void(uint64_t)> remove, uint64_t id)
        : remove_(std::move(remove))
        , id_(id)
    {
    }
    ~ObserverToken() override { remove_(id_); }

private:
    std::function<void(uint64_t)> remove_;
    uint64_t id_;
};
} // namespace

MultitouchDevices::MultitouchDevices()
    : observers_(std::make_shared<Observers>())
{
}

MultitouchDevices::~MultitouchDevices() = default;

std::unique_ptr<MultitouchDevices::Observation> MultitouchDevices::addObserver(std::function<void()> onChange)
{
    const uint64_t id = observers_->nextId++;
    observers_->callbacks.emplace(id, std::move(onChange));
    std::weak_ptr<Observers> weak = observers_;
    return std::make_unique<ObserverToken>(
        [weak](uint64_t removed) {
            if (auto observers = weak.lock())
                observers->callbacks.erase(removed);
        },
        id);
}

void MultitouchDevices::notifyObservers()
{
    observerNotifier()();
}

std::function<void()> MultitouchDevices::observerNotifier() const
{
    std::weak_ptr<Observers> weak = observers_;
    return [weak] {
        auto observers = weak.lock();
        if (!observers)
            return;
        // An observer may add or drop observations while it runs, so walk a copy.
        const auto callbacks = observers->callbacks;
        for (const auto& [id, callback] : callbacks) {
            // An observer removed during the walk is skipped, and one added during it is first
            // called on the next notification.
            if (observers->callbacks.count(id))
                callback();
        }
    };
}

} // namespace tavirel
