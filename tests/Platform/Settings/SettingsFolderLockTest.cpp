#include "Core/Clock.h"
#include "Platform/Settings/FileDefaults.h"
#include "Platform/Settings/SettingsFolderLock.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

using namespace tavirel;

namespace {
const FixedClock lockClock(1700000000);
} // namespace

// The lock is on the folder itself and names its holder from the kernel's record. A folder removed
// while its holder runs is taken again by the holder; once another program holds the new folder, the
// holder's settings writes stop there, each failure said with the reason, and nothing of it reaches
// the other program's file.
TEST(SettingsFolderLock, NoWriteGoesIntoAFolderAnotherProgramHolds)
{
    QTemporaryDir home;
    const QString folder = home.filePath("config/tavirel");
    SettingsFolderLock first(folder);
    ASSERT_EQ(first.acquire(), SettingsFolderLock::Outcome::held);
    EXPECT_TRUE(QFileInfo(folder).isDir()) << "made at start";
    EXPECT_TRUE(QDir(folder).isEmpty()) << "no lock file";

    // Each open of the folder is a lock of its own, as a second program's would be.
    SettingsFolderLock refused(folder);
    ASSERT_EQ(refused.acquire(), SettingsFolderLock::Outcome::heldByAnother);
    EXPECT_EQ(refused.holder(), qint64(::getpid()));

    // Removed, and taken back by the holder at its next look.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    EXPECT_EQ(first.confirm(), std::nullopt);
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(SettingsFolderLock(folder).acquire(), SettingsFolderLock::Outcome::heldByAnother);

    // Removed, and taken by another program first.
    FileDefaults suite("suite", lockClock, folder);
    suite.setWriteGuard([&first] { return first.confirm(); });
    std::optional<Defaults::WriteProblem> failed;
    suite.setWriteFailureHandler([&](const Defaults::WriteProblem& problem) { failed = problem; });
    ASSERT_TRUE(QDir(folder).removeRecursively());
    SettingsFolderLock second(folder);
    ASSERT_EQ(second.acquire(), SettingsFolderLock::Outcome::held);
    suite.setBool("flag", true);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->reason.toStdString(),
        QStringLiteral("the settings folder was replaced while Tavirel ran, and another Tavirel (process %1) now uses it")
            .arg(::getpid())
            .toStdString());
    EXPECT_TRUE(QDir(folder).isEmpty()) << "nothing written into the other program's folder";
}
