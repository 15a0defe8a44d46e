#include "Platform/Settings/SettingsFolderLock.h"

#include "Platform/Files/PathName.h"
#include "Platform/Files/SystemReason.h"
#include "Platform/Log/Log.h"
#include "Platform/Settings/FileDefaults.h"
#include "Platform/Settings/SettingsOwnership.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tavirel {

namespace {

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

// The file a process runs, as /proc names it (" (deleted)" where it was replaced since it started), or
// nothing where that cannot be read.
QByteArray programOf(const QByteArray& process)
{
    char target[4096];
    const ssize_t length = ::readlink(QByteArray(process + "/exe").constData(), target, sizeof target);
    return length > 0 && size_t(length) < sizeof target ? QByteArray(target, qsizetype(length)) : QByteArray();
}

QByteArray fileNameOf(QByteArray program)
{
    if (program.endsWith(" (deleted)"))
        program.chop(10);
    return program.mid(program.lastIndexOf('/') + 1);
}

} // namespace

SettingsFolderLock::Holder SettingsFolderLock::identify(qint64 pid)
{
    // The kernel lists the process that took the lock; a process it started keeps the lock where it has
    // ended since. Its folder in /proc belongs to the user it runs as.
    if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
        return { HolderKind::ended, { } };
    // A process of another user's may be hidden from /proc (hidepid): not known, then.
    const QByteArray process = "/proc/" + QByteArray::number(pid);
    struct stat status { };
    if (::stat(process.constData(), &status) != 0)
        return { HolderKind::unknown, { } };
    if (status.st_uid != ::geteuid())
        return { HolderKind::anotherUser, { } };
    // Tavirel only where that is certain: the very file this process runs, or one of the same name
    // (another build or version of it, one replaced by an update since it started). What cannot be read
    // is not taken for Tavirel.
    const QByteArray theirs = programOf(process);
    const QByteArray ours = programOf("/proc/self");
    if (theirs.isEmpty() || ours.isEmpty())
        return { HolderKind::unknown, { } };
    struct stat theirFile { }, ourFile { };
    const bool sameFile = ::stat(QByteArray(process + "/exe").constData(), &theirFile) == 0
        && ::stat("/proc/self/exe", &ourFile) == 0 && theirFile.st_dev == ourFile.st_dev && theirFile.st_ino == ourFile.st_ino;
    if (sameFile || fileNameOf(theirs) == fileNameOf(ours))
        return { HolderKind::tavirel, { } };
    return { HolderKind::anotherProgram, PathName::fromBytes(theirs) };
}

namespace {

// Whether `descriptor` is the opened `folder`.
bool holdsFolder(const OwnedDescriptor& descriptor, const TrustedFolder& folder)
{
    struct stat held { };
    return descriptor.isOpen() && ::fstat(descriptor.get(), &held) == 0 && folder.isFolder(held);
}

} // namespace

SettingsFolderLock::SettingsFolderLock(QString folder, QString fileName)
    : folder_(std::move(folder))
    , fileName_(std::move(fileName))
    , refusing_(folder_)
{
}

SettingsFolderLock::~SettingsFolderLock() = default;

namespace {

// What in the folder above the settings folder tells of the settings folder going, coming back, or
// changing hands or mode.
constexpr uint32_t folderAboveEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

} // namespace

