#pragma once

#include "Platform/Notifications/DesktopNotifications.h"

#include <QDBusConnection>

namespace tavirel {

// The desktop's notification service, org.freedesktop.Notifications, on the given bus. A bus that is
// not connected, a service that is not there or does not answer within `timeoutMilliseconds`, and an
// error reply all count as not shown.
class FreedesktopNotifications final : public DesktopNotifications {
public:
    explicit FreedesktopNotifications(QDBusConnection bus, int timeoutMilliseconds = 5000);

    void post(const QString& summary, const QString& body, std::function<void(bool shown)> done) override;

    static constexpr const char* service = "org.freedesktop.Notifications";
    static constexpr const char* path = "/org/freedesktop/Notifications";
    // The icon a notification shows: the name the application's icon is installed under, the one its
    // desktop entry names. The entry's own name goes with it as the "desktop-entry" hint.
    static constexpr const char* appIcon = "com.kestrune.tavirel";
    static constexpr const char* desktopEntry = "com.kestrune.tavirel";

private:
    QDBusConnection bus_;
    int timeoutMilliseconds_;
};

} // namespace tavirel
