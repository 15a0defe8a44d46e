#pragma once

namespace tavirel {

// What the engine says about an update when it offers it.
struct UpdateFoundState {
    enum class Stage {
        notDownloaded, // nothing of it is on disk yet
        downloaded, // the archive is on disk but not prepared
        installing, // prepared and waiting only for the swap
    };

    Stage stage = Stage::notDownloaded;
    // The check was started by the user rather than by the schedule.
    bool userInitiated = false;

    bool operator==(const UpdateFoundState&) const = default;
};

} // namespace tavirel
