#include "support/FakeLogin1.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <gtest/gtest.h>

using tavirel::test::FakeLogin1;

// Proves the private system bus and the fake work, so that a failure in a service's own D-Bus test
// points at the service rather than at the test rig.
TEST(FakeLogin1, AnswersBlockingCallsFromTheMainThread)
{
    FakeLogin1 login1;
    ASSERT_TRUE(login1.isRunning()) << "needs the private bus that scripts/test starts";
    auto call = QDBusMessage::createMethodCall("org.freedesktop.login1", FakeLogin1::sessionPath(),
        "org.freedesktop.login1.Session", "SetBrightness");
    call << QString("backlight") << QString("intel_backlight") << uint(120);
    const QDBusMessage reply = QDBusConnection::systemBus().call(call, QDBus::Block, 2000);
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    ASSERT_EQ(login1.brightnessCalls().size(), 1u);
    EXPECT_EQ(login1.brightnessCalls()[0].name, "intel_backlight");
    EXPECT_EQ(login1.brightnessCalls()[0].value, 120u);

    login1.setFailing(true, false);
    auto lock = QDBusMessage::createMethodCall("org.freedesktop.login1", FakeLogin1::sessionPath(),
        "org.freedesktop.login1.Session", "Lock");
    EXPECT_EQ(QDBusConnection::systemBus().call(lock, QDBus::Block, 2000).type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(login1.lockCount(), 0);
}
