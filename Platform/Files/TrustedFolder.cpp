#include "Platform/Files/TrustedFolder.h"

#include "Platform/Files/PathName.h"
#include "Platform/Files/SystemReason.h"
#include "Platform/Files/WholeFile.h"

#include <QByteArray>
#include <QList>
#include <QtEndian>

#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <utility>
#include <vector>

namespace tavirel {

namespace {

// More links than this in one walk is a loop, as the system counts it.
constexpr int mostLinksFollowed = 40;
// An entry of the group or password database larger than this is not read (a group of some hundred
// thousand members still fits).
constexpr size_t largestAccountEntry = 16 * 1024 * 1024;

TrustedFolder::Lookups& lookupsInUse()
{
    static TrustedFolder::Lookups inUse = TrustedFolder::Lookups::system();
    return inUse;
}

bool isTrustedOwner(uid_t owner) { return owner == ::geteuid() || owner == 0; }

// Calls `lookup` (a getgrgid_r-like call on `buffer`) until the buffer holds what it answers: a
// buffer too small (ERANGE) is doubled, a call a signal cut short is made again. 0, or the error.
template <typename Lookup>
int withRoomFor(std::vector<char>& buffer, const Lookup& lookup)
{
    if (buffer.size() < 16384)
        buffer.resize(16384);
    for (int interrupted = 0;;) {
        const int error = lookup();
        if (error == EINTR && ++interrupted < 8)
            continue;
        if (error != ERANGE || buffer.size() >= largestAccountEntry)
            return error;
        buffer.resize(buffer.size() * 2);
    }
}

} // namespace

QString TrustedFolder::userWords(uid_t user)
{
    struct passwd entry { };
    struct passwd* found = nullptr;
    std::vector<char> buffer;
    const int error = withRoomFor(buffer, [&] { return lookupsInUse().userById(user, &entry, buffer.data(), buffer.size(), &found); });
    if (error == 0 && found && found->pw_name)
        return QStringLiteral("the user %1").arg(QString::fromLocal8Bit(found->pw_name));
    return QStringLiteral("user ID %1").arg(user);
}

namespace {

// What a group holds, as far as the user can trust it to hold the user alone.
enum class GroupHolds {
    userAlone,
    others,          // a member or a primary group of another user
    notUsers,        // it lists no one, and it is not the user's primary group
    unknown,         // the system knows no such group
    unreadable,      // the group, or the user's own entry, cannot be read
    usersUnreadable, // the password database cannot be listed
};
struct GroupVerdict {
    GroupHolds holds = GroupHolds::others;
    int error = 0;
    QString name; // "the group staff", or "group ID 50" where it cannot be read
};

// Whether another user has `group` as primary group, the whole password database listed: 0 and the
// answer in `found`, or the error that stopped the listing.
int otherUserHasPrimaryGroup(gid_t group, uid_t user, bool& found)
{
    const TrustedFolder::Lookups& lookups = lookupsInUse();
    std::vector<char> buffer;
    found = false;
    lookups.rewindUsers();
    int error = 0;
    while (!found) {
        struct passwd entry { };
        struct passwd* next = nullptr;
        // Too small a buffer leaves the listing where it was (the same entry comes again, larger).
        error = withRoomFor(buffer, [&] { return lookups.nextUser(&entry, buffer.data(), buffer.size(), &next); });
        if (error == ENOENT || (error == 0 && !next)) {
            error = 0; // the end of the database
            break;
        }
        if (error != 0)
            break;
        found = next->pw_gid == group && next->pw_uid != user;
    }
    lookups.endUsers();
    return error;
}

GroupVerdict groupVerdict(gid_t group)
{
    const TrustedFolder::Lookups& lookups = lookupsInUse();
    const uid_t user = ::geteuid();
    GroupVerdict verdict;
    verdict.name = QStringLiteral("group ID %1").arg(group);
    const auto holding = [&verdict](GroupHolds holds, int error = 0) {
        verdict.holds = holds;
        verdict.error = error;
        return verdict;
    };
    struct group entry { };
    struct group* found = nullptr;
    std::vector<char> groupBuffer;
    if (const int error = withRoomFor(groupBuffer, [&] { return lookups.groupById(group, &entry, groupBuffer.data(), groupBuffer.size(), &found); }))
        return holding(GroupHolds::unreadable, error);
    if (!found)
        return holding(GroupHolds::unknown);
    if (found->gr_name)
        verdict.name = QStringLiteral("the group %1").arg(QString::fromLocal8Bit(found->gr_name));
    struct passwd self { };
    struct passwd* selfFound = nullptr;
    std::vector<char> selfBuffer;
    if (const int error = withRoomFor(selfBuffer, [&] { return lookups.userById(user, &self, selfBuffer.data(), selfBuffer.size(), &selfFound); }))
        return holding(GroupHolds::unreadable, error);
    // Its members: none, or the user alone (by name: a user the system does not know is no member).
    int members = 0;
    for (char** member = found->gr_mem; member && *member; ++member, ++members)
        if (!selfFound || !selfFound->pw_name || std::strcmp(*member, selfFound->pw_name) != 0)
            return holding(GroupHolds::others);
    if (members == 0 && !(selfFound && selfFound->pw_gid == group))
        return holding(GroupHolds::notUsers);
    bool othersPrimary = false;
    if (const int error = otherUserHasPrimaryGroup(group, user, othersPrimary))
        return holding(GroupHolds::usersUnreadable, error);
    return holding(othersPrimary ? GroupHolds::others : GroupHolds::userAlone);
}

// The entries of a place's access list (system.posix_acl_access): none where it has only its mode; or
// why it cannot be read, the system's error or a version word this program does not know.
struct AccessEntry {
    uint16_t tag;
    uint16_t permissions;
    uint32_t id;
};
struct AccessList {
    std::vector<AccessEntry> entries;
    int error = 0;
    std::optional<uint32_t> unknownVersion;
};
constexpr uint32_t aclVersion = 0x0002;
constexpr uint16_t aclUser = 0x02, aclGroupObject = 0x04, aclGroup = 0x08, aclMask = 0x10;
constexpr uint16_t aclWrite = 0x02;

AccessList accessList(int descriptor)
{
    static constexpr const char* name = "system.posix_acl_access";
    const TrustedFolder::Lookups& lookups = lookupsInUse();
    // A descriptor that only names its place (O_PATH) reads no attributes itself; its entry in /proc does.
    const QByteArray byPath = "/proc/self/fd/" + QByteArray::number(descriptor);
    bool throughProc = false;
    const auto read = [&](void* into, size_t size) {
        return throughProc ? lookups.attributeOf(byPath.constData(), name, into, size) : lookups.attributeAt(descriptor, name, into, size);
    };
    std::vector<char> bytes(4 + 8 * 32);
    ssize_t size = -1;
    for (int attempt = 0; attempt < 8 && size < 0; ++attempt) {
        size = read(bytes.data(), bytes.size());
        if (size >= 0)
            break;
        const int error = errno;
        // No such attribute, or a file system that keeps no access lists at all: the mode bits alone
        // say who may write, as getfacl and ls take it.
        if (error == ENODATA || error == EOPNOTSUPP)
            return { };
        if (error == EBADF && !throughProc) {
            throughProc = true;
        } else if (error == ERANGE) {
            // Grown since it was sized: sized again.
            const ssize_t needed = read(nullptr, 0);
            if (needed < 0)
                return { { }, errno == ENODATA || errno == EOPNOTSUPP ? 0 : errno, { } };
            bytes.resize(size_t(needed));
        } else {
            return { { }, error, { } };
        }
    }
    if (size < 0)
        return { { }, ERANGE, { } };
    // A version word, then (tag, permissions, id) entries, little-endian, as the kernel stores them.
    if (size < 4 || (size - 4) % 8 != 0)
        return { { }, EINVAL, { } };
    const uint32_t version = qFromLittleEndian<uint32_t>(bytes.data());
    if (version != aclVersion)
        return { { }, 0, version };
    AccessList list;
    for (ssize_t at = 4; at + 8 <= size; at += 8)
        list.entries.push_back(AccessEntry { qFromLittleEndian<uint16_t>(bytes.data() + at), qFromLittleEndian<uint16_t>(bytes.data() + at + 2),
            qFromLittleEndian<uint32_t>(bytes.data() + at + 4) });
    return list;
}

QString modeText(mode_t mode) { return QString::number(mode & 07777, 8).rightJustified(4, QLatin1Char('0')); }

// What kind of place is judged: a folder on the way (a sticky one excuses what others may do in it),
// the folder reached, or a file.
enum class Judged { folderOnTheWay, folder, file };

struct Fault {
    QString words;
    TrustedFolder::Stop::Mend mend = TrustedFolder::Stop::Mend::elsewhere;
};

// Why a group that may write (`lets`: "has mode 0770, which lets" or "lets") makes the place one the
// user cannot trust, or nothing where it holds the user alone.
std::optional<Fault> groupFault(gid_t group, const QString& lets, const QString& write, const QString& through, TrustedFolder::Stop::Mend mend)
{
    const GroupVerdict verdict = groupVerdict(group);
    const QString start = QStringLiteral("%1 %2 %3%4").arg(lets, verdict.name, write, through);
    switch (verdict.holds) {
    case GroupHolds::userAlone:
        return std::nullopt;
    case GroupHolds::others:
        return Fault { start + QStringLiteral(", and other users are in that group"), mend };
    case GroupHolds::notUsers:
        return Fault { start + QStringLiteral(", and that group is not your own"), mend };
    case GroupHolds::unknown:
        return Fault { start + QStringLiteral(", a group this system does not know"), mend };
    case GroupHolds::unreadable:
        return Fault { start + QStringLiteral(", and who is in that group cannot be read (%1)").arg(systemReason(verdict.error)), mend };
    case GroupHolds::usersUnreadable:
        return Fault { start
                + QStringLiteral(", and the list of users, which tells who else is in that group, cannot be read (%1)").arg(systemReason(verdict.error)),
            mend };
    }
    return Fault { start, mend };
}

// Why a place as fstat describes it, with the access list at `descriptor`, cannot be trusted, or nothing.
std::optional<Fault> placeFault(const struct stat& place, int descriptor, Judged judged)
{
    using Mend = TrustedFolder::Stop::Mend;
    if (!isTrustedOwner(place.st_uid))
        return Fault { QStringLiteral("belongs to %1, not to you").arg(TrustedFolder::userWords(place.st_uid)), Mend::elsewhere };
    // On the way, a sticky folder lets nobody remove or replace what another made in it.
    if (judged == Judged::folderOnTheWay && (place.st_mode & S_ISVTX))
        return std::nullopt;
    const QString write = judged == Judged::file ? QStringLiteral("write it") : QStringLiteral("write into it");
    if (place.st_mode & S_IWOTH)
        return Fault { QStringLiteral("has mode %1, which lets every user %2").arg(modeText(place.st_mode), write), Mend::mode };
    const AccessList list = accessList(descriptor);
    if (list.unknownVersion)
        return Fault { QStringLiteral("has an access list (ACL) of a version this program does not know (0x%1), so who may %2 cannot be told")
                           .arg(*list.unknownVersion, 4, 16, QLatin1Char('0'))
                           .arg(write),
            Mend::elsewhere };
    if (list.error != 0)
        return Fault { QStringLiteral("has an access list (ACL) that cannot be read (%1), so who may %2 cannot be told").arg(systemReason(list.error), write),
            Mend::elsewhere };
    if (list.entries.empty()) {
        if (place.st_mode & S_IWGRP)
            return groupFault(place.st_gid, QStringLiteral("has mode %1, which lets").arg(modeText(place.st_mode)), write, { }, Mend::mode);
        return std::nullopt;
    }
    // With an access list, the named users and groups and the owning group write only as far as its mask
    // lets them (the mode's group bits show the mask then).
    bool maskWrites = true;
    for (const AccessEntry& entry : list.entries)
        if (entry.tag == aclMask)
            maskWrites = entry.permissions & aclWrite;
    if (!maskWrites)
        return std::nullopt;
    const QString through = QStringLiteral(" through its access list (ACL)");
    for (const AccessEntry& entry : list.entries) {
        if (!(entry.permissions & aclWrite))
            continue;
        if (entry.tag == aclUser && !isTrustedOwner(uid_t(entry.id)))
            return Fault { QStringLiteral("lets %1 %2%3").arg(TrustedFolder::userWords(uid_t(entry.id)), write, through), Mend::accessList };
        if (entry.tag != aclGroupObject && entry.tag != aclGroup)
            continue;
        if (auto fault = groupFault(entry.tag == aclGroupObject ? place.st_gid : gid_t(entry.id), QStringLiteral("lets"), write, through, Mend::accessList))
            return fault;
    }
    return std::nullopt;
}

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

// A link met on a walk, opened without following it, judged on what was opened, counted against the
// loop bound and read from the same descriptor, so the link read is the link judged. `isLink` false:
// what stands at the name is no link, or cannot be opened (`openError`).
struct LinkStep {
    std::optional<TrustedFolder::Stop> stop;
    bool isLink = false;
    int openError = 0;
    bool usersOwn = false;
    QByteArray text;
};

LinkStep stepThroughLink(int folder, const QByteArray& name, const QString& where, int& links)
{
    using Stop = TrustedFolder::Stop;
    LinkStep step;
    OwnedDescriptor link(::openat(folder, name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat info { };
    if (!link.isOpen() || ::fstat(link.get(), &info) != 0) {
        step.openError = errno;
        return step;
    }
    if (!S_ISLNK(info.st_mode))
        return step;
    step.isLink = true;
    step.usersOwn = info.st_uid == ::geteuid();
    if (!isTrustedOwner(info.st_uid)) {
        step.stop = Stop { Stop::At::link, where, QStringLiteral("belongs to %1, not to you").arg(TrustedFolder::userWords(info.st_uid)), 0,
            Stop::Mend::elsewhere, false, info.st_uid };
        return step;
    }
    if (++links > mostLinksFollowed) {
        step.stop = Stop { Stop::At::system, where, { }, ELOOP };
        return step;
    }
    step.text = QByteArray(4096, Qt::Uninitialized);
    const ssize_t length = ::readlinkat(link.get(), "", step.text.data(), size_t(step.text.size()));
    if (length <= 0 || length >= step.text.size()) {
        step.stop = Stop { Stop::At::system, where, { }, length < 0 ? errno : ENAMETOOLONG };
        return step;
    }
    step.text.truncate(length);
    return step;
}

} // namespace

TrustedFolder::Lookups TrustedFolder::Lookups::system()
{
    return Lookups { ::getgrgid_r, ::getpwuid_r, ::setpwent, ::getpwent_r, ::endpwent, ::fgetxattr, ::getxattr };
}

TrustedFolder::Lookups TrustedFolder::useLookups(Lookups lookups) { return std::exchange(lookupsInUse(), std::move(lookups)); }

QString TrustedFolder::Stop::sentence(const QString& folder, const QString& entry) const
{
    switch (at) {
    case At::folder:
        if (pastEntry)
            return QStringLiteral("it leads into %1, a folder that %2").arg(path, words);
        return QStringLiteral("its folder %1 %2").arg(folder, words);
    case At::folderOnTheWay:
        if (pastEntry)
            return QStringLiteral("it leads through the folder %1, which %2").arg(path, words);
        return QStringLiteral("the folder %1 on the way to it %2").arg(path, words);
    case At::link:
        if (!pastEntry && path == folder)
            return QStringLiteral("its folder %1 is a link that %2").arg(folder, words);
        if (pastEntry && path == entry)
            return QStringLiteral("it is a link that %1").arg(words);
        return QStringLiteral("it leads through the link %1, which %2").arg(path, words);
    case At::file:
        if (path == entry)
            return QStringLiteral("it %1").arg(words);
        return QStringLiteral("it leads to %1, a file that %2").arg(path, words);
    case At::system:
        if (pastEntry)
            return QStringLiteral("it links into %1: %2").arg(path, systemReason(error));
        break;
    }
    return systemReason(error);
}

QString TrustedFolder::Stop::mendedPath(const QString& folder) const
{
    return at == At::folder && !pastEntry ? folder : path;
}

std::optional<TrustedFolder::Stop> TrustedFolder::Entry::fault() const
{
    const QString where = joined(folder.path(), name);
    OwnedDescriptor file(::openat(folder.descriptor(), name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat info { };
    if (!file.isOpen() || ::fstat(file.get(), &info) != 0) {
        if (errno == ENOENT)
            return std::nullopt; // nothing there yet
        return Stop { Stop::At::system, where, { }, errno, Stop::Mend::elsewhere, linked, uid_t(-1), link };
    }
    if (!S_ISREG(info.st_mode))
        return std::nullopt;
    if (auto fault = placeFault(info, file.get(), Judged::file))
        return Stop { Stop::At::file, where, fault->words, 0, fault->mend, linked, info.st_uid, link };
    return std::nullopt;
}

TrustedFolder::Opened TrustedFolder::open(const QString& path, bool make, Judging judging)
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
    TrustedFolder start;
    start.judging_ = judging;
    return walk(std::move(start), bytes, make, links);
}

TrustedFolder::Opened TrustedFolder::walk(TrustedFolder from, const QByteArray& path, bool make, int& links)
{
    // Each name with whether it may be made where it is missing (the names of the path, and those of a
    // link of the user's own, where `make` asks for it; not those of a link of root's), and the link on
    // the path walked whose text it comes from (none for a name of the path itself).
    struct Name {
        QByteArray name;
        bool makeable;
        QString link;
    };
    std::deque<Name> rest;
    for (const QByteArray& name : namesOf(path))
        rest.push_back({ name, make, { } });
    TrustedFolder current = std::move(from);
    // The link that the name now walked comes from: where the walk stops, what led to the place.
    QString through;
    const auto walked = [&]() -> Opened {
        const auto stop = [](Stop::At at, const QString& where, QString words, int error = 0) {
            return Opened(Stop { at, where, std::move(words), error });
        };
        // Takes `descriptor` as the folder now reached at `where`, once judged.
        const auto enter = [&](int descriptor, const QString& where) -> std::optional<Stop> {
            TrustedFolder next;
            next.descriptor_.reset(descriptor);
            next.path_ = where;
            next.judging_ = current.judging_;
            if (::fstat(descriptor, &next.status_) != 0)
                return Stop { Stop::At::system, where, { }, errno };
            const bool reached = rest.empty();
            if (next.judging_ == Judging::wholeWay) {
                if (auto fault = placeFault(next.status_, descriptor, reached ? Judged::folder : Judged::folderOnTheWay))
                    return Stop { reached ? Stop::At::folder : Stop::At::folderOnTheWay, where, fault->words, 0, fault->mend, false,
                        next.status_.st_uid };
            }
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
            const auto [name, makeable, link] = rest.front();
            rest.pop_front();
            through = link;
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
            if (next < 0 && errno == ENOENT && makeable) {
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
            LinkStep step = stepThroughLink(current.descriptor(), name, where, links);
            if (step.stop)
                return *step.stop;
            if (!step.isLink)
                return stop(Stop::At::system, where, { }, step.openError != 0 ? step.openError : ENOTDIR);
            // The names of a link met on the path itself come from it; those of a link met in them, from the first.
            const QString from = link.isEmpty() ? where : link;
            const QList<QByteArray> named = namesOf(step.text);
            for (auto it = named.rbegin(); it != named.rend(); ++it)
                rest.push_front({ *it, make && step.usersOwn, from });
            if (step.text.startsWith('/')) {
                through = from;
                if (auto stopped = startAtRoot())
                    return *stopped;
            }
        }
        return std::move(current);
    };
    Opened opened = walked();
    if (auto* stopped = std::get_if<Stop>(&opened))
        stopped->link = through;
    else
        std::get<TrustedFolder>(opened).link_ = through;
    return opened;
}

std::variant<TrustedFolder::Entry, TrustedFolder::Stop> TrustedFolder::entry(const QByteArray& name) const
{
    Entry at { duplicate(), name, false };
    int links = 0;
    const QString entryPath = joined(path_, name);
    // Everything met from here on is where the entry leads, and the entry is the link that leads there.
    const auto past = [&entryPath](Stop stopped) {
        stopped.pastEntry = true;
        stopped.link = stopped.path == entryPath ? QString() : entryPath;
        return stopped;
    };
    for (;;) {
        LinkStep link = stepThroughLink(at.folder.descriptor(), at.name, joined(at.folder.path_, at.name), links);
        if (!link.isLink && !link.stop)
            return at; // what is there (or nothing yet) is what is read and replaced
        if (link.stop)
            return past(*link.stop);
        // The folder part walked from the link's own folder (or from / for an absolute link), the last
        // name looked at there in turn. Nothing is made where it leads.
        const qsizetype slash = link.text.lastIndexOf('/');
        const QByteArray last = link.text.mid(slash + 1);
        if (last.isEmpty() || last == "." || last == "..")
            return past(Stop { Stop::At::system, joined(at.folder.path_, at.name), { }, EISDIR });
        const QByteArray folderPart = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : link.text.left(slash);
        Opened folder = walk(at.folder.duplicate(), folderPart, false, links);
        if (Stop* stopped = std::get_if<Stop>(&folder))
            return past(*stopped);
        at = Entry { std::move(std::get<TrustedFolder>(folder)), last, true, entryPath };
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
    copy.judging_ = judging_;
    return copy;
}

} // namespace tavirel
