#include "Platform/Files/TrustedFolder.h"

#include "Platform/Files/PathName.h"
#include "Platform/Files/WholeFile.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>

namespace tavirel {

namespace {

// More links than this in one walk is a loop, as the system counts it.
constexpr int mostLinksFollowed = 40;

bool isTrustedOwner(uid_t owner) { return owner == ::geteuid() || owner == 0; }

// "the user nobody", or the bare number where the system knows no name for it.
QString userWords(uid_t user)
{
    struct passwd entry { };
    struct passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (::getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
        return QStringLiteral("the user %1").arg(QString::fromLocal8Bit(found->pw_name));
    return QStringLiteral("user ID %1").arg(user);
}

QString groupWords(gid_t group)
{
    struct group entry { };
    struct group* found = nullptr;
    std::vector<char> buffer(65536);
    if (::getgrgid_r(group, &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->gr_name)
        return QStringLiteral("the group %1").arg(QString::fromLocal8Bit(found->gr_name));
    return QStringLiteral("group ID %1").arg(group);
}

// Whether the group holds this user alone, as a user private group does: no member listed but the user,
// and no other user's primary group. A group the system does not list has no members of its own.
bool groupHoldsOnlyUser(gid_t group)
{
    const uid_t user = ::geteuid();
    std::vector<char> buffer(65536);
    struct passwd self { };
    struct passwd* selfFound = nullptr;
    QByteArray userName;
    if (::getpwuid_r(user, &self, buffer.data(), buffer.size(), &selfFound) == 0 && selfFound && selfFound->pw_name)
        userName = selfFound->pw_name;
    struct group entry { };
    struct group* found = nullptr;
    if (::getgrgid_r(group, &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->gr_mem) {
        for (char** member = found->gr_mem; *member; ++member)
            if (userName.isEmpty() || userName != *member)
                return false;
    }
    bool alone = true;
    ::setpwent();
    struct passwd other { };
    struct passwd* next = nullptr;
    while (alone && ::getpwent_r(&other, buffer.data(), buffer.size(), &next) == 0 && next)
        alone = !(next->pw_gid == group && next->pw_uid != user);
    ::endpwent();
    return alone;
}

// The entries of a folder's access list (system.posix_acl_access), or none where it has only its mode.
struct AccessEntry {
    uint16_t tag;
    uint16_t permissions;
    uint32_t id;
};
constexpr uint16_t aclUser = 0x02, aclGroupObject = 0x04, aclGroup = 0x08, aclMask = 0x10;
constexpr uint16_t aclWrite = 0x02;

std::vector<AccessEntry> accessList(int descriptor)
{
    static constexpr const char* name = "system.posix_acl_access";
    std::vector<char> bytes(4 + 8 * 32);
    ssize_t size = ::fgetxattr(descriptor, name, bytes.data(), bytes.size());
    // A descriptor that only names its folder reads no attributes itself; its entry in /proc does.
    const QByteArray byPath = "/proc/self/fd/" + QByteArray::number(descriptor);
    if (size < 0 && errno == EBADF)
        size = ::getxattr(byPath.constData(), name, bytes.data(), bytes.size());
    if (size < 0 && errno == ERANGE) {
        const ssize_t needed = ::getxattr(byPath.constData(), name, nullptr, 0);
        if (needed > 0) {
            bytes.resize(size_t(needed));
            size = ::getxattr(byPath.constData(), name, bytes.data(), bytes.size());
        }
    }
    std::vector<AccessEntry> entries;
    if (size < 4)
        return entries;
    // A version word, then (tag, permissions, id) little-endian, as the kernel stores it.
    for (ssize_t at = 4; at + 8 <= size; at += 8) {
        AccessEntry entry { };
        std::memcpy(&entry.tag, bytes.data() + at, 2);
        std::memcpy(&entry.permissions, bytes.data() + at + 2, 2);
        std::memcpy(&entry.id, bytes.data() + at + 4, 4);
        entries.push_back(entry);
    }
    return entries;
}

QString modeText(mode_t mode) { return QString::number(mode & 07777, 8).rightJustified(4, QLatin1Char('0')); }

QList<QByteArray> namesOf(const QByteArray& path)
{
    QList<QByteArray> names;
    for (const QByteArray& name : path.split('/'))
        if (!name.isEmpty() && name != ".")
            names.push_back(name);
    return names;
}

QString joined(const QString& folder, const QByteArray& name)
{
    return (folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/')) + PathName::fromBytes(name);
}

} // namespace

std::optional<QString> TrustedFolder::linkFault(uid_t owner)
{
    if (isTrustedOwner(owner))
        return std::nullopt;
    return QStringLiteral("belongs to %1, not to you").arg(userWords(owner));
}

std::optional<QString> TrustedFolder::folderFault(const struct stat& folder, int descriptor, bool reached)
{
    if (!isTrustedOwner(folder.st_uid))
        return QStringLiteral("belongs to %1, not to you").arg(userWords(folder.st_uid));
    // On the way, a sticky folder lets nobody remove or replace what another made in it.
    if (!reached && (folder.st_mode & S_ISVTX))
        return std::nullopt;
    if (folder.st_mode & S_IWOTH)
        return QStringLiteral("has mode %1, which lets every user write into it").arg(modeText(folder.st_mode));
    const std::vector<AccessEntry> list = accessList(descriptor);
    if (list.empty()) {
        if ((folder.st_mode & S_IWGRP) && !groupHoldsOnlyUser(folder.st_gid))
            return QStringLiteral("has mode %1, which lets %2 write into it, and other users are in that group")
                .arg(modeText(folder.st_mode), groupWords(folder.st_gid));
        return std::nullopt;
    }
    // With an access list, the named users and groups and the owning group write only as far as its mask
    // lets them (the mode's group bits show the mask then).
    bool maskWrites = true;
    for (const AccessEntry& entry : list)
        if (entry.tag == aclMask)
            maskWrites = entry.permissions & aclWrite;
    if (!maskWrites)
        return std::nullopt;
    for (const AccessEntry& entry : list) {
        if (!(entry.permissions & aclWrite))
            continue;
        if (entry.tag == aclUser && !isTrustedOwner(uid_t(entry.id)))
            return QStringLiteral("lets %1 write into it through its access list (ACL)").arg(userWords(uid_t(entry.id)));
        const gid_t group = entry.tag == aclGroupObject ? folder.st_gid : gid_t(entry.id);
        if ((entry.tag == aclGroupObject || entry.tag == aclGroup) && !groupHoldsOnlyUser(group))
            return QStringLiteral("lets %1 write into it through its access list (ACL), and other users are in that group")
                .arg(groupWords(group));
    }
    return std::nullopt;
}

TrustedFolder::Opened TrustedFolder::open(const QString& path, bool make)
{
    int links = 0;
    QByteArray bytes = PathName::toBytes(path);
    // A relative name counts from the working folder, walked from / like the rest.
    if (!bytes.startsWith('/')) {
        char* here = ::getcwd(nullptr, 0);
        if (!here)
            return Stop { Stop::At::system, path, { }, errno };
        bytes = QByteArray(here) + '/' + bytes;
        std::free(here);
    }
    return walk(TrustedFolder(), bytes, make, links);
}

TrustedFolder::Opened TrustedFolder::walk(TrustedFolder from, const QByteArray& path, bool make, int& links)
{
    std::deque<QByteArray> rest;
    for (const QByteArray& name : namesOf(path))
        rest.push_back(name);
    TrustedFolder current = std::move(from);
    const auto stop = [](Stop::At at, const QString& where, QString words, int error = 0) {
        return Opened(Stop { at, where, std::move(words), error });
    };
    // Takes `descriptor` as the folder now reached at `where`, once judged.
    const auto enter = [&](int descriptor, const QString& where) -> std::optional<Stop> {
        TrustedFolder next;
        next.descriptor_.reset(descriptor);
        next.path_ = where;
        if (::fstat(descriptor, &next.status_) != 0)
            return Stop { Stop::At::system, where, { }, errno };
        const bool reached = rest.empty();
        if (auto fault = folderFault(next.status_, descriptor, reached))
            return Stop { reached ? Stop::At::folder : Stop::At::folderOnTheWay, where, *fault, 0 };
        current = std::move(next);
        return std::nullopt;
    };
    const auto startAtRoot = [&]() -> std::optional<Stop> {
        const int root = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (root < 0)
            return Stop { Stop::At::system, QStringLiteral("/"), { }, errno };
        return enter(root, QStringLiteral("/"));
    };
    if (path.startsWith('/') || !current.descriptor_.isOpen()) {
        if (auto stopped = startAtRoot())
            return *stopped;
    }
    while (!rest.empty()) {
        const QByteArray name = rest.front();
        rest.pop_front();
        if (name == "..") {
            QString up = current.path_.left(current.path_.lastIndexOf(QLatin1Char('/')));
            const int parent = ::openat(current.descriptor(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
            if (parent < 0)
                return stop(Stop::At::system, current.path_, { }, errno);
            if (auto stopped = enter(parent, up.isEmpty() ? QStringLiteral("/") : up))
                return *stopped;
            continue;
        }
        const QString where = joined(current.path_, name);
        int next = ::openat(current.descriptor(), name.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0 && errno == ENOENT && make) {
            // 0700 from the start: no folder the program makes is open to others, even for a moment.
            if (::mkdirat(current.descriptor(), name.constData(), 0700) != 0 && errno != EEXIST)
                return stop(Stop::At::system, where, { }, errno);
            next = ::openat(current.descriptor(), name.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        }
        if (next >= 0) {
            if (auto stopped = enter(next, where))
                return *stopped;
            continue;
        }
        const int error = errno;
        if (error != ENOTDIR && error != ELOOP)
            return stop(Stop::At::system, where, { }, error);
        // A link: judged and read as opened, so the link read is the link judged.
        OwnedDescriptor link(::openat(current.descriptor(), name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        struct stat info { };
        if (!link.isOpen() || ::fstat(link.get(), &info) != 0 || !S_ISLNK(info.st_mode))
            return stop(Stop::At::system, where, { }, link.isOpen() ? ENOTDIR : errno);
        if (auto fault = linkFault(info.st_uid))
            return stop(Stop::At::link, where, *fault);
        if (++links > mostLinksFollowed)
            return stop(Stop::At::system, where, { }, ELOOP);
        QByteArray text(4096, Qt::Uninitialized);
        const ssize_t length = ::readlinkat(link.get(), "", text.data(), size_t(text.size()));
        if (length <= 0 || length >= text.size())
            return stop(Stop::At::system, where, { }, length < 0 ? errno : ENAMETOOLONG);
        text.truncate(length);
        const QList<QByteArray> named = namesOf(text);
        for (auto it = named.rbegin(); it != named.rend(); ++it)
            rest.push_front(*it);
        if (text.startsWith('/')) {
            if (auto stopped = startAtRoot())
                return *stopped;
        }
    }
    return current;
}

std::variant<TrustedFolder::Entry, TrustedFolder::Stop> TrustedFolder::entry(const QByteArray& name) const
{
    Entry at { duplicate(), name, false };
    int links = 0;
    for (;;) {
        const QString where = joined(at.folder.path_, at.name);
        struct stat info { };
        if (::fstatat(at.folder.descriptor(), at.name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(info.st_mode))
            return at; // what is there (or nothing yet) is what is read and replaced
        OwnedDescriptor link(::openat(at.folder.descriptor(), at.name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (!link.isOpen() || ::fstat(link.get(), &info) != 0)
            return Stop { Stop::At::system, where, { }, errno };
        if (!S_ISLNK(info.st_mode))
            return at;
        if (auto fault = linkFault(info.st_uid))
            return Stop { Stop::At::link, where, *fault, 0 };
        if (++links > mostLinksFollowed)
            return Stop { Stop::At::system, where, { }, ELOOP };
        QByteArray text(4096, Qt::Uninitialized);
        const ssize_t length = ::readlinkat(link.get(), "", text.data(), size_t(text.size()));
        if (length <= 0 || length >= text.size())
            return Stop { Stop::At::system, where, { }, length < 0 ? errno : ENAMETOOLONG };
        text.truncate(length);
        // The folder part walked from the link's own folder (or from / for an absolute link), the last
        // name looked at there in turn.
        const qsizetype slash = text.lastIndexOf('/');
        const QByteArray last = text.mid(slash + 1);
        if (last.isEmpty() || last == "." || last == "..")
            return Stop { Stop::At::system, where, { }, EISDIR };
        const QByteArray folderPart = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : text.left(slash);
        Opened folder = walk(at.folder.duplicate(), folderPart, false, links);
        if (Stop* stopped = std::get_if<Stop>(&folder))
            return *stopped;
        at = Entry { std::move(std::get<TrustedFolder>(folder)), last, true };
    }
}

int TrustedFolder::replaceFile(const QByteArray& name, const QByteArray& bytes, mode_t newFileMode) const
{
    return WholeFile::replaceIn(descriptor(), name, bytes, newFileMode, false);
}

OwnedDescriptor TrustedFolder::openForReading() const
{
    return OwnedDescriptor(::openat(descriptor(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

TrustedFolder TrustedFolder::duplicate() const
{
    TrustedFolder copy;
    copy.descriptor_.reset(::fcntl(descriptor(), F_DUPFD_CLOEXEC, 0));
    copy.path_ = path_;
    copy.status_ = status_;
    return copy;
}

} // namespace tavirel
