#pragma once

#include <optional>

namespace tavirel {

// What the media players on this computer are doing, as their own interfaces report it.
enum class MediaPlaybackStatus { playing, paused, stopped };

// Asks the running media players for their playback status. Main thread; the call waits at most about
// the given bound and never longer.
class MediaPlayback {
public:
    virtual ~MediaPlayback() = default;

    // `playing` when any player plays, else `paused` when any is paused, else `stopped` when any
    // answered; nothing when no player answers within `timeoutSeconds`.
    virtual std::optional<MediaPlaybackStatus> playbackStatus(double timeoutSeconds) = 0;
};

} // namespace tavirel
