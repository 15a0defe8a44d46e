/*
 * Checks that the launch-at-login service writes an autostart entry for the running program and
 * deletes it again, and that login-item errors reach the caller unchanged. The fixture saves
 * XDG_CONFIG_HOME before each test and restores or unsets it afterwards. It also resets the
 * service to the application's own login item on both sides. Tests can then point the config home
 * at a temporary folder, or install a memory item, without affecting later tests.
 */
#include "Services/LaunchAtLoginService.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include "Platform/Session/MemoryLoginItem.h"

using namespace tavirel;

namespace {

class LaunchAtLoginServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        // qgetenv gives an empty array both for an unset variable and for an empty one, so the
        // separate flag decides in TearDown whether to restore or unset.
        hadConfigHome = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        previousConfigHome = qgetenv("XDG_CONFIG_HOME");
        // A null item makes the service go back to the application's own item, which the first
        // test needs to write a real autostart file.
        LaunchAtLoginService::setLoginItem(nullptr); // the application's own item
    }
    void TearDown() override
    {
        if (hadConfigHome)
            qputenv("XDG_CONFIG_HOME", previousConfigHome);
        else
            qunsetenv("XDG_CONFIG_HOME");
        LaunchAtLoginService::setLoginItem(nullptr);
    }
    QTemporaryDir temp;
    bool hadConfigHome = false;
    QByteArray previousConfigHome;
};

} // namespace

TEST_F(LaunchAtLoginServiceTest, TogglesTheAutostartEntryOfThisProgram)
{
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(temp.path()));
    // The entry is expected at <config home>/autostart/<desktop file name>, so it lands inside the
    // temporary folder set just above.
    const QString entry = temp.path() + "/autostart/com.kestrune.tavirel.desktop";
    LaunchAtLoginService::setEnabled(true);
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The newlines on both sides anchor the match, so the Exec line must hold exactly the quoted
    // absolute path of this executable on a line of its own.
    EXPECT_TRUE(QString::fromUtf8(file.readAll()).contains("\nExec=\"" + QCoreApplication::applicationFilePath() + "\"\n"));
    file.close();
    LaunchAtLoginService::setEnabled(false);
    EXPECT_FALSE(QFile::exists(entry));
}

TEST_F(LaunchAtLoginServiceTest, ErrorsReachTheCallerUnchanged)
{
    // A plain file where the config home should be a folder means the autostart folder cannot be
    // created beneath it, so enabling must throw.
    QFile blocker(temp.path() + "/not-a-folder");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(blocker.fileName()));
    EXPECT_THROW(LaunchAtLoginService::setEnabled(true), LoginItemError);

    auto item = std::make_shared<MemoryLoginItem>();
    // With a failure set, the memory item throws this error on its next call; the test then checks
    // that the code and the composed message are unchanged.
    item->failure = LoginItemError(LoginItemError::Code::notRemoved, "/x/y.desktop", "Read-only file system");
    LaunchAtLoginService::setLoginItem(item);
    try {
        LaunchAtLoginService::setEnabled(false);
        FAIL() << "no error";
    } catch (const LoginItemError& error) {
        EXPECT_EQ(error.code(), LoginItemError::Code::notRemoved);
        EXPECT_STREQ(error.what(), "The login item /x/y.desktop could not be removed: Read-only file system");
    }
    // Clearing the failure lets the same item register and unregister, which shows the service
    // keeps using the installed item after an error.
    item->failure.reset();
    LaunchAtLoginService::setEnabled(true);
    EXPECT_TRUE(item->registered);
    LaunchAtLoginService::setEnabled(false);
    EXPECT_FALSE(item->registered);
}
