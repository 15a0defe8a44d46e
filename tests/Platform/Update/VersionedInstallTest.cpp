/*
 * Checks VersionedInstall, which keeps each release in its own folder under a prefix. A current
 * link and a previous link choose among those folders, a staging folder receives unpacked
 * releases, and a marker records the version just installed. makeRelease builds the smallest
 * release those checks accept: a bin/tavirel file that its owner may execute. makeDeepTree builds
 * trees deeper than any path the system accepts whole. The tests cover finding the prefix from an
 * executable, installing and rolling back, reading the marker once, recognising a real program,
 * and emptying or removing staging trees of any depth.
 */
#include "Platform/Update/VersionedInstall.h"

#include "Platform/Update/UpdateError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tavirel;

namespace {

void makeRelease(const QString& folder)
{
    QDir().mkpath(folder + "/bin");
    QFile program(folder + "/bin/tavirel");
    program.open(QIODevice::WriteOnly);
    program.write("#!/bin/sh\n");
    // The owner-execute bit is what lets holdsProgram accept the file, as
    // ProgramMustBeARealExecutableFile shows.
    program.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Makes `depth` nested folders of long names below `top` through descriptors (no path that long
// could be given whole), with a file at every level; returns whether all were made.
bool makeDeepTree(const QString& top, int depth)
{
    // Each level is reached through the descriptor of the level above it, so no call ever receives
    // the whole path. With 100-character names, 300 levels come to about 30 000 characters.
    int folder = ::open(QFile::encodeName(top).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const std::string name(100, 'd');
    // If the top folder cannot be opened, made is false, the loop never runs, and the result is
    // false.
    bool made = folder >= 0;
    for (int level = 0; made && level < depth; ++level) {
        const int file = ::openat(folder, "f", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        // A level counts only if both its file "f" and its subfolder were created.
        made = file >= 0 && ::mkdirat(folder, name.c_str(), 0755) == 0;
        if (file >= 0)
            ::close(file);
        // The subfolder is opened before the parent is closed, because openat needs the parent's
        // descriptor. On failure the result is -1, which ends the loop.
        const int next = made ? ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
        ::close(folder);
        folder = next;
        made = made && folder >= 0;
    }
    // Only the deepest folder is still open here; every parent was closed as the loop went down.
    if (folder >= 0)
        ::close(folder);
    return made;
}

TEST(VersionedInstall, FindsThePrefixOnlyInTheVersionedLayout)
{
    QTemporaryDir temp;
    const QString prefix = temp.filePath("tavirel");
    makeRelease(prefix + "/versions/10");
    // The link target is relative, so it resolves inside the prefix wherever the temporary folder
    // lies.
    QFile::link("versions/10", prefix + "/current");
    makeRelease(temp.filePath("build"));

    EXPECT_EQ(VersionedInstall::prefixOfExecutable(prefix + "/versions/10/bin/tavirel"), QDir(prefix).absolutePath());
    // An executable outside the versions/<version>/bin layout has no prefix, and neither has one
    // placed directly in a version folder.
    EXPECT_EQ(VersionedInstall::prefixOfExecutable(temp.filePath("build/bin/tavirel")), std::nullopt);
    EXPECT_EQ(VersionedInstall::prefixOfExecutable(prefix + "/versions/10/tavirel"), std::nullopt);
    // Once the current link is gone, the same executable is no longer recognised, so the link is
    // part of the check.
    QFile::remove(prefix + "/current");
    EXPECT_EQ(VersionedInstall::prefixOfExecutable(prefix + "/versions/10/bin/tavirel"), std::nullopt);
}

TEST(VersionedInstall, InstallKeepsTheNewAndThePreviousVersionOnly)
{
    QTemporaryDir temp;
    VersionedInstall install(temp.filePath("tavirel"));
    makeRelease(install.versionsFolder() + "/10");
    makeRelease(install.versionsFolder() + "/9");
    QFile::link("versions/10", install.currentLink());
    QFile::link("versions/9", install.previousLink());

    // Staging is emptied first, and the release is then built inside it before being installed
    // from there.
    install.resetStaging();
    makeRelease(install.stagingFolder() + "/release");
    install.install(install.stagingFolder() + "/release", "20");

    EXPECT_EQ(install.currentVersion(), std::optional<std::string>("20"));
    EXPECT_EQ(install.previousVersion(), std::optional<std::string>("10"));
    // Version 9 was previous before the install. Afterwards only the new current (20) and the new
    // previous (10) remain.
    EXPECT_EQ(QDir(install.versionsFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), (QStringList { "10", "20" }));
    EXPECT_TRUE(VersionedInstall::holdsProgram(install.versionsFolder() + "/20", "bin/tavirel"));

    // Installing the current version again is refused and changes nothing.
    makeRelease(install.stagingFolder() + "/again");
    // Reinstalling the version that is already current throws an UpdateError and leaves the
    // current link as it was.
    EXPECT_THROW(install.install(install.stagingFolder() + "/again", "20"), UpdateError);
    EXPECT_EQ(install.currentVersion(), std::optional<std::string>("20"));

    // Rolling back makes the previous version current and leaves no previous version behind.
    install.rollBack();
    EXPECT_EQ(install.currentVersion(), std::optional<std::string>("10"));
    EXPECT_EQ(install.previousVersion(), std::nullopt);
}

TEST(VersionedInstall, MarkerIsReadOnce)
{
    QTemporaryDir temp;
    VersionedInstall install(temp.path());
    EXPECT_EQ(install.takeInstalledMarker(), std::nullopt);
    install.writeInstalledMarker("20");
    // Taking the marker returns the written version and removes it, so a second take finds
    // nothing.
    EXPECT_EQ(install.takeInstalledMarker(), std::optional<std::string>("20"));
    EXPECT_EQ(install.takeInstalledMarker(), std::nullopt);
}

TEST(VersionedInstall, ProgramMustBeARealExecutableFile)
{
    QTemporaryDir temp;
    const QString release = temp.filePath("release");
    QDir().mkpath(release + "/real");
    QFile plain(release + "/real/plain");
    plain.open(QIODevice::WriteOnly);
    plain.close();
    // bin is a link to real, so bin/plain reaches the same file through a link and is refused for
    // that reason alone.
    QFile::link("real", release + "/bin");
    EXPECT_FALSE(VersionedInstall::holdsProgram(release, "bin/plain")); // through a link
    EXPECT_FALSE(VersionedInstall::holdsProgram(release, "real/plain")); // not executable
    EXPECT_FALSE(VersionedInstall::holdsProgram(release, "real/missing"));
    plain.setPermissions(plain.permissions() | QFileDevice::ExeOwner);
    EXPECT_TRUE(VersionedInstall::holdsProgram(release, "real/plain"));
}

// A refused archive can leave a work folder nested far past the longest path the system takes; the
// next start (and the next refusal) must still empty it, or every later update fails on it. A link
// inside is removed, never followed.
TEST(VersionedInstall, StagingOfAnyDepthIsEmptied)
{
    QTemporaryDir temp;
    VersionedInstall install(temp.filePath("tavirel"));
    QDir().mkpath(install.stagingFolder() + "/release/share");
    ASSERT_TRUE(makeDeepTree(install.stagingFolder() + "/release/share", 300)); // about 30 000 characters deep
    QDir().mkpath(temp.filePath("outside"));
    QFile(temp.filePath("outside/kept")).open(QIODevice::WriteOnly);
    // A link inside staging points outside it. The file it leads to must survive, which proves the
    // link was removed and not followed.
    QFile::link(temp.filePath("outside"), install.stagingFolder() + "/release/link");

    install.resetStaging();
    EXPECT_TRUE(QDir(install.stagingFolder()).exists());
    // resetStaging keeps the staging folder itself but leaves it empty.
    EXPECT_TRUE(QDir(install.stagingFolder()).isEmpty());
    EXPECT_TRUE(QFile::exists(temp.filePath("outside/kept")));

    ASSERT_TRUE(makeDeepTree(install.stagingFolder(), 300));
    VersionedInstall::removeTree(install.stagingFolder());
    // Unlike resetStaging, removeTree also removes the folder it is given.
    EXPECT_FALSE(QFileInfo::exists(install.stagingFolder()));
}

} // namespace
