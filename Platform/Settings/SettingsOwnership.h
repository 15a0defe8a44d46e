#pragma once

#include <QString>

#include <optional>

#include <sys/stat.h>

namespace tavirel {

// Whether the settings at a path are the user's own to read and write. A folder that another user owns,
// or that every user may write into, lets that user put a file or a link of theirs where the settings
// are: the program would run on their settings, or write the user's settings, and rewrite the user's own
// files, where they point it. A link that another user owns steers the writes the same way. The folders
// above the settings folder do not count: in a shared folder such as /tmp (1777) nobody can remove or
// replace what the user made.
class SettingsOwnership {
public:
    // Why the settings file `file` is not the user's to use, in words that go on after a colon ("its
    // folder /x belongs to the user nobody, not to you"): its folder, a link on the way to the file it
    // names, or the folder that file is in. Nothing where all of them are the user's own, and for what
    // is not there yet (it is made the user's own). Makes nothing.
    static std::optional<QString> problem(const QString& file);
    // The same for one folder as the system describes it (an opened folder's fstat), called `subject`
    // in the words ("its folder /x").
    static std::optional<QString> folderProblem(const struct stat& folder, const QString& subject);
    // How the words call a folder: the settings folder, or the one a linked settings file leads into.
    static QString settingsFolderSubject(const QString& folder);
    static QString linkedFolderSubject(const QString& folder);
};

} // namespace tavirel
