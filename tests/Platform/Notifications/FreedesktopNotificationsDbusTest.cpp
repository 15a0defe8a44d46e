#include "Platform/Notifications/FreedesktopNotifications.h"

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

namespace {

// A stand-in for the desktop's notification service; it takes every notification.
class FakeNotificationServer final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    QStringList summaries;
    QStringList bodies;
    QStringList applications;
    QStringList icons;
    QStringList desktopEntries;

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

    // The icon is the one installed with the program: the desktop entry's Icon, which is also the name
    // the build installs resources/tavirel.svg under; the hint names that entry.
    const QString entryPath = QStringLiteral(TAVIREL_FIXTURES_DIR "/../../resources/com.kestrune.tavirel.desktop");
    QFile entry(entryPath);
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly | QIODevice::Text)) << entryPath.toStdString();
    const auto icon = QRegularExpression(QStringLiteral("^Icon=(.+)$"), QRegularExpression::MultilineOption)
                          .match(QString::fromUtf8(entry.readAll()));
    ASSERT_TRUE(icon.hasMatch());
    EXPECT_EQ(server.icons.join(QLatin1Char(',')).toStdString(), icon.captured(1).trimmed().toStdString());
    EXPECT_EQ(server.desktopEntries.join(QLatin1Char(',')).toStdString(), QFileInfo(entryPath).completeBaseName().toStdString());
    QFile build(QStringLiteral(TAVIREL_FIXTURES_DIR "/../../CMakeLists.txt"));
    ASSERT_TRUE(build.open(QIODevice::ReadOnly | QIODevice::Text));
    EXPECT_TRUE(QString::fromUtf8(build.readAll()).contains(QStringLiteral("RENAME %1.svg").arg(icon.captured(1).trimmed())));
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
