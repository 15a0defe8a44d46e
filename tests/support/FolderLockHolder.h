#pragma once

#include <QFile>
#include <QProcess>
#include <QStringList>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

namespace tavirel::test {

// Whether some process holds the folder's lock (flock) now.
inline bool isLockedByAnyone(const QString& folder)
{
    const int probe = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool held = ::flock(probe, LOCK_EX | LOCK_NB) != 0;
    ::close(probe);
    return held;
}

// A process of another program's that holds a folder's lock: flock(1), run through `through` (a command
// that ends by running its arguments, e.g. as another person; empty: as this user), holds it while the
// command it starts runs, and that command holds the lock too. Or any `command` that takes the lock in
// its own way. Everything runs in a process group of its own, ended whole with the holder, so that
// nothing outlives the test nor keeps the folder locked after it.
class FolderLockHolder {
public:
    FolderLockHolder(const QStringList& through, const QString& folder)
        : FolderLockHolder(through + QStringList { "flock", folder, "sleep", "600" })
    {
    }
    explicit FolderLockHolder(const QStringList& command)
    {
        process_.setChildProcessModifier([] { ::setpgid(0, 0); });
        process_.start(command.front(), command.mid(1));
        if (process_.waitForStarted())
            group_ = pid_t(process_.processId());
    }
    ~FolderLockHolder() { end(); }
    void end()
    {
        if (group_ > 0)
            ::kill(-group_, SIGKILL);
        group_ = 0;
        process_.waitForFinished(5000);
    }
    FolderLockHolder(const FolderLockHolder&) = delete;
    FolderLockHolder& operator=(const FolderLockHolder&) = delete;

    bool started() const { return group_ > 0; }
    // The process started first: flock, which `through` runs as, where it holds the lock.
    qint64 processId() const { return group_; }

private:
    QProcess process_;
    pid_t group_ = 0;
};

} // namespace tavirel::test
