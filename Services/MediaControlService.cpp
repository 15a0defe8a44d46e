#include "Services/MediaControlService.h"

namespace tavirel {

namespace {

constexpr int systemDefinedAuxiliaryControlButtons = 8;

} // namespace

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
    const std::int64_t state = down ? 0x0A : 0x0B;
    const std::uint64_t flags = down ? 0xA00 : 0xB00;
    const std::int64_t data1 = (std::int64_t(playPauseKey) << 16) | (state << 8);
    const auto event = keyEvents_->createSystemDefinedEvent(flags, systemDefinedAuxiliaryControlButtons, data1, -1);
    if (!event)
        return;
    keyEvents_->post(*event);
}

} // namespace tavirel
