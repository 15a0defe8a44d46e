#include "Platform/Settings/SettingsFolderLock.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tavirel {

SettingsFolderLock::SettingsFolderLock(QString folder)
    : folder_(std::move(folder))
{
}

SettingsFolderLock::~SettingsFolderLock()
{
    if (fd_ >= 0)
        ::close(fd_);
}

SettingsFolderLock::Outcome SettingsFolderLock::acquire()
{
    if (fd_ >= 0)
        return Outcome::held;
    holder_.reset();
    problem_.clear();
    QDir().mkpath(folder_);
    const QByteArray path = QFile::encodeName(folder_ + QLatin1Char('/') + QString::fromLatin1(fileName));
    // Not inherited by what the program starts (the relaunch helper outlives it).
    int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    const bool writable = fd >= 0;
    // A folder that cannot be written can still hold a lock made earlier; a read-only descriptor locks too.
    if (fd < 0)
        fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        problem_ = QString::fromLocal8Bit(std::strerror(errno));
        return Outcome::unavailable;
    }
    int result;
    do
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    if (result != 0) {
        const int error = errno;
        if (error == EWOULDBLOCK) {
            char text[32] = { };
            const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
            bool ok = false;
            const qint64 pid = n > 0 ? QByteArray(text, int(n)).trimmed().toLongLong(&ok) : 0;
            if (ok && pid > 0)
                holder_ = pid;
            ::close(fd);
            return Outcome::heldByAnother;
        }
        ::close(fd);
        problem_ = QString::fromLocal8Bit(std::strerror(error));
        return Outcome::unavailable;
    }
    fd_ = fd;
    if (writable) {
        const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
        // Only a refused start's message reads it: the lock holds whether or not this is written.
        const bool recorded = ::ftruncate(fd_, 0) == 0 && ::pwrite(fd_, pid.constData(), size_t(pid.size()), 0) == pid.size();
        Q_UNUSED(recorded);
    }
    return Outcome::held;
}

QString SettingsFolderLock::refusalSummary()
{
    return QStringLiteral("Tavirel is already running");
}

QString SettingsFolderLock::refusalText(const QString& folder, std::optional<qint64> holder)
{
    const QString who = holder ? QStringLiteral("Tavirel (process %1)").arg(*holder) : QStringLiteral("Tavirel");
    return QStringLiteral("%1 is already running with the settings in %2, and this start cannot reach it to open its "
                          "popup. This start ends, so that the two do not undo each other's changes; use the "
                          "Tavirel icon in the tray of the session where it runs.")
        .arg(who, folder);
}

} // namespace tavirel
