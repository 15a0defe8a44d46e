/*
 * Posts the play/pause key as a down event followed by an up event through the injected key-event
 * source.
 */
#include "Services/MediaControlService.h"

#include "Platform/Keys/MediaKey.h"

namespace tavirel {

MediaControlService::MediaControlService(std::shared_ptr<KeyEvents> keyEvents)
    : keyEvents_(std::move(keyEvents))
{
}

void MediaControlService::playPause() const
{
    postKey(true);
    postKey(false);
}

void MediaControlService::postKey(bool down) const
{
    // Down and up differ both in these flags and in the data word built from `down`.
    const std::uint64_t flags = down ? 0xA00 : 0xB00;
    const auto event = keyEvents_->createSystemDefinedEvent(flags, MediaKey::subtype, MediaKey::data1(playPauseKey, down), -1);
    // When no event can be made, that half is silently skipped; playPause still posts the other
    // half.
    if (!event)
        return;
    keyEvents_->post(*event);
}

} // namespace tavirel
