#include "Platform/Settings/SettingsFolderLock.h"

#include "Platform/Log/Log.h"

#include <QDir>
#include <QFileSystemWatcher>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tavirel {

namespace {

QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// mkdir -p that keeps the system's reason when a level cannot be made.
int makeFolders(const QString& folder)
{
    const QByteArray name = QFile::encodeName(folder);
    if (::mkdir(name.constData(), 0777) == 0 || errno == EEXIST)
        return 0;
    if (errno != ENOENT)
        return errno;
    const QString parent = QFileInfo(folder).path();
    if (parent == folder)
        return ENOENT;
    if (const int error = makeFolders(parent))
        return error;
    return ::mkdir(name.constData(), 0777) == 0 || errno == EEXIST ? 0 : errno;
}

// The process that holds an flock on the file (device, inode), as the kernel lists it.
std::optional<qint64> flockHolder(const struct stat& locked)
{
    std::FILE* list = std::fopen("/proc/locks", "re");
    if (!list)
        return std::nullopt;
    std::optional<qint64> holder;
    char line[256];
    while (!holder && std::fgets(line, sizeof line, list)) {
        // "1: FLOCK  ADVISORY  WRITE 4242 08:02:1234567 0 EOF"; a waiting request starts with "->".
        char kind[16] = { }, mode[16] = { }, access[16] = { };
        long long pid = 0;
        unsigned major = 0, minor = 0;
        unsigned long long inode = 0;
        if (std::strstr(line, "->") == nullptr
            && std::sscanf(line, "%*d: %15s %15s %15s %lld %x:%x:%llu", kind, mode, access, &pid, &major, &minor, &inode) == 7
            && std::strcmp(kind, "FLOCK") == 0 && makedev(major, minor) == locked.st_dev && inode == locked.st_ino && pid > 0)
            holder = pid;
    }
    std::fclose(list);
    return holder;
}

} // namespace

SettingsFolderLock::SettingsFolderLock(QString folder)
    : folder_(std::move(folder))
{
}

SettingsFolderLock::~SettingsFolderLock() = default;

void SettingsFolderLock::followReplacement()
{
    if (watch_)
        return;
    // The folder's own watch never hears of its removal while this process holds it open (the kernel
    // tells only once the last user lets go), so the folder above it is watched: every change there
    // is told, and confirm() only looks unless the folder at the path is another one.
    const QString parent = QFileInfo(folder_).path();
    watch_ = std::make_unique<QFileSystemWatcher>();
    watch_->addPath(parent);
    QObject::connect(watch_.get(), &QFileSystemWatcher::directoryChanged, watch_.get(), [this, parent] {
        confirm();
        // A watch on a folder that went ends with it; the folder is back by now, made again by confirm().
        if (!watch_->directories().contains(parent))
            watch_->addPath(parent);
    });
}

SettingsFolderLock::Outcome SettingsFolderLock::acquire()
{
    if (descriptor_.isOpen())
        return Outcome::held;
    return lockFolderAtPath();
}

SettingsFolderLock::Outcome SettingsFolderLock::lockFolderAtPath()
{
    holder_.reset();
    problem_.clear();
    if (const int error = makeFolders(folder_)) {
        problem_ = QStringLiteral("it cannot be created: %1").arg(systemReason(error));
        return Outcome::unavailable;
    }
    // Read access is all a lock needs: a folder that cannot be written is locked all the same. Not
    // inherited by what the program starts (the relaunch helper outlives it).
    OwnedDescriptor folder(::open(QFile::encodeName(folder_).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.isOpen()) {
        problem_ = systemReason(errno);
        return Outcome::unavailable;
    }
    int result;
    do
        result = ::flock(folder.get(), LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    if (result != 0) {
        const int error = errno;
        if (error == EWOULDBLOCK) {
            struct stat info { };
            if (::fstat(folder.get(), &info) == 0)
                holder_ = flockHolder(info);
            return Outcome::heldByAnother;
        }
        problem_ = systemReason(error);
        return Outcome::unavailable;
    }
    descriptor_ = std::move(folder);
    return Outcome::held;
}

std::optional<QString> SettingsFolderLock::confirm()
{
    struct stat held { };
    struct stat there { };
    if (descriptor_.isOpen() && ::fstat(descriptor_.get(), &held) == 0
        && ::stat(QFile::encodeName(folder_).constData(), &there) == 0 && held.st_dev == there.st_dev
        && held.st_ino == there.st_ino)
        return std::nullopt;
    // The folder was removed or replaced under the running program: the lock held is on a folder that
    // is no longer there, and a start since may have taken the new one.
    OwnedDescriptor gone = std::move(descriptor_);
    switch (lockFolderAtPath()) {
    case Outcome::held:
        Log::warning("Settings", QStringLiteral("The settings folder %1 was removed or replaced while Tavirel ran; it holds "
                                                "the new one now")
                                     .arg(folder_));
        return std::nullopt;
    case Outcome::heldByAnother:
        descriptor_ = std::move(gone); // still ours, and still keeps out no one: nothing is written
        return QStringLiteral("the settings folder was replaced while Tavirel ran, and another Tavirel%1 now uses it")
            .arg(holder_ ? QStringLiteral(" (process %1)").arg(*holder_) : QString());
    case Outcome::unavailable:
        descriptor_ = std::move(gone);
        return QStringLiteral("the settings folder was removed while Tavirel ran, and it cannot be locked again: %1").arg(problem_);
    }
    return std::nullopt;
}

QString SettingsFolderLock::refusalSummary()
{
    return QStringLiteral("Tavirel is already running");
}

QString SettingsFolderLock::refusalText(const QString& folder, std::optional<qint64> holder)
{
    const QString who = holder ? QStringLiteral("Tavirel (process %1)").arg(*holder) : QStringLiteral("Tavirel");
    return QStringLiteral("%1 is already running with the settings in %2, and this start cannot reach it to open its "
                          "popup. This start ends, so that the two do not undo each other's changes; use the "
                          "Tavirel icon in the tray of the session where it runs.")
        .arg(who, folder);
}

QString SettingsFolderLock::unlockedSummary()
{
    return QStringLiteral("Tavirel Cannot Start");
}

QString SettingsFolderLock::unlockedText(const QString& folder, const QString& problem)
{
    return QStringLiteral("Tavirel cannot lock its settings folder %1 (%2), so it cannot make sure that no other Tavirel "
                          "writes the same settings file. This start ends, so that two of them do not undo each "
                          "other's changes.")
        .arg(folder, problem);
}

QString SettingsFolderLock::unlockedReadOnlyText(const QString& folder, const QString& problem)
{
    return QStringLiteral("Tavirel could not lock its settings folder %1 (%2). Nothing can be saved there, so it runs "
                          "without noticing a second start from another session.")
        .arg(folder, problem);
}

} // namespace tavirel
