#pragma once

#include "Platform/Files/OwnedDescriptor.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>
#include <variant>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/types.h>

namespace tavirel {

// A folder opened by walking its path from / one name at a time, each folder and link on the way
// judged as it was opened, never by its name again: every folder is the user's or root's and no one
// else may write into it (a sticky folder such as /tmp excepted on the way, since nobody can remove or
// replace there what another made), and every link is the user's or root's. The folder reached must
// be the user's or root's and writable by no one else at all: not through its mode, not through an
// access list (ACL), and by its group only where that group holds the user alone. What is then read or
// written in it goes through the descriptor (openat, renameat), so a folder or link swapped after the
// walk redirects nothing.
// A group holds the user alone, as Debian's OpenSSH judges a group-writable place, only where the user
// is its one listed member, or it is the user's primary group and lists no one but the user; and in
// both cases no other user has it as primary group (the password database listed whole). Whatever
// cannot be told counts as holding others: a group that cannot be read, one the system does not know,
// a listed group with no members that is not the user's own, a password database that cannot be
// listed. An access list that cannot be read (any error but "no such attribute"), or of a version this
// program does not know, stops the walk the same way, with the system's reason. A file system that keeps
// no access lists at all ("not supported") leaves the mode bits to judge, as getfacl and ls take it.
// A folder the person chose (where the export goes) is walked judging its links alone: the person saw
// the folder and may share it, but a link of another user's there would steer the file elsewhere.
class TrustedFolder {
public:
    // What stopped a walk at `path`: a folder, link or file the user cannot trust (`words` go on after
    // its name: "belongs to user ID 1001, not to you"), or the system's error there.
    struct Stop {
        enum class At { folderOnTheWay, folder, link, file, system };
        // What would make the place one the user can trust: nothing the user can do there (it is
        // another user's, or what it allows cannot be read), taking group and other write away from its
        // mode, or that and its access list.
        enum class Mend { elsewhere, mode, accessList };
        At at = At::system;
        QString path;
        QString words;
        int error = 0; // for At::system
        Mend mend = Mend::elsewhere;
        bool pastEntry = false; // met where an entry's link leads (entry(), Entry::fault()), not on the way to the folder
        uid_t owner = uid_t(-1); // of the place at fault; none for an error of the system
        // The link on the path walked through which the place at fault was reached (the first one, as
        // the walk named it), where it stands past one; empty where it stands on the path itself. Past
        // an entry, the entry's own link.
        QString link = QString();

        // The one sentence for a place refused on the way to a file `entry` in the folder `folder` (the
        // path given to open()), with the file as its subject: "its folder /x belongs to the user alex,
        // not to you", "it leads through the link /y, which …", "it has mode 0666, which lets every
        // user write it"; for an error of the system its reason, past the entry "it links into /z: …".
        QString sentence(const QString& folder, const QString& entry) const;
        // The place a command would mend, as sentence() names it.
        QString mendedPath(const QString& folder) const;
    };
    using Opened = std::variant<TrustedFolder, Stop>;
    // The entry `name` of a folder as the system reaches it: where it is a link (or a chain of them),
    // the folder the last one leads into, walked and judged the same way, and the name there.
    struct Entry;

    // What a walk judges: every folder and link on the way, and the folder reached (the settings and
    // the login entry); or only the links, for a place the person chose.
    enum class Judging { wholeWay, linksOnly };

    // `make`: the missing folders are made on the way, 0700 each, also where a link of the user's own
    // leads (as mkdir -p does); never where a link of root's leads, and never by entry(). entry() walks
    // where a link leads judging as this walk did.
    static Opened open(const QString& path, bool make = false, Judging judging = Judging::wholeWay);
    std::variant<Entry, Stop> entry(const QByteArray& name) const;

    int descriptor() const { return descriptor_.get(); }
    // As the system reaches it: links followed, ".." taken where they led.
    const QString& path() const { return path_; }
    // The link on the path walked that led here (the first one, as the walk named it), where the last
    // name of the path is one or leads through one; empty otherwise.
    const QString& reachedThrough() const { return link_; }
    const struct stat& status() const { return status_; }
    bool isFolder(const struct stat& other) const { return other.st_dev == status_.st_dev && other.st_ino == status_.st_ino; }
    // Replaces the entry `name` here whole with a file holding `bytes` (WholeFile::replaceIn, not flushed:
    // settings are written at every change). 0, or the system's error.
    int replaceFile(const QByteArray& name, const QByteArray& bytes, mode_t newFileMode) const;
    // A descriptor of this folder that reads its entries or holds a lock (the walk's own only names it).
    OwnedDescriptor openForReading() const;
    TrustedFolder duplicate() const;

    // What the judgement asks the system: the group and password databases and the access-list
    // attribute. The system's own calls unless a test put others in place (to make a lookup fail, or
    // answer ERANGE first). The buffer calls answer as getgrgid_r does (0, or an error number); the
    // attribute calls as fgetxattr and getxattr do (a size, or -1 with errno).
    struct Lookups {
        std::function<int(gid_t, struct group*, char*, size_t, struct group**)> groupById;
        std::function<int(uid_t, struct passwd*, char*, size_t, struct passwd**)> userById;
        std::function<void()> rewindUsers;
        std::function<int(struct passwd*, char*, size_t, struct passwd**)> nextUser;
        std::function<void()> endUsers;
        std::function<ssize_t(int, const char*, void*, size_t)> attributeAt;
        std::function<ssize_t(const char*, const char*, void*, size_t)> attributeOf;
        static Lookups system();
    };
    // Puts `lookups` in place for the whole process and answers the ones it replaces (main thread).
    static Lookups useLookups(Lookups lookups);
    // "the user alex", or "user ID 1001" where the system knows no name for it.
    static QString userWords(uid_t user);

private:
    TrustedFolder() = default;
    static Opened walk(TrustedFolder from, const QByteArray& path, bool make, int& links);

    OwnedDescriptor descriptor_;
    QString path_;
    QString link_;
    Judging judging_ = Judging::wholeWay;
    struct stat status_ { };
};

struct TrustedFolder::Entry {
    TrustedFolder folder;
    QByteArray name;
    bool linked = false; // `name` was a link, and `folder` and `name` are where it leads
    QString link = QString(); // where `linked`: that link, as the walk named it

    // Why the file found here cannot be trusted, judged as a folder is (the user's or root's, and no
    // one else may write it: mode, access list, group); nothing where it can be, or where no regular
    // file stands here (nothing yet, or what a reader refuses on its own).
    std::optional<Stop> fault() const;
};

} // namespace tavirel
