/*
 * system() builds the freedesktop implementation on the session bus with its default timeout, a
 * new object per call.
 */
#include "Platform/Notifications/DesktopNotifications.h"

#include "Platform/Notifications/FreedesktopNotifications.h"

#include <QDBusConnection>

namespace tavirel {

std::shared_ptr<DesktopNotifications> DesktopNotifications::system()
{
    return std::make_shared<FreedesktopNotifications>(QDBusConnection::sessionBus());
}

} // namespace tavirel
