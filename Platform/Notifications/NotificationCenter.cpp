#include "Platform/Notifications/NotificationCenter.h"

#include <algorithm>

namespace tavirel {

class NotificationCenter::Token final : public Observer {
public:
    Token(std::weak_ptr<NotificationCenter*> center, uint64_t id) : center_(std::move(center)), id_(id) { }
    ~Token() override
    {
        if (auto center = center_.lock()) {
            auto& entries = (*center)->entries_;
            entries.erase(std::remove_if(entries.begin(), entries.end(), [this](const Entry& e) { return e.id == id_; }),
                entries.end());
        }
    }

private:
    std::weak_ptr<NotificationCenter*> center_;
    uint64_t id_;
};

NotificationCenter::NotificationCenter() : self_(std::make_shared<NotificationCenter*>(this)) { }

NotificationCenter::~NotificationCenter() = default;

NotificationCenter::ObserverToken NotificationCenter::addObserver(const QString& name, Handler handler)
{
    const uint64_t id = nextId_++;
    entries_.push_back(Entry { id, name, std::make_shared<Handler>(std::move(handler)) });
    return std::make_unique<Token>(self_, id);
}

void NotificationCenter::post(const QString& name, const QVariantMap& userInfo)
{
    // Observers may add or remove observers while they run: work on a copy of the matching entries,
    // and skip one whose token went away meanwhile, since its owner (and what the handler captured)
    // may be gone with it. Observers added meanwhile hear only the next post.
    std::vector<std::pair<uint64_t, std::shared_ptr<Handler>>> handlers;
    for (const auto& entry : entries_)
        if (entry.name == name)
            handlers.emplace_back(entry.id, entry.handler);
    for (const auto& [id, handler] : handlers) {
        const bool stillObserving
            = std::any_of(entries_.begin(), entries_.end(), [id = id](const Entry& e) { return e.id == id; });
        if (stillObserving)
            (*handler)(userInfo);
    }
}

NotificationCenter& NotificationCenter::defaultCenter()
{
    static NotificationCenter center;
    return center;
}

} // namespace tavirel
