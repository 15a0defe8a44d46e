#include "Platform/Settings/SettingsFolderLock.h"

#include "Platform/Files/PathName.h"

#include "Platform/Log/Log.h"
#include "Platform/Settings/FileDefaults.h"
#include "Platform/Settings/SettingsOwnership.h"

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

// Whether the process runs as another user: its folder in /proc belongs to the user it runs as. Where
// that cannot be told (a process this one may not see), it is not said to be another user's.
bool runsAsAnotherUser(qint64 pid)
{
    struct stat info { };
    return ::stat(QByteArray("/proc/" + QByteArray::number(pid)).constData(), &info) == 0 && info.st_uid != ::geteuid();
}

bool isSameFolder(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether `descriptor` is the folder at `path` now.
bool holdsFolderAt(const OwnedDescriptor& descriptor, const QString& path)
{
    struct stat held { };
    struct stat there { };
    return descriptor.isOpen() && ::fstat(descriptor.get(), &held) == 0 && ::stat(PathName::toBytes(path).constData(), &there) == 0
        && isSameFolder(held, there);
}

} // namespace

SettingsFolderLock::SettingsFolderLock(QString folder, QString fileName)
    : folder_(std::move(folder))
    , fileName_(std::move(fileName))
    , refusing_(folder_)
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
    if (outcome_ == Outcome::held)
        return outcome_;
    // Settings that are not the user's own are not used: nothing is made or locked for them (another
    // user who holds their folder keeps no one out), and nothing is saved.
    notOwn_ = SettingsOwnership::problem(settingsFile());
    if (notOwn_) {
        refusing_ = folder_;
        outcome_ = Outcome::readOnly;
        return outcome_;
    }
    Outcome outcome = lockFolderAt(folder_, descriptor_, true);
    settingsFolderHeld_ = outcome == Outcome::held;
    if (outcome != Outcome::heldByAnother && !notOwn_) {
        // What is written is what must be held: where the settings file leads into another folder, that
        // one decides, also for a settings folder that cannot be locked itself.
        QString linked;
        if (writeFolder(&linked) == WriteFolder::linked)
            outcome = lockFolderAt(linked, linkedDescriptor_, false);
    }
    // Where nothing can be saved, two programs cannot undo each other's changes.
    if (outcome == Outcome::unavailable && (notOwn_ || FileDefaults::folderWriteProblem(refusing_)))
        outcome = Outcome::readOnly;
    outcome_ = outcome;
    return outcome;
}

QString SettingsFolderLock::settingsFile() const { return folder_ + QLatin1Char('/') + fileName_; }

SettingsFolderLock::WriteFolder SettingsFolderLock::writeFolder(QString* linked) const
{
    if (fileName_.isEmpty())
        return WriteFolder::settings;
    const QString file = settingsFile();
    const QString target = FileDefaults::linkTarget(file);
    if (target == file)
        return WriteFolder::settings;
    // As the system reaches it: a link through a linked folder and ".." leads where the system says.
    const auto resolved = FileDefaults::resolvedFolder(target);
    const QString* folder = std::get_if<QString>(&resolved);
    struct stat there { };
    if (!folder || ::stat(PathName::toBytes(*folder).constData(), &there) != 0)
        return WriteFolder::unreachable;
    struct stat settings { };
    if (::stat(PathName::toBytes(folder_).constData(), &settings) == 0 && isSameFolder(settings, there))
        return WriteFolder::settings; // a link to another file of the settings folder
    *linked = *folder;
    return WriteFolder::linked;
}

