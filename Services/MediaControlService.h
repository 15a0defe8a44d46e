#pragma once

#include "Platform/Keys/MediaKey.h"

#include "Platform/Keys/KeyEvents.h"

#include <cstdint>
#include <memory>

namespace tavirel {

// Posts the system's play/pause media key. Holds only constants: may run on the main thread and on
// the click-tap thread at once. Reports nothing.
class MediaControlService final {
public:
    explicit MediaControlService(std::shared_ptr<KeyEvents> keyEvents);

    // Key down, then key up.
    void playPause() const;

    const std::int32_t playPauseKey = MediaKey::playPause;

private:
    void postKey(bool down) const;

    const std::shared_ptr<KeyEvents> keyEvents_;
};

} // namespace tavirel
