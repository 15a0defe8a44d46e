/*
 * Finds the socket the session's sound server listens on and watches the folder that holds it, or
 * the folder above while that one is missing, calling the owner's callback on each change. The
 * constructor connects directoryChanged to re-pick the watched folder before notifying. That way
 * the watch moves down into the socket's folder once it appears and back up when it is removed.
 * create answers null for an empty path or when neither folder exists.
 */
#include "Platform/Audio/SoundServerWatch.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>

namespace tavirel {

QString SoundServerWatch::sessionSocketPath()
{
    const QString server = qEnvironmentVariable("PULSE_SERVER");
    if (!server.isEmpty()) {
        // The first local socket of the list; "unix:" may be left out before an absolute path.
        for (QString entry : server.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            // Drops the five characters of "unix:", so "unix:/tmp/s" gives "/tmp/s"; an entry such
            // as "tcp:host" never starts with '/' and is skipped.
            if (entry.startsWith(QLatin1String("unix:")))
                entry = entry.mid(5);
            if (entry.startsWith(QLatin1Char('/')))
                return entry;
        }
        // A set $PULSE_SERVER that names no local socket answers empty rather than falling back to
        // the runtime folders below.
        return { };
    }
    const QString runtime = qEnvironmentVariable("PULSE_RUNTIME_PATH");
    if (!runtime.isEmpty())
        return runtime + QStringLiteral("/native");
    const QString xdg = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!xdg.isEmpty())
        return xdg + QStringLiteral("/pulse/native");
    return { };
}

std::unique_ptr<SoundServerWatch> SoundServerWatch::create(const QString& socketPath, std::function<void()> onChange)
{
    if (socketPath.isEmpty())
        return nullptr;
    auto watch = std::unique_ptr<SoundServerWatch>(new SoundServerWatch(socketPath, std::move(onChange)));
    // With no existing folder the watcher would never report anything, so there is no watch to
    // hand out.
    if (watch->folders_.isEmpty())
        return nullptr;
    return watch;
}

SoundServerWatch::SoundServerWatch(const QString& socketPath, std::function<void()> onChange)
    : socketPath_(socketPath)
    , onChange_(std::move(onChange))
    , watcher_(new QFileSystemWatcher(this))
{
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, [this] {
        // The socket's folder may just have been made (or removed): watch what exists now.
        watchExisting();
        if (onChange_)
            onChange_();
    });
    watchExisting();
}

void SoundServerWatch::watchExisting()
{
    // For "/run/user/1000/pulse/native" the folder is "/run/user/1000/pulse" and the parent
    // "/run/user/1000"; only one of the two is ever watched.
    const QString folder = QFileInfo(socketPath_).absolutePath();
    const QString parent = QFileInfo(folder).absolutePath();
    QStringList wanted;
    if (QFileInfo(folder).isDir())
        wanted << folder;
    else if (QFileInfo(parent).isDir())
        wanted << parent;
    // Leaves the watcher alone when the wanted folder is already the watched one.
    if (wanted == folders_)
        return;
    if (!folders_.isEmpty())
        watcher_->removePaths(folders_);
    folders_ = wanted;
    if (!folders_.isEmpty())
        watcher_->addPaths(folders_);
}

} // namespace tavirel
