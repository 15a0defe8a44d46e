#include "Platform/Shell/SingleInstance.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QSemaphore>
#include <QThread>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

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

// An owner that gives the name up as it is asked, as a program does that ends at a settings folder held
// elsewhere (its name released, then its object), and answers as such a program does: that it has no
// such object. Where a successor is given, the name passes to it meanwhile, as to the start that
// claimed it next.
class EndingApplication final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public:
    std::function<void()> successor;

public slots:
    Q_SCRIPTABLE void Activate(const QVariantMap&)
    {
        connection().unregisterService(QString::fromLatin1(SingleInstance::serviceName));
        if (successor)
            successor();
        sendErrorReply(QDBusError::UnknownObject, QStringLiteral("No such object path '/com/kestrune/tavirel'"));
    }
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
    EXPECT_EQ(second.message(Role::secondary), "Tavirel is already running; it was asked to come forward: its Statistics window where that is open on this desktop and not minimised, else its popup.");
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
    EXPECT_EQ(late.unanswered(), SingleInstance::Unanswered::timedOut);
    EXPECT_TRUE(late.message(Role::unanswered).startsWith(
        "Tavirel is already running but did not answer within 0.3 s"));

    release.release();
    thread.quit();
    thread.wait();
    application.moveToThread(QThread::currentThread());
}

// Starts made at once, while the one that took the name ends at a settings folder held elsewhere: the
// others find it gone before it answered, and claim the name again.
TEST_F(SingleInstanceDbusTest, AnOwnerThatEndsAsItIsAskedLeavesTheNameToTheNextStart)
{
    QDBusConnection endingBus = connection("ending");
    EndingApplication ending;
    ASSERT_TRUE(endingBus.registerObject(SingleInstance::objectPath, &ending, QDBusConnection::ExportScriptableSlots));
    ASSERT_TRUE(endingBus.registerService(SingleInstance::serviceName));

    SingleInstance next(connection("next"));
    EXPECT_EQ(next.claim(), Role::primary) << next.message(Role::unanswered).toStdString();
}

// Each line says what happened: an owner that stays and answers with an error answered; owners that
// each end as they are asked, as many as a start asks, never kept anyone waiting.
TEST_F(SingleInstanceDbusTest, AnUnansweredStartSaysWhatTheOwnerDid)
{
    {
        // The name held without the object a start calls.
        QDBusConnection bare = connection("bare");
        ASSERT_TRUE(bare.registerService(SingleInstance::serviceName));
        SingleInstance late(connection("late"));
        EXPECT_EQ(late.claim(), Role::unanswered);
        EXPECT_EQ(late.unanswered(), SingleInstance::Unanswered::refused);
        EXPECT_EQ(late.message(Role::unanswered), "Tavirel is already running but answered the request to come forward "
                                                  "with an error (No such object path '/com/kestrune/tavirel').");
        bare.unregisterService(SingleInstance::serviceName);
    }
    std::vector<std::unique_ptr<EndingApplication>> owners;
    std::vector<QDBusConnection> buses;
    for (int i = 0; i < SingleInstance::claimAttempts; ++i) {
        buses.push_back(connection(QStringLiteral("owner%1").arg(i)));
        owners.push_back(std::make_unique<EndingApplication>());
        ASSERT_TRUE(buses.back().registerObject(SingleInstance::objectPath, owners.back().get(), QDBusConnection::ExportScriptableSlots));
    }
    for (int i = 0; i + 1 < SingleInstance::claimAttempts; ++i)
        owners[size_t(i)]->successor = [next = buses[size_t(i) + 1]]() mutable { next.registerService(SingleInstance::serviceName); };
    ASSERT_TRUE(buses.front().registerService(SingleInstance::serviceName));
    SingleInstance late(connection("lateAgain"));
    EXPECT_EQ(late.claim(), Role::unanswered);
    EXPECT_EQ(late.unanswered(), SingleInstance::Unanswered::ownersEnded);
    EXPECT_EQ(late.message(Role::unanswered), "Tavirel did not start: 16 times in turn, the Tavirel that held its name on "
                                              "the session bus ended before it answered this start. Start Tavirel again "
                                              "once the other starts have ended.");
}

TEST_F(SingleInstanceDbusTest, WithoutABusTheProgramRunsAlone)
{
    SingleInstance alone(bus.connectTo(QStringLiteral("unix:path=/nonexistent/bus"), "nobus"));
    EXPECT_EQ(alone.claim(), Role::unavailable);
    EXPECT_FALSE(alone.problem().isEmpty());
}

#include "SingleInstanceDbusTest.moc"
