#pragma once

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

class QFileSystemWatcher;

namespace tavirel {

// Tells when the session's sound server may have come or gone: a change in the folder that holds its
// socket (or in the folder above, while that one is missing). The kernel reports the change (inotify),
// so nothing is asked again and again while no server runs. Main thread only.
class SoundServerWatch final : public QObject {
    Q_OBJECT

public:
    // Null when no folder of the socket's road exists to be watched.
    static std::unique_ptr<SoundServerWatch> create(const QString& socketPath, std::function<void()> onChange);
    // The socket the session's clients connect to: $PULSE_SERVER when it names a local socket,
    // else $PULSE_RUNTIME_PATH/native, else $XDG_RUNTIME_DIR/pulse/native; empty when none applies.
    static QString sessionSocketPath();

    const QStringList& watchedFolders() const { return folders_; }

private:
    SoundServerWatch(const QString& socketPath, std::function<void()> onChange);
    void watchExisting();

    QString socketPath_;
    std::function<void()> onChange_;
    QFileSystemWatcher* watcher_;
    QStringList folders_;
};

} // namespace tavirel
