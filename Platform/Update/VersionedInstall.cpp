/*
 * Manages an install kept as versioned folders under one prefix, switching between them only by
 * renaming links. install moves a prepared folder into versions, switches current and then
 * previous through switchLink, and prunes every other version folder; rollBack points current back
 * at previous. removeTree, which install and resetStaging both lean on, empties folders through
 * open descriptors, never following a link and stopping where the tree changes under it. The
 * installed marker is a separate note, written once and removed by its first read.
 */
#include "Platform/Update/VersionedInstall.h"

#include "Platform/Files/OwnedDescriptor.h"
#include "Platform/Files/SystemReason.h"
#include "Platform/Log/Log.h"
#include "Platform/Update/UpdateError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include <fcntl.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavirel {

namespace {

constexpr const char* versionedInstallLog = "Updater";

// The system's own reason for errno is appended to the sentence the tooltip shows.
[[noreturn]] void installDiskFailure(const QString& what, int error)
{
    throw UpdateError(UpdateError::Code::disk,
        QStringLiteral("The update could not be installed: %1: %2").arg(what, systemReason(error)).toStdString());
}

// Reads at most 4095 bytes of the target; readlink does not terminate the text, so its returned
// length bounds it. None when `link` is missing or no link.
std::optional<QString> readLink(const QString& link)
{
    const QByteArray path = QFile::encodeName(link);
    char buffer[4096];
    const ssize_t length = ::readlink(path.constData(), buffer, sizeof buffer - 1);
    if (length < 0)
        return std::nullopt;
    return QFile::decodeName(QByteArray(buffer, static_cast<int>(length)));
}

// By default O_NOFOLLOW makes the open fail when `name` is itself a link, so a walk never leaves
// through one; only the step up through ".." passes 0.
OwnedDescriptor openFolderAt(int folder, const char* name, int extraFlags = O_NOFOLLOW)
{
    return OwnedDescriptor(::openat(folder, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | extraFlags));
}

struct FolderStreamCloser {
    void operator()(DIR* stream) const { ::closedir(stream); }
};

void warnNotRemoved(const QString& what, int error)
{
    Log::warning(versionedInstallLog, QStringLiteral("Could not remove %1: %2").arg(what, systemReason(error)));
}

// Removes every entry of the open folder `folder` that is not a folder, and answers the names of the
// folders in it, to be emptied in turn. `shown` names the folder in warnings.
std::vector<std::string> removeFilesIn(int folder, const QString& shown)
{
    std::vector<std::string> names;
    std::vector<std::string> folders;
    // fdopendir takes over the descriptor it is given and closedir closes it, so it gets a copy
    // and `folder` stays open for the caller.
    OwnedDescriptor listing(::dup(folder));
    std::unique_ptr<DIR, FolderStreamCloser> stream(listing.isOpen() ? ::fdopendir(listing.get()) : nullptr);
    if (!stream) {
        warnNotRemoved(shown, errno);
        return folders;
    }
    listing.release(); // the stream closes it
    // The names are read first: removing entries while the folder is being read may skip some.
    while (const dirent* entry = ::readdir(stream.get())) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    stream.reset();
    for (const std::string& name : names) {
        struct stat info {};
        // An entry gone since the listing is skipped; links are examined as links, so a link to a
        // folder is unlinked, not descended.
        if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(info.st_mode))
            folders.push_back(name);
        else if (::unlinkat(folder, name.c_str(), 0) != 0 && errno != ENOENT)
            warnNotRemoved(shown + QLatin1Char('/') + QFile::decodeName(name.c_str()), errno);
    }
    return folders;
}

