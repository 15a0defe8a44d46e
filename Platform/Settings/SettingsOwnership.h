#pragma once

#include "Platform/Settings/SettingsPlace.h"

#include <QString>

#include <optional>
#include <variant>

namespace tavirel {

// Whether the settings at a path are the user's own to read and write. A folder that another user owns
// or may write, anywhere on the way, lets that user put a file or a link of theirs where the settings
// are: the program would run on their settings, or write the user's settings, and rewrite the user's own
// files, where they point it. A link that another user owns steers the writes the same way, and a
// settings file that another user may write lets them change the settings in place. Root is trusted as
// an owner (it can write the user's files anyway), and a shared sticky folder such as /tmp (1777) on the
// way is fine: nobody can remove or replace there what the user made (TrustedFolder).
class SettingsOwnership {
public:
    // Why the place could not be opened: the settings are not the user's own (`notOwn`, in words that go
    // on after a colon: "its folder /x belongs to the user nobody, not to you", with `remedy`, the
    // sentence that says what to do), or the system's error on the way, where the settings file leads
    // elsewhere in the folder it leads into.
    struct Refusal {
        std::optional<QString> notOwn;
        int error = 0;
        bool inSettingsFolderWalk = false; // met on the way to the settings folder itself
        QString remedy;
        QString systemWords; // for an error: the system's reason, naming the folder a link leads into
        QString reason() const { return notOwn ? *notOwn : systemWords; }
    };

    // Opens the settings folder of `file` and finds the file it writes, both judged on what was opened,
    // the file itself too (the user's or root's, and no one else may write it). `makeFolder`: the
    // settings folder and the missing folders above it are made (0700), also where a link of the user's
    // own leads, never the folder the settings file's own link leads into.
    static std::variant<SettingsPlace, Refusal> open(const QString& file, bool makeFolder);

    // What to do about the place `stopped` refused on the way to the settings folder `folder`: the
    // sentence after the reason, a command the person can run on a line of its own where one mends it.
    static QString remedyFor(const TrustedFolder::Stop& stopped, const QString& folder);
};

} // namespace tavirel
