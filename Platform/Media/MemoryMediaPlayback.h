#pragma once

#include "Platform/Media/MediaPlayback.h"

namespace tavirel {

// For tests and the UI lab: answers what it is told (nothing: no player answers) and counts the asks.
class MemoryMediaPlayback final : public MediaPlayback {
public:
    std::optional<MediaPlaybackStatus> playbackStatus(double timeoutSeconds) override
    {
        ++asks;
        lastTimeout = timeoutSeconds;
        return status;
    }

    std::optional<MediaPlaybackStatus> status;
    int asks = 0;
    double lastTimeout = 0;
};

} // namespace tavirel
