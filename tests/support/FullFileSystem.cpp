/*
 * Mounts a tmpfs of the requested size on a temporary folder and sets skipReason if it cannot. The
 * destructor detaches the mount only when mounting succeeded. fill() then appends to one file
 * until not one byte more fits.
 */
#include "support/FullFileSystem.h"

#include <QFile>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tavirel::test {

FullFileSystem::FullFileSystem(const char* size)
{
    if (!folder_.isValid()) {
        skipReason = QStringLiteral("no temporary folder to mount on");
        return;
    }
    // With the default size this gives "size=64k,mode=0755".
    const QByteArray options = QByteArray("size=") + size + ",mode=0755";
    if (::mount("tmpfs", QFile::encodeName(folder_.path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) != 0) {
        skipReason = QStringLiteral("a small file system to fill cannot be mounted here (%1); this test needs root")
                         .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    mounted_ = true;
}

FullFileSystem::~FullFileSystem()
{
    // MNT_DETACH unmounts even while a file in the folder is still open.
    if (mounted_)
        ::umount2(QFile::encodeName(folder_.path()).constData(), MNT_DETACH);
}

void FullFileSystem::fill() const
{
    const QByteArray name = QFile::encodeName(folder_.path() + QStringLiteral("/filler"));
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    // Page by page, then byte by byte, until not one more byte fits.
    const QByteArray page(4096, 'f');
    // A short write still returns a positive count, so this loop ends only when write returns zero
    // or fails. The byte loop after it takes the remainder smaller than a page.
    while (::write(fd, page.constData(), size_t(page.size())) > 0) { }
    while (::write(fd, "f", 1) > 0) { }
    ::close(fd);
}

} // namespace tavirel::test
