#pragma once

#include "Platform/Files/TrustedFolder.h"

#include <QString>

namespace tavirel {

// What the person can do about an autostart entry that could not be written, removed or read: one
// sentence that names the place and a command they can run there, on a line of its own ("To mend it,
// remove that link and make a folder of your own in its place:\nrm … && mkdir …\nthen turn the switch
// on again."), by the rule the settings follow too (PlaceRemedy). Where no command of the person's can
// mend it, they are sent to its owner or an administrator. Empty where nothing the person could do is known (a read-only
// file system, a full disk): the system's reason is all there is to say.
// Moving Tavirel's configuration folder elsewhere is never offered: the desktop reads the entry at
// login from the configuration folder of the session, not from the one Tavirel was started with.
class AutostartRemedy {
public:
    AutostartRemedy() = delete;

    // The change asked for. After a refusal the switch shows what holds, the change not made, so the
    // person tries again by making the same change. At start no change is asked: where the entry cannot
    // be read, the switch shows the stored setting (kept on or off), and no entry of Tavirel's is there.
    enum class Change { turnOn, turnOff, keptOn, keptOff };

    // A place on the way to the autostart folder `folder`, or the folder itself, that was refused (an
    // error of the system on the way included).
    static QString forStop(const TrustedFolder::Stop& stop, const QString& folder, Change change);
    // The system's error `error` on writing or removing the entry in the autostart folder `folder`, as
    // opened (`opened`).
    static QString forEntryOf(const TrustedFolder& opened, const QString& folder, int error, Change change);
};

} // namespace tavirel
