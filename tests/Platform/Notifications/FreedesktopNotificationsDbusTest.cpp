#include "Platform/Notifications/FreedesktopNotifications.h"

#include "support/PollUntil.h"
#include "support/TestBusConnections.h"

#include <QDBusConnection>
#include <QStringList>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <optional>

using namespace tavirel;

namespace {

// A stand-in for the desktop's notification service; it takes every notification.
class FakeNotificationServer final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    QStringList summaries;
    QStringList bodies;
    QStringList applications;

public slots:
    Q_SCRIPTABLE uint Notify(const QString& application, uint, const QString&, const QString& summary,
                             const QString& body, const QStringList&, const QVariantMap&, int)
    {
        applications << application;
        summaries << summary;
        bodies << body;
        return uint(summaries.size());
    }
};

class FreedesktopNotificationsDbusTest : public ::testing::Test {
protected:
    QDBusConnection connection(const QString& name) { return bus.connection(name); }
    // Posts and waits for the answer.
    std::optional<bool> post(DesktopNotifications& notifications)
    {
        std::optional<bool> shown;
        notifications.post("Summary", "Body", [&](bool answer) { shown = answer; });
        test::pollUntil([&] { return shown.has_value(); });
        return shown;
    }
    test::TestBusConnections bus;
};

} // namespace

TEST_F(FreedesktopNotificationsDbusTest, AServiceOnTheBusShowsTheNotification)
{
    QDBusConnection serverBus = connection("server");
    ASSERT_TRUE(serverBus.isConnected());
    FakeNotificationServer server;
    ASSERT_TRUE(serverBus.registerObject(FreedesktopNotifications::path, &server, QDBusConnection::ExportScriptableSlots));
    ASSERT_TRUE(serverBus.registerService(FreedesktopNotifications::service));

    FreedesktopNotifications notifications(connection("client"));
    EXPECT_EQ(post(notifications), std::optional<bool>(true));
    EXPECT_EQ(server.summaries, QStringList { "Summary" });
    EXPECT_EQ(server.bodies, QStringList { "Body" });
    EXPECT_EQ(server.applications, QStringList { "Tavirel" });
    serverBus.unregisterService(FreedesktopNotifications::service);
}

// Where nobody answers, the caller hears "not shown" and keeps its console line.
TEST_F(FreedesktopNotificationsDbusTest, NoServiceOrNoBusIsNotShown)
{
    FreedesktopNotifications onEmptyBus(connection("lonely"));
    EXPECT_EQ(post(onEmptyBus), std::optional<bool>(false));

    FreedesktopNotifications noBus(bus.connectTo(QStringLiteral("unix:path=/nonexistent/bus"), "nobus"));
    EXPECT_EQ(post(noBus), std::optional<bool>(false));
}

#include "FreedesktopNotificationsDbusTest.moc"
