/*
 * Hands out one process-wide AudioObjects: a PulseAudioObjects built on first use, then shared.
 */
#include "Platform/Audio/AudioObjects.h"

#include "Platform/Audio/PulseAudioObjects.h"

namespace tavirel {

std::shared_ptr<AudioObjects> AudioObjects::system()
{
    static const std::shared_ptr<AudioObjects> shared = std::make_shared<PulseAudioObjects>();
    return shared;
}

} // namespace tavirel
