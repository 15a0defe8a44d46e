#include "Platform/Files/WholeFile.h"

#include "Platform/Files/OwnedDescriptor.h"
#include "Platform/Files/PathName.h"
#include "Platform/Files/SystemReason.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace tavirel {

int WholeFile::replaceIn(int folder, const QByteArray& name, const QByteArray& bytes, mode_t newFileMode, bool flush)
{
    const QByteArray temporary = name + ".tmp-" + QByteArray::number(::getpid());
    const auto create = [&] {
        return ::openat(folder, temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, newFileMode);
    };
    OwnedDescriptor file(create());
    if (!file.isOpen() && errno == EEXIST && ::unlinkat(folder, temporary.constData(), 0) == 0)
        file.reset(create());
    if (!file.isOpen())
        return errno;
    int error = 0;
    struct stat old { };
    if (::fstatat(folder, name.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode)
        && ::fchmod(file.get(), old.st_mode & 07777) != 0)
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
    // A link is replaced by way of the file it names, so that the link stays a link.
    if (struct stat there { }; ::lstat(target.constData(), &there) == 0 && S_ISLNK(there.st_mode)) {
        if (char* resolved = ::realpath(target.constData(), nullptr)) {
            target = resolved;
            std::free(resolved);
        }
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
