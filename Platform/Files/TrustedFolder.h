#pragma once

#include "Platform/Files/OwnedDescriptor.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <variant>

#include <sys/stat.h>

namespace tavirel {

// A folder opened by walking its path from / one name at a time, each folder and link on the way
// judged as it was opened, never by its name again: every folder is the user's or root's and no one
// else may write into it (a sticky folder such as /tmp excepted on the way, since nobody can remove or
// replace there what another made), and every link is the user's or root's. The folder reached must
// be the user's or root's and writable by no one else at all: not through its mode, not through an
// access list (ACL), and by its group only where that group holds the user alone (a user private group:
// no other member, and no other user's primary group). What is then read or written in it goes through
// the descriptor (openat, renameat), so a folder or link swapped after the walk redirects nothing.
class TrustedFolder {
public:
    // What stopped a walk at `path`: a folder or link the user cannot trust (`words` go on after its
    // name: "belongs to user ID 1001, not to you"), or the system's error there.
    struct Stop {
        enum class At { folderOnTheWay, folder, link, system };
        At at = At::system;
        QString path;
        QString words;
        int error = 0; // for At::system
    };
    using Opened = std::variant<TrustedFolder, Stop>;
    // The entry `name` of a folder as the system reaches it: where it is a link (or a chain of them),
    // the folder the last one leads into, walked and judged the same way, and the name there.
    struct Entry;

    // `make`: the missing folders are made on the way, 0700 each (never by a name a link gave).
    static Opened open(const QString& path, bool make = false);
    std::variant<Entry, Stop> entry(const QByteArray& name) const;

    int descriptor() const { return descriptor_.get(); }
    // As the system reaches it: links followed, ".." taken where they led.
    const QString& path() const { return path_; }
    const struct stat& status() const { return status_; }
    bool isFolder(const struct stat& other) const { return other.st_dev == status_.st_dev && other.st_ino == status_.st_ino; }
    // Replaces the entry `name` here whole with a file holding `bytes` (WholeFile::replaceIn, not flushed:
    // settings are written at every change). 0, or the system's error.
    int replaceFile(const QByteArray& name, const QByteArray& bytes, mode_t newFileMode) const;
    // A descriptor of this folder that reads its entries or holds a lock (the walk's own only names it).
    OwnedDescriptor openForReading() const;
    TrustedFolder duplicate() const;

    // Why a folder as fstat describes it, with the access list at `descriptor`, cannot be trusted, or
    // nothing. `reached`: the folder itself, where a sticky mode excuses nothing.
    static std::optional<QString> folderFault(const struct stat& folder, int descriptor, bool reached);
    // Why a link owned by `owner` cannot be trusted, or nothing.
    static std::optional<QString> linkFault(uid_t owner);

private:
    TrustedFolder() = default;
    static Opened walk(TrustedFolder from, const QByteArray& path, bool make, int& links);

    OwnedDescriptor descriptor_;
    QString path_;
    struct stat status_ { };
};

struct TrustedFolder::Entry {
    TrustedFolder folder;
    QByteArray name;
    bool linked = false; // `name` was a link, and `folder` and `name` are where it leads
};

} // namespace tavirel
