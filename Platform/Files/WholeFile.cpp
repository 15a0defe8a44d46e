#include "Platform/Files/WholeFile.h"

#include "Platform/Files/OwnedDescriptor.h"
#include "Platform/Files/PathName.h"
#include "Platform/Files/SystemReason.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace tavirel {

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
    QByteArray target = PathName::toBytes(path);
    // A link is replaced by way of the file it names, so that the link stays a link. One that leads
    // nowhere is left as it is and said so: the name looked free when it was chosen, and a file made
    // wherever the link points (another folder, perhaps one not there) is not what the person saw.
    if (struct stat there { }; ::lstat(target.constData(), &there) == 0 && S_ISLNK(there.st_mode)) {
        char* resolved = ::realpath(target.constData(), nullptr);
        if (!resolved) {
            const int error = errno;
            if (error != ENOENT && error != ENOTDIR)
                return systemReason(error);
            QByteArray pointsTo(PATH_MAX, '\0');
            const ssize_t length = ::readlink(target.constData(), pointsTo.data(), size_t(pointsTo.size()));
            pointsTo.truncate(length < 0 ? 0 : qsizetype(length));
            return QStringLiteral("it is a link that leads nowhere (%1 is not there)").arg(PathName::fromBytes(pointsTo));
        }
        target = resolved;
        std::free(resolved);
    }
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folderName = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : target.left(slash);
    const OwnedDescriptor folder(::open(folderName.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.isOpen())
        return systemReason(errno);
    if (const int error = replaceIn(folder.get(), target.mid(slash + 1), bytes, 0666, true))
        return systemReason(error);
    return std::nullopt;
}

} // namespace tavirel
