#include "Platform/Files/WholeFile.h"

#include "Platform/Files/OwnedDescriptor.h"
#include "Platform/Files/PathName.h"

#include <QCoreApplication>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace tavirel {

namespace {

QString reasonOf(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

} // namespace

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
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : target.left(slash);
    const QByteArray name = target.mid(slash + 1);

    // A hidden name of our own beside the file; the mode asked for goes through the umask as any new
    // file's does, and a file replaced keeps its own below.
    QByteArray temporary;
    OwnedDescriptor file;
    for (int attempt = 0; attempt < 100 && !file.isOpen(); ++attempt) {
        temporary = folder + "/." + name + ".tmp-" + QByteArray::number(QCoreApplication::applicationPid()) + "-"
            + QByteArray::number(attempt);
        file.reset(::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666));
        if (!file.isOpen() && errno != EEXIST)
            return reasonOf(errno);
    }
    if (!file.isOpen())
        return reasonOf(EEXIST);
    const auto fail = [&temporary](int error) -> std::optional<QString> {
        ::unlink(temporary.constData());
        return reasonOf(error);
    };
    if (struct stat old { }; ::stat(target.constData(), &old) == 0 && S_ISREG(old.st_mode)
        && ::fchmod(file.get(), old.st_mode & 07777) != 0)
        return fail(errno);
    for (qsizetype written = 0; written < bytes.size();) {
        const ssize_t n = ::write(file.get(), bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return fail(n < 0 ? errno : ENOSPC);
        written += n;
    }
    // On the disk, not only in the page cache: a file system may find out only now that there is no
    // room (or the device fails), and a rename before that could leave an empty file after a crash.
    if (::fsync(file.get()) != 0)
        return fail(errno);
    if (file.close() != 0 && errno != EINTR)
        return fail(errno);
    if (::rename(temporary.constData(), target.constData()) != 0)
        return fail(errno);
    // The new name on the disk too. A folder that cannot be flushed this way (some file systems say
    // EINVAL) still holds the renamed file.
    OwnedDescriptor directory(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.isOpen() && ::fsync(directory.get()) != 0 && errno != EINVAL && errno != EROFS)
        return reasonOf(errno);
    return std::nullopt;
}

} // namespace tavirel
