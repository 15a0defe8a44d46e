#pragma once

#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace tavirel {

// In-process notifications by name with a user-info map. Posting is synchronous: every observer of
// the name runs before post() returns, in the order they were added; one removed by an earlier
// observer of the same post is not called. Main thread only.
class NotificationCenter {
public:
    using Handler = std::function<void(const QVariantMap& userInfo)>;

    class Observer {
    public:
        virtual ~Observer() = default;
    };
    // Removing the observer is destroying this token.
    using ObserverToken = std::unique_ptr<Observer>;

    NotificationCenter();
    ~NotificationCenter();
    ObserverToken addObserver(const QString& name, Handler handler);
    void post(const QString& name, const QVariantMap& userInfo = { });

    static NotificationCenter& defaultCenter();

private:
    struct Entry {
        uint64_t id;
        QString name;
        std::shared_ptr<Handler> handler;
    };
    class Token;
    std::vector<Entry> entries_;
    uint64_t nextId_ = 1;
    std::shared_ptr<NotificationCenter*> self_;
};

} // namespace tavirel
