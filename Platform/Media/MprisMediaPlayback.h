#pragma once

#include "Platform/Media/MediaPlayback.h"

#include <QDBusConnection>
#include <QString>

namespace tavirel {

// The players on a D-Bus session bus that publish the media player interface ("org.mpris.MediaPlayer2.*"
// names): their "PlaybackStatus" property, asked of all players at once. Half the bound goes to
// listing the names on the bus, half to the players' answers, so a player that hangs costs no more than
// the bound.
class MprisMediaPlayback final : public MediaPlayback {
public:
    static constexpr const char* namePrefix = "org.mpris.MediaPlayer2.";
    static constexpr const char* objectPath = "/org/mpris/MediaPlayer2";
    static constexpr const char* playerInterface = "org.mpris.MediaPlayer2.Player";

    // The session bus in the program; a private bus in tests.
    explicit MprisMediaPlayback(QDBusConnection bus);

    std::optional<MediaPlaybackStatus> playbackStatus(double timeoutSeconds) override;

    // "Playing", "Paused", "Stopped"; nothing for any other text.
    static std::optional<MediaPlaybackStatus> statusFromText(const QString& text);

private:
    QDBusConnection bus_;
};

} // namespace tavirel
