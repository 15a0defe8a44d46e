#include "Platform/Files/WholeFile.h"

#include "Platform/Files/OwnedDescriptor.h"
#include "Platform/Files/PathName.h"
#include "Platform/Files/SystemReason.h"
#include "Platform/Files/TrustedFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace tavirel {

namespace {

// What the person reads when the chosen name is a link that leads to nothing: the link's own text, read
// from the link in the chosen folder.
QString leadsNowhere(int folder, const QByteArray& name)
{
    const OwnedDescriptor link(::openat(folder, name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    QByteArray pointsTo(PATH_MAX, '\0');
    const ssize_t length = link.isOpen() ? ::readlinkat(link.get(), "", pointsTo.data(), size_t(pointsTo.size())) : -1;
    pointsTo.truncate(length < 0 ? 0 : qsizetype(length));
    return QStringLiteral("it is a link that leads nowhere (%1 is not there)").arg(PathName::fromBytes(pointsTo));
}

// Why a chosen place is not written, for a walk stopped on its way: a link of another user's, the
// chosen name itself (`chosen`, as the walk reached it) or one met on the way, or the system's reason.
QString chosenPlaceRefusal(const TrustedFolder::Stop& stopped, const QString& chosen)
{
    if (stopped.at != TrustedFolder::Stop::At::link)
        return systemReason(stopped.error);
    const QString owner = TrustedFolder::userWords(stopped.owner);
    if (stopped.pastEntry && stopped.path == chosen)
        return QStringLiteral("it is a link of %1, not yours: choose another name").arg(owner);
    return QStringLiteral("it leads through %1, a link of %2, not yours: choose another place").arg(stopped.path, owner);
}

} // namespace

int WholeFile::replaceIn(int folder, const QByteArray& name, const QByteArray& bytes, mode_t newFileMode, bool flush)
{
    // What the program writes, others may not rewrite, whatever the file it replaces allowed: a settings
    // file or a login entry that another user can change steers the program.
    constexpr mode_t othersWrite = S_IWGRP | S_IWOTH;
    const QByteArray temporary = name + ".tmp-" + QByteArray::number(::getpid());
    const auto create = [&] {
        return ::openat(folder, temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
            newFileMode & ~othersWrite);
    };
    OwnedDescriptor file(create());
    if (!file.isOpen() && errno == EEXIST && ::unlinkat(folder, temporary.constData(), 0) == 0)
        file.reset(create());
    if (!file.isOpen())
        return errno;
    int error = 0;
    struct stat old { };
    if (::fstatat(folder, name.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode)
        && ::fchmod(file.get(), old.st_mode & 07777 & ~othersWrite) != 0)
        error = errno;
    for (qsizetype written = 0; error == 0 && written < bytes.size();) {
        const ssize_t n = ::write(file.get(), bytes.constData() + written, size_t(bytes.size() - written));
        if (n > 0)
            written += n;
        else if (n == 0 || errno != EINTR)
            error = n == 0 ? ENOSPC : errno;
    }
    if (flush && error == 0 && ::fsync(file.get()) != 0)
        error = errno;
    // Some file systems say only at close that the data found no room.
    if (const int closed = file.close(); error == 0 && closed != 0 && errno != EINTR)
        error = errno;
    if (error == 0 && ::renameat(folder, temporary.constData(), folder, name.constData()) != 0)
        error = errno;
    if (error != 0) {
        ::unlinkat(folder, temporary.constData(), 0);
        return error;
    }
    // The new name on the disk too. A folder that cannot be flushed this way (some file systems say
    // EINVAL) still holds the renamed file.
    if (flush && ::fsync(folder) != 0 && errno != EINVAL && errno != EROFS)
        return errno;
    return 0;
}

std::optional<QString> WholeFile::replace(const QString& path, const QByteArray& bytes)
{
    using Stop = TrustedFolder::Stop;
    const QByteArray target = PathName::toBytes(path);
    const QByteArray name = target.mid(target.lastIndexOf('/') + 1);
    if (name.isEmpty() || name == "." || name == "..")
        return systemReason(EISDIR);
    // The folder and the chosen name are reached one step at a time, each link judged on what was
    // opened and followed only where it is the user's own or root's: another user's link (in a shared
    // folder such as /tmp) would have the person's file written wherever that user points it.
    TrustedFolder::Opened opened = TrustedFolder::open(PathName::folderOf(path), false, TrustedFolder::Judging::linksOnly);
    if (const Stop* stopped = std::get_if<Stop>(&opened))
        return chosenPlaceRefusal(*stopped, { });
    const TrustedFolder& folder = std::get<TrustedFolder>(opened);
    const QString chosen = (folder.path().endsWith(QLatin1Char('/')) ? folder.path() : folder.path() + QLatin1Char('/')) + PathName::fromBytes(name);
    auto entry = folder.entry(name);
    if (const Stop* stopped = std::get_if<Stop>(&entry)) {
        // A link that leads nowhere is left as it is and said so: the name looked free when it was
        // chosen, and a file made wherever the link points is not what the person saw.
        if (stopped->at == Stop::At::system && (stopped->error == ENOENT || stopped->error == ENOTDIR))
            return leadsNowhere(folder.descriptor(), name);
        return chosenPlaceRefusal(*stopped, chosen);
    }
    // A link is replaced by way of the file it names, so that the link stays a link.
    const TrustedFolder::Entry& reached = std::get<TrustedFolder::Entry>(entry);
    if (struct stat there { }; reached.linked && ::fstatat(reached.folder.descriptor(), reached.name.constData(), &there, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT)
            return systemReason(errno);
        return leadsNowhere(folder.descriptor(), name);
    }
    // The walk's descriptor only names the folder; one opened from it can also be flushed.
    const OwnedDescriptor into = reached.folder.openForReading();
    if (!into.isOpen())
        return systemReason(errno);
    if (const int error = replaceIn(into.get(), reached.name, bytes, 0666, true))
        return systemReason(error);
    return std::nullopt;
}

} // namespace tavirel
