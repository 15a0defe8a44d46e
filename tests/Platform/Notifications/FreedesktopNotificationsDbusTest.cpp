#include "Platform/Notifications/FreedesktopNotifications.h"

#include "support/FakeNotificationServer.h"
#include "support/PollUntil.h"
#include "support/TestBusConnections.h"

#include <QDBusConnection>
#include <QStringList>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <optional>

using namespace tavirel;
using tavirel::test::FakeNotificationServer;

namespace {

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
    ASSERT_TRUE(server.serveOn(serverBus));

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