// Device and inode together identify a folder whatever path reaches it.
bool sameFolder(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

VersionedInstall::VersionedInstall(QString prefix) : prefix_(std::move(prefix)) { }

QString VersionedInstall::versionsFolder() const { return prefix_ + QStringLiteral("/versions"); }
QString VersionedInstall::stagingFolder() const { return prefix_ + QStringLiteral("/.staging"); }
QString VersionedInstall::currentLink() const { return prefix_ + QStringLiteral("/current"); }
QString VersionedInstall::previousLink() const { return prefix_ + QStringLiteral("/previous"); }

// Example: /opt/t/versions/1.2/bin/tavirel gives /opt/t when /opt/t/current is a link; any other
// layout, or no such link, gives none. The link's target is not checked.
std::optional<QString> VersionedInstall::prefixOfExecutable(const QString& executablePath)
{
    const QFileInfo program(executablePath);
    const QDir bin = program.absoluteDir();
    QDir release = bin;
    if (bin.dirName() != QLatin1String("bin") || !release.cdUp())
        return std::nullopt;
    QDir versions = release;
    if (!versions.cdUp() || versions.dirName() != QLatin1String("versions"))
        return std::nullopt;
    QDir prefix = versions;
    if (!prefix.cdUp() || !QFileInfo(prefix.filePath(QStringLiteral("current"))).isSymLink())
        return std::nullopt;
    return prefix.absolutePath();
}

// Only the last component of the target counts, so versions/1.2 gives 1.2; an empty target counts
// as none.
std::optional<std::string> VersionedInstall::linkedVersion(const QString& link) const
{
    const auto target = readLink(link);
    if (!target || target->isEmpty())
        return std::nullopt;
    return QFileInfo(*target).fileName().toStdString();
}

std::optional<std::string> VersionedInstall::currentVersion() const { return linkedVersion(currentLink()); }
std::optional<std::string> VersionedInstall::previousVersion() const { return linkedVersion(previousLink()); }

void VersionedInstall::resetStaging() const
{
    // Removed first so nothing from an earlier run survives; if anything still stands at that
    // path, mkdir fails and that failure throws.
    removeTree(stagingFolder());
    if (::mkdir(QFile::encodeName(stagingFolder()).constData(), 0700) != 0)
        installDiskFailure(stagingFolder(), errno);
}

void VersionedInstall::switchLink(const QString& link, const QString& target) const
{
    // A .new link left by an interrupted switch is removed first, as symlink will not replace an
    // existing name.
    const QString fresh = link + QStringLiteral(".new");
    const QByteArray freshPath = QFile::encodeName(fresh);
    ::unlink(freshPath.constData());
    if (::symlink(QFile::encodeName(target).constData(), freshPath.constData()) != 0)
        installDiskFailure(fresh, errno);
    // rename replaces `link` in one step, so readers see the old target or the new; on failure the
    // fresh link is removed and `link` is unchanged.
    if (::rename(freshPath.constData(), QFile::encodeName(link).constData()) != 0) {
        const int error = errno;
        ::unlink(freshPath.constData());
        installDiskFailure(link, error);
    }
}

void VersionedInstall::install(const QString& preparedFolder, const std::string& version) const
{
    const QString name = QString::fromStdString(version);
    const QString destination = versionsFolder() + QLatin1Char('/') + name;
    // Read before any switch, since afterwards `current` names the new release; its raw target
    // text, such as versions/1.1, becomes `previous` as it stands and stays relative.
    const auto replaced = readLink(currentLink());
    if (currentVersion() == version)
        throw UpdateError(UpdateError::Code::disk, "The update could not be installed: version " + version + " is already the current one.");

    // An existing versions folder is fine; any other mkdir failure throws before anything has
    // moved.
    if (::mkdir(QFile::encodeName(versionsFolder()).constData(), 0755) != 0 && errno != EEXIST)
        installDiskFailure(versionsFolder(), errno);
    // A folder of that name is a leftover of an install that never switched to it.
    removeTree(destination);
    // rename does not copy: a prepared folder on another file system fails here, and that failure
    // throws with `current` untouched.
    if (::rename(QFile::encodeName(preparedFolder).constData(), QFile::encodeName(destination).constData()) != 0)
        installDiskFailure(destination, errno);

    try {
        switchLink(currentLink(), QStringLiteral("versions/") + name);
    } catch (const UpdateError&) {
        // `current` still names the old release; leave nothing of the new one behind.
        removeTree(destination);
        throw;
    }
    // Without a current link there is nothing replaced, and `previous` is left as it was.
    if (replaced) {
        try {
            switchLink(previousLink(), *replaced);
        } catch (const UpdateError& error) {
            // The new release is in place; only the way back is missing.
            Log::warning(versionedInstallLog, QString::fromStdString(error.localizedDescription()));
        }
    }

    // Read after the switch, so it names the release just replaced, or whatever `previous` named
    // before when that switch failed. Example: current 1.1, installing 1.2 keeps 1.2 and 1.1 and
    // removes 1.0 and any stray or hidden entries.
    const auto kept = previousVersion();
    QDir versions(versionsFolder());
    for (const QString& entry : versions.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        const std::string entryName = entry.toStdString();
        if (entryName != version && (!kept || entryName != *kept))
            removeTree(versions.filePath(entry));
    }
}

// Uses the target text of `previous` as it stands, then drops the link, so a second call throws;
// the folder `current` named is not removed.
void VersionedInstall::rollBack() const
{
    const auto previous = readLink(previousLink());
    if (!previous)
        throw UpdateError(UpdateError::Code::notConfigured, "There is no earlier version to go back to.");
    switchLink(currentLink(), *previous);
    ::unlink(QFile::encodeName(previousLink()).constData());
}

void VersionedInstall::writeInstalledMarker(const std::string& version) const
{
    // QSaveFile renames its temporary file over the old one only on commit, so a failed write
    // leaves no half note; the failure is only logged.
    QSaveFile file(prefix_ + QStringLiteral("/.installed-update"));
    if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray::fromStdString(version)) < 0 || !file.commit())
        Log::warning(versionedInstallLog, QStringLiteral("Could not note the installed update: %1").arg(file.errorString()));
}

