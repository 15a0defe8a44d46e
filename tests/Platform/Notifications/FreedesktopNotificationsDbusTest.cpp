/*
 * Tests FreedesktopNotifications over D-Bus connections from TestBusConnections.
 * FakeNotificationServer answers on one named connection while the client posts on another. The
 * fixture's post helper sends a notification and polls until the callback says whether it was
 * shown. The first test checks what the server received, and checks the icon and desktop-entry
 * hint against the desktop file and the install rule in CMakeLists.txt. The second test checks
 * that an empty or unreachable bus answers "not shown" rather than never.
 */
#include "Platform/Notifications/FreedesktopNotifications.h"

#include "support/FakeNotificationServer.h"
#include "support/PollUntil.h"
#include "support/TestBusConnections.h"

#include <QDBusConnection>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <optional>

using namespace tavirel;
using tavirel::test::FakeNotificationServer;

namespace {

class FreedesktopNotificationsDbusTest : public ::testing::Test {
protected:
    // Each name gives its own connection, so server and client are separate peers on the bus.
    QDBusConnection connection(const QString& name) { return bus.connection(name); }
    // Posts and waits for the answer.
    std::optional<bool> post(DesktopNotifications& notifications)
    {
        // An empty optional after polling means the callback never ran, which the tests tell apart
        // from false.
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
    // The server must hold its name before the client posts, or the post would go unanswered.
    ASSERT_TRUE(server.serveOn(serverBus));

    FreedesktopNotifications notifications(connection("client"));
    EXPECT_EQ(post(notifications), std::optional<bool>(true));
    EXPECT_EQ(server.summaries, QStringList { "Summary" });
    EXPECT_EQ(server.bodies, QStringList { "Body" });
    EXPECT_EQ(server.applications, QStringList { "Tavirel" });

    // The icon is the one installed with the program: the desktop entry's Icon, which is also the name
    // the build installs resources/tavirel.svg under; the hint names that entry.
    const QString entryPath = QStringLiteral(TAVIREL_FIXTURES_DIR "/../../resources/com.kestrune.tavirel.desktop");
    QFile entry(entryPath);
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly | QIODevice::Text)) << entryPath.toStdString();
    // MultilineOption makes ^ and $ match at every line, so the Icon line is found anywhere in the
    // file; trimmed() then drops a stray carriage return.
    const auto icon = QRegularExpression(QStringLiteral("^Icon=(.+)$"), QRegularExpression::MultilineOption)
                          .match(QString::fromUtf8(entry.readAll()));
    ASSERT_TRUE(icon.hasMatch());
    EXPECT_EQ(server.icons.join(QLatin1Char(',')).toStdString(), icon.captured(1).trimmed().toStdString());
    // completeBaseName drops only the last suffix, so the hint must be the file name without
    // ".desktop".
    EXPECT_EQ(server.desktopEntries.join(QLatin1Char(',')).toStdString(), QFileInfo(entryPath).completeBaseName().toStdString());
    QFile build(QStringLiteral(TAVIREL_FIXTURES_DIR "/../../CMakeLists.txt"));
    ASSERT_TRUE(build.open(QIODevice::ReadOnly | QIODevice::Text));
    // The build must install the icon under the name the Icon key gives, as "RENAME <icon>.svg".
    EXPECT_TRUE(QString::fromUtf8(build.readAll()).contains(QStringLiteral("RENAME %1.svg").arg(icon.captured(1).trimmed())));
    // Gives up the service name the fake server took on serverBus.
    serverBus.unregisterService(FreedesktopNotifications::service);
}

// Where nobody answers, the caller hears "not shown" and keeps its console line.
TEST_F(FreedesktopNotificationsDbusTest, NoServiceOrNoBusIsNotShown)
{
    // This bus is connected, but no server is there.
    FreedesktopNotifications onEmptyBus(connection("lonely"));
    EXPECT_EQ(post(onEmptyBus), std::optional<bool>(false));

    // The path does not exist, so this connection never connects, yet post still answers.
    FreedesktopNotifications noBus(bus.connectTo(QStringLiteral("unix:path=/nonexistent/bus"), "nobus"));
    EXPECT_EQ(post(noBus), std::optional<bool>(false));
}

#include "FreedesktopNotificationsDbusTest.moc"
