#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace tavirel {

// Notifications shown by the desktop (outside the program's own windows). Main thread only.
class DesktopNotifications {
public:
    virtual ~DesktopNotifications() = default;

    // Asks the desktop to show the notification; `done` runs later on the main thread with whether a
    // notification service took it (false: none answers, or it refused).
    virtual void post(const QString& summary, const QString& body, std::function<void(bool shown)> done) = 0;

    // org.freedesktop.Notifications on the session bus.
    static std::shared_ptr<DesktopNotifications> system();
};

} // namespace tavirel