SettingsFolderLock::Outcome SettingsFolderLock::lockFolderAt(const QString& path, OwnedDescriptor& into, bool make)
{
    holder_.reset();
    holderIsAnotherUser_ = false;
    problem_.clear();
    refusing_ = path;
    if (const int error = make ? FileDefaults::makeFolders(path) : 0) {
        problem_ = QStringLiteral("it cannot be created: %1").arg(systemReason(error));
        return Outcome::unavailable;
    }
    // Read access is all a lock needs: a folder that cannot be written is locked all the same. Not
    // inherited by what the program starts (the relaunch helper outlives it).
    OwnedDescriptor folder(::open(PathName::toBytes(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.isOpen()) {
        problem_ = systemReason(errno);
        return Outcome::unavailable;
    }
    // Looked at as opened: another user may have made it in the moment since it was looked at by path.
    struct stat opened { };
    if (::fstat(folder.get(), &opened) != 0) {
        problem_ = systemReason(errno);
        return Outcome::unavailable;
    }
    notOwn_ = SettingsOwnership::folderProblem(opened,
        path == folder_ ? SettingsOwnership::settingsFolderSubject(path) : SettingsOwnership::linkedFolderSubject(path));
    if (notOwn_) {
        problem_ = *notOwn_;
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
            holderIsAnotherUser_ = holder_ && runsAsAnotherUser(*holder_);
            return Outcome::heldByAnother;
        }
        problem_ = systemReason(error);
        return Outcome::unavailable;
    }
    into = std::move(folder);
    return Outcome::held;
}

std::optional<QString> SettingsFolderLock::confirm()
{
    // Not the user's own by now (a link changed, a folder opened to all): nothing is locked for it.
    if (auto notOwn = SettingsOwnership::problem(settingsFile()))
        return notOwn;
    // The settings folder removed or replaced under the running program: the lock held is on a folder
    // that is no longer there, and a start since may have taken the new one. The lock held stays
    // until a new one is taken (it keeps out no one, and nothing is written meanwhile).
    if (settingsFolderHeld_ && !holdsFolderAt(descriptor_, folder_)) {
        switch (lockFolderAt(folder_, descriptor_, true)) {
        case Outcome::held:
            Log::warning("Settings", QStringLiteral("The settings folder %1 was removed or replaced while Tavirel ran; it holds "
                                                    "the new one now")
                                         .arg(folder_));
            break;
        case Outcome::heldByAnother:
            return QStringLiteral("the settings folder was replaced while Tavirel ran, and %1 now uses it").arg(holderName());
        case Outcome::unavailable:
        case Outcome::readOnly:
            return QStringLiteral("the settings folder was removed while Tavirel ran, and it cannot be locked again: %1").arg(problem_);
        }
    }
    // The folder the settings file leads into, as it leads now: the link may have been changed, or the
    // folder it leads into replaced.
    QString linked;
    switch (writeFolder(&linked)) {
    case WriteFolder::unreachable:
        return std::nullopt; // the write itself fails, with the system's reason
    case WriteFolder::settings:
        linkedDescriptor_.reset();
        if (settingsFolderHeld_)
            return std::nullopt;
        switch (lockFolderAt(folder_, descriptor_, true)) {
        case Outcome::held:
            settingsFolderHeld_ = true;
            return std::nullopt;
        case Outcome::heldByAnother:
            return QStringLiteral("the settings file no longer leads elsewhere, and %1 uses the settings folder").arg(holderName());
        case Outcome::unavailable:
        case Outcome::readOnly:
            return QStringLiteral("the settings file no longer leads elsewhere, and the settings folder cannot be locked: %1").arg(problem_);
        }
        return std::nullopt;
    case WriteFolder::linked:
        if (holdsFolderAt(linkedDescriptor_, linked))
            return std::nullopt;
        switch (lockFolderAt(linked, linkedDescriptor_, false)) {
        case Outcome::held:
            Log::warning("Settings", QStringLiteral("The settings file leads into %1 now; Tavirel holds that folder").arg(linked));
            return std::nullopt;
        case Outcome::heldByAnother:
            return QStringLiteral("the settings file leads into %1 now, which %2 uses").arg(linked, holderName());
        case Outcome::unavailable:
        case Outcome::readOnly:
            return QStringLiteral("the settings file leads into %1 now, which cannot be locked: %2").arg(linked, problem_);
        }
        return std::nullopt;
    }
    return std::nullopt;
}

QString SettingsFolderLock::holderName() const
{
    if (holder_ && holderIsAnotherUser_)
        return QStringLiteral("another user's process (process %1)").arg(*holder_);
    return holder_ ? QStringLiteral("another Tavirel (process %1)").arg(*holder_) : QStringLiteral("another Tavirel");
}

QString SettingsFolderLock::refusingPlace() const
{
    if (refusing_ == folder_)
        return QStringLiteral("its settings folder %1").arg(folder_);
    return QStringLiteral("the folder %1, where its settings file %2 leads").arg(refusing_, settingsFile());
}

QString SettingsFolderLock::summary() const
{
    if (outcome_ == Outcome::heldByAnother && !holderIsAnotherUser_)
        return QStringLiteral("Tavirel is already running");
    return QStringLiteral("Tavirel Cannot Start");
}

QString SettingsFolderLock::message() const
{
    switch (outcome_) {
    case Outcome::held:
        return { };
    case Outcome::heldByAnother: {
        if (holder_ && holderIsAnotherUser_)
            return QStringLiteral("Another user's process (process %1) holds the lock on %2, so Tavirel cannot make sure "
                                  "that no other Tavirel writes the same settings file. This start ends, so that two of "
                                  "them do not undo each other's changes; a folder that other users cannot open (chmod "
                                  "700) keeps them out.")
                .arg(*holder_)
                .arg(refusingPlace());
        const QString who = holder_ ? QStringLiteral("Tavirel (process %1)").arg(*holder_) : QStringLiteral("Tavirel");
        const QString reach = QStringLiteral(", and this start cannot reach it to open its popup.");
        const QString where = QStringLiteral("; use the Tavirel icon in the tray of the session where it runs.");
        if (refusing_ == folder_)
            return QStringLiteral("%1 is already running with the settings in %2").arg(who, folder_) + reach
                + QStringLiteral(" This start ends, so that the two do not undo each other's changes") + where;
        // The holder may write another file of that folder than the one this start's link names: what
        // the two share for certain is the folder, which one Tavirel at a time keeps its settings in.
        return QStringLiteral("%1 is already using the folder %2, where the settings file %3 leads").arg(who, refusing_, settingsFile())
            + reach + QStringLiteral(" Only one Tavirel at a time keeps its settings in a folder, so this start ends") + where;
    }
    case Outcome::unavailable:
        return QStringLiteral("Tavirel cannot lock %1 (%2), so it cannot make sure that no other Tavirel writes the same "
                              "settings file. This start ends, so that two of them do not undo each other's changes.")
            .arg(refusingPlace(), problem_);
    case Outcome::readOnly:
        if (notOwn_)
            return QStringLiteral("Tavirel does not use its settings file %1, so nothing is saved while it runs: %2.")
                .arg(settingsFile(), *notOwn_);
        return QStringLiteral("Tavirel could not lock %1 (%2). Nothing can be saved there, so it runs without noticing a "
                              "second start from another session.")
            .arg(refusingPlace(), problem_);
    }
    return { };
}

} // namespace tavirel
