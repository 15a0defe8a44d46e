/*
 * Runs KeyboardActionService's lock action against FakeLogin1 on a private D-Bus system bus, with
 * a generated shell script as the fallback tool. Each test builds a fresh service whose
 * LogindScreenLock points at a script. That script writes its arguments to an args file and, when
 * told to fail, prints a reason on standard error. A working login1 locks without running the
 * tool, while a failing one hands over to the tool, whose nonzero exit or absence yields no
 * caption.
 */
#include "Services/KeyboardActionService.h"

#include "Platform/Log/Log.h"
#include "support/FakeLogin1.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <poll.h>
#include "Platform/Keys/MemoryKeyEvents.h"
#include "Platform/Session/LogindScreenLock.h"

using namespace tavirel;
using tavirel::test::FakeLogin1;

namespace {

// A stand-in for the session tool: records its arguments, says why on standard error, exits as told.
QString writeTool(const QTemporaryDir& dir, int exitCode)
{
    // Putting the exit code in the name gives the succeeding and failing scripts separate files in
    // the one temporary directory.
    const QString path = dir.path() + QStringLiteral("/lock tool %1").arg(exitCode);
    QFile tool(path);
    if (!tool.open(QIODevice::WriteOnly))
        return { };
    // For exit code 1 the script writes its arguments, echoes the reason to standard error and
    // exits 1; for 0 the echo line is empty.
    tool.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1/args'\n%2exit %3\n")
                   .arg(dir.path(), exitCode ? QStringLiteral("echo 'Could not lock' >&2\n") : QString())
                   .arg(exitCode)
                   .toUtf8());
    tool.close();
    tool.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

QString readArgs(const QTemporaryDir& dir)
{
    QFile args(dir.path() + "/args");
    // An empty result means the tool never ran, since only the script creates args.
    return args.open(QIODevice::ReadOnly) ? QString::fromUtf8(args.readAll()) : QString();
}

class KeyboardActionServiceLock : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Tests running in parallel share the bus and so the one login1 name: wait for it to be free.
        for (int round = 0; round < 200; ++round) {
            login1 = std::make_unique<FakeLogin1>();
            if (login1->isRunning() || qEnvironmentVariableIsEmpty("DBUS_SYSTEM_BUS_ADDRESS"))
                break;
            login1.reset();
            poll(nullptr, 0, 50);
        }
        ASSERT_TRUE(login1 && login1->isRunning()) << "needs the private bus that scripts/test starts";
        ASSERT_TRUE(dir.isValid());
    }
    std::optional<QString> lockWith(const QString& tool)
    {
        // A new service per call means each attempt uses only the tool it was given.
        KeyboardActionService service(std::make_shared<MemoryKeyEvents>(), std::make_shared<LogindScreenLock>(tool, 3000));
        return service.perform(ZeriAction::lockComputer, { });
    }
    std::unique_ptr<FakeLogin1> login1;
    QTemporaryDir dir;
};

} // namespace

TEST_F(KeyboardActionServiceLock, TheSessionLockIsAskedFirstAndTheToolNotRun)
{
    Log::Capture log;
    EXPECT_EQ(lockWith(writeTool(dir, 0)), QString("Lock Computer"));
    EXPECT_EQ(login1->lockCount(), 1);
    EXPECT_TRUE(readArgs(dir).isEmpty());
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(KeyboardActionServiceLock, ADBusErrorFallsBackToTheToolWhichMustExitWithZero)
{
    // With login1 failing, every attempt below reaches the tool, so lockCount stays at zero at the
    // end.
    login1->setFailing(true, false);
    {
        Log::Capture log;
        EXPECT_EQ(lockWith(writeTool(dir, 0)), QString("Lock Computer"));
        EXPECT_EQ(readArgs(dir), "lock-session\n");
        EXPECT_TRUE(log.lines().isEmpty());
    }
    {
        Log::Capture log;
        const QString tool = writeTool(dir, 1);
        EXPECT_EQ(lockWith(tool), std::nullopt);
        // The logged line joins the tool path, its exit status and its standard-error text.
        EXPECT_EQ(log.lines(), QStringList { "Tavirel lock screen action failed: " + tool + " exited with status 1: Could not lock" });
    }
    {
        Log::Capture log; // a missing tool fails quietly
        EXPECT_EQ(lockWith(dir.path() + "/missing"), std::nullopt);
        EXPECT_TRUE(log.lines().isEmpty());
    }
    EXPECT_EQ(login1->lockCount(), 0);
}
