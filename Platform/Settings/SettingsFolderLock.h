#pragma once

#include <QString>

#include <optional>

namespace tavirel {

// One running program per settings folder, whatever session bus each start sees: an advisory lock
// (flock) on a file in the folder, held for the life of the process. The kernel lets go of it when
// the holder ends, however it ends, so a program that was killed never blocks the next start. The
// file holds the holder's process id, for the message a refused start gives.
class SettingsFolderLock {
public:
    enum class Outcome {
        held,          // this process holds the folder: run
        heldByAnother, // another process holds it: this start must not run on the same file
        unavailable,   // the lock file can be neither made nor opened: run unguarded
    };

    static constexpr const char* fileName = "tavirel.lock";

    explicit SettingsFolderLock(QString folder);
    ~SettingsFolderLock();
    SettingsFolderLock(const SettingsFolderLock&) = delete;
    SettingsFolderLock& operator=(const SettingsFolderLock&) = delete;

    // Never waits: either the lock is free now, or another process has it.
    Outcome acquire();
    QString folder() const { return folder_; }
    // For heldByAnother: the holder's process id as it wrote it, when it could be read.
    std::optional<qint64> holder() const { return holder_; }
    // For unavailable: why.
    QString problem() const { return problem_; }

    // What a start that may not run says, on the console and in a notification.
    static QString refusalSummary();
    static QString refusalText(const QString& folder, std::optional<qint64> holder);

private:
    QString folder_;
    int fd_ = -1;
    std::optional<qint64> holder_;
    QString problem_;
};

} // namespace tavirel
