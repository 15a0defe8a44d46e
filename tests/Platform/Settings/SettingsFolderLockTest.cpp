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
    EXPECT_EQ(QFileInfo(folder).permissions(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser
                  | QFile::WriteUser | QFile::ExeUser)
        << "0700: another user who could open it could hold it";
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

// Where the settings file is a link, what is written is the file it names: its folder is held too, and
// that lock survives the writes, which rename a new file over the old one. A second settings folder
// linked to the same file is refused, naming that folder; a link to another file of the settings folder
// asks for nothing more. A link changed while the program runs is followed at the next write: into a
// folder another program holds, nothing is written; into a free one, that one is held from then on.
TEST(SettingsFolderLock, WhatALinkedSettingsFileNamesIsHeldThroughEveryWrite)
{
    QTemporaryDir home;
    const QString dotfiles = QFileInfo(home.path()).canonicalFilePath() + "/dotfiles";
    ASSERT_TRUE(QDir().mkpath(dotfiles));
    const auto linkedFolder = [&](const QString& name, const QString& target) {
        const QString folder = home.filePath(name);
        EXPECT_TRUE(QDir().mkpath(folder));
        EXPECT_TRUE(QFile::link(target, folder + "/suite.json"));
        return folder;
    };
    const QString first = linkedFolder("first", dotfiles + "/suite.json");
    SettingsFolderLock firstLock(first, "suite.json");
    ASSERT_EQ(firstLock.acquire(), SettingsFolderLock::Outcome::held);
    FileDefaults suite("suite", lockClock, first);
    suite.setWriteGuard([&firstLock] { return firstLock.confirm(); });
    std::optional<Defaults::WriteProblem> failed;
    suite.setWriteFailureHandler([&](const Defaults::WriteProblem& problem) { failed = problem; });
    for (int n = 0; n < 3; ++n)
        suite.setInteger("count", n);
    ASSERT_FALSE(failed);

    SettingsFolderLock second(linkedFolder("second", "../dotfiles/suite.json"), "suite.json");
    EXPECT_EQ(second.acquire(), SettingsFolderLock::Outcome::heldByAnother);
    EXPECT_EQ(second.refusingFolder(), dotfiles);
    EXPECT_EQ(second.holder(), qint64(::getpid()));
    EXPECT_EQ(second.summary(), "Tavirel is already running");
    EXPECT_TRUE(second.message().startsWith(QStringLiteral("Tavirel (process %1) is already using the folder %2, where the "
                                                           "settings file %3 leads")
                                                .arg(::getpid())
                                                .arg(dotfiles, home.filePath("second/suite.json"))))
        << second.message().toStdString();

    const QString inside = linkedFolder("inside", "real.json");
    EXPECT_EQ(SettingsFolderLock(inside, "suite.json").acquire(), SettingsFolderLock::Outcome::held);

    // Relinked into a folder another program holds, then into a free one.
    const QString taken = QFileInfo(home.path()).canonicalFilePath() + "/taken";
    SettingsFolderLock other(taken);
    ASSERT_EQ(other.acquire(), SettingsFolderLock::Outcome::held);
    ASSERT_TRUE(QFile::remove(first + "/suite.json"));
    ASSERT_TRUE(QFile::link(taken + "/suite.json", first + "/suite.json"));
    suite.setInteger("count", 10);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->reason.toStdString(),
        QStringLiteral("the settings file leads into %1 now, which another Tavirel (process %2) uses").arg(taken).arg(::getpid()).toStdString());
    EXPECT_TRUE(QDir(taken).isEmpty()) << "nothing written into the other program's folder";

    const QString free = QFileInfo(home.path()).canonicalFilePath() + "/free";
    ASSERT_TRUE(QDir().mkpath(free));
    ASSERT_TRUE(QFile::remove(first + "/suite.json"));
    ASSERT_TRUE(QFile::link(free + "/suite.json", first + "/suite.json"));
    failed.reset();
    suite.setInteger("count", 11);
    EXPECT_FALSE(failed);
    EXPECT_TRUE(QFileInfo::exists(free + "/suite.json"));
    EXPECT_EQ(SettingsFolderLock(free).acquire(), SettingsFolderLock::Outcome::heldByAnother);
}
