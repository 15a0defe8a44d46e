#pragma once

#include "Platform/Notifications/DesktopNotifications.h"

#include <vector>

namespace tavirel {

// For tests: takes every notification, or none, as told; `done` runs at once.
class MemoryDesktopNotifications final : public DesktopNotifications {
public:
    struct Posted {
        QString summary;
        QString body;
    };
    void post(const QString& summary, const QString& body, std::function<void(bool shown)> done) override
    {
        posted.push_back({ summary, body });
        if (done)
            done(serviceAnswers);
    }

    bool serviceAnswers = true;
    std::vector<Posted> posted;
};

} // namespace tavirel
