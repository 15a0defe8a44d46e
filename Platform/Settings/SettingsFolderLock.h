#pragma once

#include "Platform/Files/OwnedDescriptor.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Settings/SettingsPlace.h"

#include <QString>

#include <memory>
#include <optional>

class QSocketNotifier;

namespace tavirel {

// One running program per settings file, whatever session bus each start sees: an advisory lock
// (flock) on the settings folder itself, held for the life of the process. No file in the folder takes
// part, so nothing there (a link, a file of another user, a file that cannot be written) can refuse or
// fool it; the kernel lets go of it when the holder ends, however it ends, so a program that was killed
// never blocks the next start. The holder's process id, for the message a refused start gives, is the
// kernel's own record of the lock.
// Where the settings file is a link, what is written is the file it names, in another folder: that
// folder is held the same way. A lock on a folder survives the writes (each renames a new file over
// the old one, which a lock on the file itself would not), and two settings folders linked into one
// folder (to one file, or to two files side by side) cannot both run.
// Settings that are not the user's own (SettingsOwnership) are not used at all: nothing is made or
// locked for them, and the start runs with nothing saved, so another user who holds such a folder
// keeps no one out. What is locked is the folder as the ownership check opened it, never a folder
// looked up again by its name.
class SettingsFolderLock {
public:
    enum class Outcome {
        held,          // this process holds the folder its settings are written in: run
        heldByAnother, // another process holds it: this start must not run on the same file
        unavailable,   // it cannot be locked, though it could be written: this start must not run
        readOnly,      // it can be neither locked nor written, or it is not the user's own: nothing can
                       // be saved, so it runs
    };

    // `fileName`: the settings file in `folder`, followed where it is a link.
    explicit SettingsFolderLock(QString folder, QString fileName = { });
    ~SettingsFolderLock();
    SettingsFolderLock(const SettingsFolderLock&) = delete;
    SettingsFolderLock& operator=(const SettingsFolderLock&) = delete;

    // Makes the settings folder (0700) when it is missing, and the missing folders above it, also where
    // a link of the user's own on the way leads; never the folder the settings file's own link leads
    // into. Never waits: either the lock is free now, or another process has it.
    Outcome acquire();
    // For every outcome but held: the folder that is held elsewhere or cannot be locked, the settings
    // folder or the one its settings file leads into (for settings not the user's own, the settings
    // folder; message() names the one at fault).
    QString refusingFolder() const { return refusing_; }
    // For heldByAnother: the holder's process id, when the system tells it.
    std::optional<qint64> holder() const { return holder_; }

    // Who holds a lock, as far as this process can tell.
    enum class HolderKind {
        tavirel,        // this user's, running the file this process runs (or one of its name)
        anotherUser,    // another user's process
        anotherProgram, // this user's, running another program (named)
        ended,          // the process that took the lock has ended; one it started keeps it
        unknown,        // what it runs cannot be read
    };
    struct Holder {
        HolderKind kind = HolderKind::unknown;
        QString program; // for anotherProgram: the file it runs
    };
    // The process `pid`, which the kernel names as a lock's holder.
    static Holder identify(qint64 pid);

    // Before a write, with the place the write goes to as opened and judged for it: whether this process
    // holds that settings folder, and the folder its settings file leads into. One removed or replaced
    // while the program runs, or a link that leads elsewhere now, is locked again, unless another
    // program holds it by now: then why this process must not write.
    std::optional<QString> confirm(const SettingsPlace& place);
    // The same for the place as it is now, the settings folder made again where it went; also why the
    // settings are no longer the user's own.
    std::optional<QString> confirm();
    // From now on a folder removed or replaced while the program runs is made and locked again at
    // once, before a start in the meantime can take it (main thread; needs the application object).
    void followReplacement();

    // What a start that does not hold the folder says: the notification's summary, and the sentence on
    // the console and in the notification (readOnly: on the console only). For held, where nothing can
    // be saved all the same (the folder the file is written in cannot be written), the console's
    // sentence that says so; otherwise nothing.
    QString summary() const;
    QString message() const;
    // Where the start says nothing is saved (readOnly; held where the file cannot be written): why, for
    // the settings to hold to for the whole run (FileDefaults), so that no later look at a place that
    // seems free by then writes without the lock or against what was said. Nothing otherwise.
    std::optional<Defaults::WriteProblem> nothingSaved() const;

private:
    // The settings file's path ("<folder>/" where the lock has no file name).
    QString settingsFile() const;
    // Locks the opened `folder` (named `path` in the words) into `into`, which holds it on success. Sets
    // what a refusal says (refusing folder, holder, problem).
    Outcome lock(const TrustedFolder& folder, const QString& path, OwnedDescriptor& into);
    // A refusal's own folder: "its settings folder …" or "the folder …, where its settings file … leads".
    QString refusingPlace() const;
    // Who holds the folder, in a sentence that goes on: "another Tavirel (process 42)", "another program
    // (process 42, /usr/bin/flock)".
    QString holderName() const;
    // Looks again after a change in the folder above the settings folder, and watches it again.
    void folderAboveChanged();

    QString folder_;
    QString fileName_;
    OwnedDescriptor descriptor_;       // the settings folder
    bool settingsFolderHeld_ = false;  // taken at some time (only then is it followed)
    OwnedDescriptor linkedDescriptor_; // the folder the settings file leads into, where that is another
    std::optional<qint64> holder_;
    Holder holderIs_;
    QString problem_;
    std::optional<QString> notOwn_; // why the settings are not the user's own
    QString notOwnRemedy_;          // and what to do about it
    std::optional<QString> cannotSave_; // held (or readOnly), but why nothing can be written where the file is
    QString refusing_;
    Outcome outcome_ = Outcome::unavailable;
    // The folder above the settings folder, watched by its name's bytes (inotify).
    OwnedDescriptor watchDescriptor_;
    std::unique_ptr<QSocketNotifier> watch_;
};

} // namespace tavirel
