#pragma once

#include "Platform/Files/TrustedFolder.h"

namespace tavirel {

// Where a settings file lives, opened and judged once (SettingsOwnership::open): its folder, and the
// entry a write replaces, in that folder or where the settings file's link leads. Every read and write
// of that moment goes through these descriptors.
struct SettingsPlace {
    TrustedFolder folder;
    QByteArray fileName; // the settings file's name in `folder`
    TrustedFolder::Entry file;
    // The file leads into a folder of its own, not into the settings folder.
    bool leadsElsewhere() const { return file.linked && !file.folder.isFolder(folder.status()); }
};

} // namespace tavirel
