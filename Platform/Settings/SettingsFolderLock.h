#pragma once

#include "Platform/Files/OwnedDescriptor.h"

#include <QString>

#include <memory>
#include <optional>

class QFileSystemWatcher;

namespace tavirel {

// One running program per settings folder, whatever session bus each start sees: an advisory lock
// (flock) on the settings folder itself, held for the life of the process. No file in the folder takes
// part, so nothing there (a link, a file of another user, a file that cannot be written) can refuse or
// fool it; the kernel lets go of it when the holder ends, however it ends, so a program that was killed
// never blocks the next start. The holder's process id, for the message a refused start gives, is the
// kernel's own record of the lock.
class SettingsFolderLock {
public:
    enum class Outcome {
        held,          // this process holds the folder: run
        heldByAnother, // another process holds it: this start must not run on the same file
        unavailable,   // the folder can be neither made nor locked: problem() says why
    };

    explicit SettingsFolderLock(QString folder);
    ~SettingsFolderLock();
    SettingsFolderLock(const SettingsFolderLock&) = delete;
    SettingsFolderLock& operator=(const SettingsFolderLock&) = delete;

    // Makes the folder when it is missing. Never waits: either the lock is free now, or another process
    // has it.
    Outcome acquire();
    QString folder() const { return folder_; }
    // For heldByAnother: the holder's process id, when the system tells it.
    std::optional<qint64> holder() const { return holder_; }
    // For unavailable: why.
    QString problem() const { return problem_; }

    // Before a write into the folder: whether this process still holds the folder at its path. One
    // removed or replaced while the program runs is made and locked again, unless another program
    // holds the new one by now: then why this process must not write.
    std::optional<QString> confirm();
    // From now on a folder removed or replaced while the program runs is made and locked again at
    // once, before a start in the meantime can take it (main thread; needs the application object).
    void followReplacement();

    // What a start that may not run says, on the console and in a notification.
    static QString refusalSummary();
    static QString refusalText(const QString& folder, std::optional<qint64> holder);
    // A start that cannot lock a folder it could write into.
    static QString unlockedSummary();
    static QString unlockedText(const QString& folder, const QString& problem);
    // A start that can neither lock nor write: it runs, and says so.
    static QString unlockedReadOnlyText(const QString& folder, const QString& problem);

private:
    // Opens and locks the folder at the path; on success holds it.
    Outcome lockFolderAtPath();

    QString folder_;
    OwnedDescriptor descriptor_;
    std::optional<qint64> holder_;
    QString problem_;
    std::unique_ptr<QFileSystemWatcher> watch_;
};

} // namespace tavirel
