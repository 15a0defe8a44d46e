/*
 * Sends a Notify call to the desktop's notification service without blocking, and reports through
 * `done` whether the service accepted it. A watcher on the pending call runs `done` when the reply
 * or its timeout arrives, then deletes itself.
 */
#include "Platform/Notifications/FreedesktopNotifications.h"

#include "Platform/Time/MainQueue.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

namespace tavirel {

FreedesktopNotifications::FreedesktopNotifications(QDBusConnection bus, int timeoutMilliseconds)
    : bus_(std::move(bus))
    , timeoutMilliseconds_(timeoutMilliseconds)
{
}

void FreedesktopNotifications::post(const QString& summary, const QString& body, std::function<void(bool shown)> done)
{
    // Without a bus the failure is still posted to the main queue, so `done` never runs inside
    // post().
    if (!bus_.isConnected()) {
        MainQueue::post([done] {
            if (done)
                done(false);
        });
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(service), QString::fromLatin1(path),
        QString::fromLatin1(service), QStringLiteral("Notify"));
    // app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout (-1: the server's)
    const QVariantMap hints { { QStringLiteral("desktop-entry"), QString::fromLatin1(desktopEntry) } };
    // Replaces_id 0 asks for a new notification; the action list is empty.
    call << QStringLiteral("Tavirel") << uint(0) << QString::fromLatin1(appIcon) << summary << body << QStringList()
         << hints << int(-1);
    // The call is bounded by timeoutMilliseconds_.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, timeoutMilliseconds_));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [done](QDBusPendingCallWatcher* finished) {
        const QDBusPendingReply<uint> reply = *finished;
        // The watcher deletes itself after the reply has been copied out of it.
        finished->deleteLater();
        // A timeout arrives as an error reply and counts as not shown; the returned id is not
        // used.
        if (done)
            done(!reply.isError());
    });
}

} // namespace tavirel