std::optional<std::string> VersionedInstall::takeInstalledMarker() const
{
    QFile file(prefix_ + QStringLiteral("/.installed-update"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // At most 256 bytes, trimmed; an empty file yields an empty string rather than none. The file
    // is removed after reading, so a second call finds none.
    const QByteArray version = file.read(256).trimmed();
    file.close();
    file.remove();
    return version.toStdString();
}

bool VersionedInstall::holdsProgram(const QString& folder, const QString& relativePath)
{
    // Example: for bin/tavirel the folder is opened, then bin inside it, each refusing links, and
    // tavirel is examined without following; the file must be regular and executable by its owner.
    // An empty relative path gives false.
    OwnedDescriptor current = openFolderAt(AT_FDCWD, QFile::encodeName(folder).constData());
    const QStringList components = relativePath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (int i = 0; current.isOpen() && i + 1 < components.size(); ++i)
        current = openFolderAt(current.get(), QFile::encodeName(components[i]).constData());
    if (!current.isOpen() || components.isEmpty())
        return false;
    struct stat info {};
    const bool found = ::fstatat(current.get(), QFile::encodeName(components.last()).constData(), &info, AT_SYMLINK_NOFOLLOW) == 0;
    return found && S_ISREG(info.st_mode) && (info.st_mode & S_IXUSR);
}

void VersionedInstall::removeTree(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    // A missing path is nothing to do; anything that is not a real folder, a link to one included,
    // is unlinked as itself.
    if (::lstat(native.constData(), &info) != 0)
        return;
    if (!S_ISDIR(info.st_mode)) {
        ::unlink(native.constData());
        return;
    }

    // A refused archive can leave folders nested deeper than any path may be long, so the tree is
    // walked by descriptors, one open at a time whatever the depth: down by name, back up through
    // "..", which must be the very folder it came from (nothing followed out of the tree). Folders on
    // another file system are left alone, as a mount inside the tree is not the engine's to empty.
    struct Level {
        std::string name; // in the folder above; empty for the top
        struct stat identity;
        std::vector<std::string> pending; // folders still to empty
    };
    OwnedDescriptor current = openFolderAt(AT_FDCWD, native.constData());
    if (!current.isOpen()) {
        warnNotRemoved(path, errno);
        return;
    }
    std::vector<Level> levels;
    // Each level keeps its folder's identity so the step up can prove ".." is the folder it came
    // from; the top keeps the lstat result, whose device also bounds the walk.
    levels.push_back({ std::string(), info, removeFilesIn(current.get(), path) });
    while (!levels.empty()) {
        Level& level = levels.back();
        if (!level.pending.empty()) {
            // Subfolders come from the back of the pending list: the walk goes depth first,
            // holding only the current folder open.
            const std::string name = std::move(level.pending.back());
            level.pending.pop_back();
            OwnedDescriptor child = openFolderAt(current.get(), name.c_str());
            struct stat childInfo {};
            // A subfolder that cannot be opened, a link swapped in included, or that lies on
            // another device than the top is left in place; only the first case warns.
            if (!child.isOpen() || ::fstat(child.get(), &childInfo) != 0 || childInfo.st_dev != info.st_dev) {
                if (!child.isOpen())
                    warnNotRemoved(path + QStringLiteral("/…/") + QFile::decodeName(name.c_str()), errno);
                continue;
            }
            current = std::move(child);
            // Nothing after this push may use `level`: growing the vector can move its elements.
            levels.push_back({ name, childInfo, removeFilesIn(current.get(), path + QStringLiteral("/…")) });
            continue;
        }
        // The top's subfolders are done; the top itself is removed by path below.
        if (levels.size() == 1)
            break;
        const std::string emptied = level.name;
        OwnedDescriptor parent = openFolderAt(current.get(), "..", 0);
        struct stat parentInfo {};
        if (!parent.isOpen() || ::fstat(parent.get(), &parentInfo) != 0
            || !sameFolder(parentInfo, levels[levels.size() - 2].identity)) {
            // The tree moved under the walk; stop rather than remove anything elsewhere.
            warnNotRemoved(path, parent.isOpen() ? EXDEV : errno);
            return;
        }
        current = std::move(parent);
        levels.pop_back();
        // A folder still holding a skipped mount or an unremovable entry fails here with a
        // warning, and so does every folder above it.
        if (::unlinkat(current.get(), emptied.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT)
            warnNotRemoved(path + QStringLiteral("/…/") + QFile::decodeName(emptied.c_str()), errno);
    }
    // The last descriptor is closed first. Example for path/a/b: b is removed from a, a from path,
    // then path itself.
    current.reset();
    if (::rmdir(native.constData()) != 0 && errno != ENOENT)
        warnNotRemoved(path, errno);
}

} // namespace tavirel
