#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

namespace tavirel::test {

// A stand-in for the desktop's notification service, org.freedesktop.Notifications; it takes every
// notification and keeps what it was told.
class FakeNotificationServer final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    QStringList summaries;
    QStringList bodies;
    QStringList applications;
    QStringList icons;
    QStringList desktopEntries;

    // Serves on `bus` under the service's well-known name; false where the name or path is taken.
    bool serveOn(QDBusConnection bus)
    {
        return bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this, QDBusConnection::ExportScriptableSlots)
            && bus.registerService(QStringLiteral("org.freedesktop.Notifications"));
    }

public slots:
    Q_SCRIPTABLE uint Notify(const QString& application, uint, const QString& icon, const QString& summary,
                             const QString& body, const QStringList&, const QVariantMap& hints, int)
    {
        applications << application;
        icons << icon;
        desktopEntries << hints.value(QStringLiteral("desktop-entry")).toString();
        summaries << summary;
        bodies << body;
        return uint(summaries.size());
    }
};

} // namespace tavirel::test