void SettingsFolderLock::followReplacement()
{
    if (watch_)
        return;
    // The folder's own watch never hears of its removal while this process holds it open (the kernel
    // tells only once the last user lets go), so the folder above it is watched: every change there
    // is told, and confirm() only looks unless the folder at the path is another one. Watched by the
    // name's bytes, so a folder named in bytes that are not UTF-8 is watched too.
    OwnedDescriptor watch(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    if (!watch.isOpen()) {
        Log::warning("Settings", QStringLiteral("The settings folder %1 is not watched: %2").arg(folder_, systemReason(errno)));
        return;
    }
    watchDescriptor_ = std::move(watch);
    ::inotify_add_watch(watchDescriptor_.get(), PathName::toBytes(PathName::folderOf(folder_)).constData(), folderAboveEvents);
    watch_ = std::make_unique<QSocketNotifier>(watchDescriptor_.get(), QSocketNotifier::Read);
    QObject::connect(watch_.get(), &QSocketNotifier::activated, watch_.get(), [this] { folderAboveChanged(); });
}

void SettingsFolderLock::folderAboveChanged()
{
    alignas(struct inotify_event) char events[4096];
    while (::read(watchDescriptor_.get(), events, sizeof events) > 0) { }
    confirm();
    // A watch on a folder that went ends with it; the folder is back by now, made again by confirm().
    ::inotify_add_watch(watchDescriptor_.get(), PathName::toBytes(PathName::folderOf(folder_)).constData(), folderAboveEvents);
}

SettingsFolderLock::Outcome SettingsFolderLock::acquire()
{
    if (outcome_ == Outcome::held)
        return outcome_;
    // One look, on what was opened: the settings folder (made where it is missing) and the file in it.
    auto opened = SettingsOwnership::open(settingsFile(), true);
    const SettingsPlace* place = std::get_if<SettingsPlace>(&opened);
    const SettingsOwnership::Refusal* refused = std::get_if<SettingsOwnership::Refusal>(&opened);
    // Settings that are not the user's own are not used: nothing is made or locked for them (another
    // user who holds their folder keeps no one out), and nothing is saved.
    if (refused && refused->notOwn) {
        notOwn_ = refused->notOwn;
        notOwnRemedy_ = refused->remedy;
        refusing_ = folder_;
        outcome_ = Outcome::readOnly;
        return outcome_;
    }
    std::optional<TrustedFolder> settingsFolder;
    if (place) {
        settingsFolder = place->folder.duplicate();
    } else if (!refused->inSettingsFolderWalk) {
        // The settings file leads nowhere that can be reached: the settings folder alone is held.
        if (auto folder = TrustedFolder::open(folder_); std::holds_alternative<TrustedFolder>(folder))
            settingsFolder = std::move(std::get<TrustedFolder>(folder));
    }
    Outcome outcome = Outcome::unavailable;
    if (settingsFolder) {
        outcome = lock(*settingsFolder, folder_, descriptor_);
    } else {
        refusing_ = folder_;
        problem_ = QStringLiteral("it cannot be created: %1").arg(refused->reason());
    }
    settingsFolderHeld_ = outcome == Outcome::held;
    // What is written is what must be held: where the settings file leads into another folder, that
    // one decides, also for a settings folder that cannot be locked itself.
    if (outcome != Outcome::heldByAnother && place && place->leadsElsewhere())
        outcome = lock(place->file.folder, place->file.folder.path(), linkedDescriptor_);
    // Where nothing can be saved, two programs cannot undo each other's changes.
    if (outcome == Outcome::unavailable) {
        if (const auto problem = FileDefaults::folderWriteProblem(refusing_)) {
            outcome = Outcome::readOnly;
            // Said as a write would say it, naming the folder a link leads into.
            cannotSave_ = place ? FileDefaults::placeWriteProblem(*place).value_or(*problem) : *problem;
        }
    }
    // Held, and yet nothing can be saved where the file is written (a settings file linked into a
    // folder of root's, a folder the user made read-only): said at start, not first at a write.
    if (outcome == Outcome::held && place)
        cannotSave_ = FileDefaults::placeWriteProblem(*place);
    outcome_ = outcome;
    return outcome;
}

QString SettingsFolderLock::settingsFile() const { return folder_ + QLatin1Char('/') + fileName_; }

SettingsFolderLock::Outcome SettingsFolderLock::lock(const TrustedFolder& folder, const QString& path, OwnedDescriptor& into)
{
    holder_.reset();
    holderIs_ = { };
    problem_.clear();
    refusing_ = path;
    // Read access is all a lock needs: a folder that cannot be written is locked all the same. Not
    // inherited by what the program starts (the relaunch helper outlives it).
    OwnedDescriptor readable = folder.openForReading();
    if (!readable.isOpen()) {
        problem_ = systemReason(errno);
        return Outcome::unavailable;
    }
    int result;
    do
        result = ::flock(readable.get(), LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    if (result != 0) {
        const int error = errno;
        if (error == EWOULDBLOCK) {
            holder_ = flockHolder(folder.status());
            holderIs_ = holder_ ? identify(*holder_) : Holder { HolderKind::unknown, { } };
            return Outcome::heldByAnother;
        }
        problem_ = systemReason(error);
        return Outcome::unavailable;
    }
    into = std::move(readable);
    return Outcome::held;
}

std::optional<QString> SettingsFolderLock::confirm()
{
    auto opened = SettingsOwnership::open(settingsFile(), true);
    if (const auto* refused = std::get_if<SettingsOwnership::Refusal>(&opened)) {
        // Not the user's own by now (a link changed, a folder opened to all): nothing is locked for it.
        if (refused->notOwn)
            return refused->notOwn;
        if (settingsFolderHeld_ && refused->inSettingsFolderWalk)
            return QStringLiteral("the settings folder was removed while Tavirel ran, and it cannot be locked again: it cannot "
                                  "be created: %1")
                .arg(refused->reason());
        return std::nullopt; // the write itself fails, with the system's reason
    }
    return confirm(std::get<SettingsPlace>(opened));
}

std::optional<QString> SettingsFolderLock::confirm(const SettingsPlace& place)
{
    // The settings folder removed or replaced under the running program: the lock held is on a folder
    // that is no longer there, and a start since may have taken the new one. The lock held stays
    // until a new one is taken (it keeps out no one, and nothing is written meanwhile).
    if (settingsFolderHeld_ && !holdsFolder(descriptor_, place.folder)) {
        switch (lock(place.folder, folder_, descriptor_)) {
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
    if (!place.leadsElsewhere()) {
        linkedDescriptor_.reset();
        if (settingsFolderHeld_)
            return std::nullopt;
        switch (lock(place.folder, folder_, descriptor_)) {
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
    }
    const TrustedFolder& linked = place.file.folder;
    if (holdsFolder(linkedDescriptor_, linked))
        return std::nullopt;
    switch (lock(linked, linked.path(), linkedDescriptor_)) {
    case Outcome::held:
        Log::warning("Settings", QStringLiteral("The settings file leads into %1 now; Tavirel holds that folder").arg(linked.path()));
        return std::nullopt;
    case Outcome::heldByAnother:
        return QStringLiteral("the settings file leads into %1 now, which %2 uses").arg(linked.path(), holderName());
    case Outcome::unavailable:
    case Outcome::readOnly:
        return QStringLiteral("the settings file leads into %1 now, which cannot be locked: %2").arg(linked.path(), problem_);
    }
    return std::nullopt;
}

std::optional<Defaults::WriteProblem> SettingsFolderLock::nothingSaved() const
{
    if (outcome_ == Outcome::readOnly && notOwn_)
        return Defaults::WriteProblem { settingsFile(), *notOwn_, true, notOwnRemedy_ };
    if ((outcome_ == Outcome::readOnly || outcome_ == Outcome::held) && cannotSave_)
        return Defaults::WriteProblem { settingsFile(), *cannotSave_ };
    return std::nullopt;
}

QString SettingsFolderLock::holderName() const
{
    const QString pid = holder_ ? QString::number(*holder_) : QString();
    switch (holderIs_.kind) {
    case HolderKind::tavirel:
        return QStringLiteral("another Tavirel (process %1)").arg(pid);
    case HolderKind::anotherUser:
        return QStringLiteral("another user's process (process %1)").arg(pid);
    case HolderKind::anotherProgram:
        return QStringLiteral("another program (process %1, %2)").arg(pid, holderIs_.program);
    case HolderKind::ended:
        return QStringLiteral("another process (the lock was taken by process %1, which has ended since)").arg(pid);
    case HolderKind::unknown:
        break;
    }
    return holder_ ? QStringLiteral("another process (process %1)").arg(pid) : QStringLiteral("another process");
}

QString SettingsFolderLock::refusingPlace() const
{
    if (refusing_ == folder_)
        return QStringLiteral("its settings folder %1").arg(folder_);
    return QStringLiteral("the folder %1, where its settings file %2 leads").arg(refusing_, settingsFile());
}

QString SettingsFolderLock::summary() const
{
    if (outcome_ == Outcome::heldByAnother && holderIs_.kind == HolderKind::tavirel)
        return QStringLiteral("Tavirel is already running");
    return QStringLiteral("Tavirel Cannot Start");
}

QString SettingsFolderLock::message() const
{
    switch (outcome_) {
    case Outcome::held:
        if (cannotSave_)
            return QStringLiteral("Tavirel cannot save its settings file %1 (%2), so nothing is saved while it runs.")
                .arg(settingsFile(), *cannotSave_);
        return { };
    case Outcome::heldByAnother: {
        if (holderIs_.kind != HolderKind::tavirel) {
            // Said as the one it is, as far as that can be told: never Tavirel where it is not known to be.
            QString holder = holderName();
            holder[0] = holder[0].toUpper();
            const QString opening = QStringLiteral("%1 holds the lock on %2, so Tavirel cannot make sure that no other "
                                                   "Tavirel writes the same settings file. This start ends, so that two of "
                                                   "them do not undo each other's changes")
                                        .arg(holder, refusingPlace());
            if (holderIs_.kind == HolderKind::anotherUser)
                return opening + QStringLiteral("; a folder that other users cannot open (chmod 700) keeps them out.");
            return opening + QStringLiteral("; Tavirel can start once the process that holds it ends.");
        }
        const QString who = QStringLiteral("Tavirel (process %1)").arg(*holder_);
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
            return QStringLiteral("Tavirel does not use its settings file %1, so nothing is saved while it runs: %2. %3")
                .arg(settingsFile(), *notOwn_, notOwnRemedy_)
                .trimmed();
        return QStringLiteral("Tavirel could not lock %1 (%2). Nothing can be saved there, so it runs without noticing a "
                              "second start from another session.")
            .arg(refusingPlace(), problem_);
    }
    return { };
}

} // namespace tavirel
