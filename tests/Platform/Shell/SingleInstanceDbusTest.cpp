#include "Platform/Shell/SingleInstance.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QSemaphore>
#include <QThread>
#include <QVariantMap>

#include <gtest/gtest.h>

#include "support/TestBusConnections.h"

using namespace tavirel;
using Role = SingleInstance::Role;

namespace {

// An owner of the name that never answers: its object lives on a thread that is stuck.
class StuckApplication final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public slots:
    Q_SCRIPTABLE void Activate(const QVariantMap&) { }
};

class SingleInstanceDbusTest : public ::testing::Test {
protected:
    QDBusConnection connection(const QString& name) { return bus.connection(name); }
    test::TestBusConnections bus;
};

} // namespace

TEST_F(SingleInstanceDbusTest, ASecondStartAsksTheFirstToPresentAndEnds)
{
    SingleInstance first(connection("first"));
    ASSERT_EQ(first.claim(), Role::primary);
    int activations = 0;
    QObject::connect(&first, &SingleInstance::activationRequested, [&] { ++activations; });

    SingleInstance second(connection("second"));
    EXPECT_EQ(second.claim(), Role::secondary);
    EXPECT_EQ(activations, 1);
    EXPECT_EQ(SingleInstance::message(Role::secondary, { }, 5000), "Tavirel is already running; it was asked to come forward: its Statistics window where that is open on this desktop and not minimised, else its popup.");
}

TEST_F(SingleInstanceDbusTest, ANameLeftByAnEndedProgramDoesNotBlockANewStart)
{
    {
        SingleInstance crashed(connection("crashed"));
        ASSERT_EQ(crashed.claim(), Role::primary);
        // The process is gone without giving anything back: the bus drops its connection.
        QDBusConnection::disconnectFromBus("crashed");
    }
    SingleInstance next(connection("next"));
    EXPECT_EQ(next.claim(), Role::primary);
}

TEST_F(SingleInstanceDbusTest, AnOwnerThatDoesNotAnswerEndsTheWaitAfterTheBound)
{
    QDBusConnection stuckBus = connection("stuck");
    QThread thread;
    StuckApplication application;
    application.moveToThread(&thread);
    thread.start();
    QSemaphore release;
    QMetaObject::invokeMethod(&application, [&] { release.acquire(); });
    ASSERT_TRUE(stuckBus.registerObject(SingleInstance::objectPath, &application, QDBusConnection::ExportScriptableSlots));
    ASSERT_TRUE(stuckBus.registerService(SingleInstance::serviceName));

    SingleInstance late(connection("late"), QString::fromLatin1(SingleInstance::serviceName), 300);
    EXPECT_EQ(late.claim(), Role::unanswered);
    EXPECT_FALSE(late.problem().isEmpty());
    EXPECT_TRUE(SingleInstance::message(Role::unanswered, late.problem(), 300).startsWith(
        "Tavirel is already running but did not answer within 0.3 s"));

    release.release();
    thread.quit();
    thread.wait();
    application.moveToThread(QThread::currentThread());
}

TEST_F(SingleInstanceDbusTest, WithoutABusTheProgramRunsAlone)
{
    SingleInstance alone(bus.connectTo(QStringLiteral("unix:path=/nonexistent/bus"), "nobus"));
    EXPECT_EQ(alone.claim(), Role::unavailable);
    EXPECT_FALSE(alone.problem().isEmpty());
}

#include "SingleInstanceDbusTest.moc"
