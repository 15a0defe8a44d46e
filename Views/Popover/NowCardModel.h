#pragma once

#include "Core/ControlTarget.h"

#include <QString>

#include <optional>

namespace tavirel {

// What the level card's slider writes through, by the control it shows.
enum class NowCardLevelCommand { setVolume, setBrightness, none };

struct NowCardMuteButton {
    QString title;
    QString systemImage;

    bool operator==(const NowCardMuteButton&) const = default;
};

// The level card's decisions, callable without a widget.
namespace NowCardModel {

// The level shown: the volume or the brightness in whole percent; 0 for actions.
int currentPercent(ControlTarget target, int volumePercent, int brightnessPercent);
NowCardLevelCommand levelCommand(ControlTarget target);
// The slider's value as the whole percent passed on (halves away from zero).
int percentForSliderValue(double value);

QString heading(ControlTarget target);
// "37%": a plain whole number, no grouping, no decimals.
QString levelText(int percent);
// The level as the card shows it: levelText, or noSoundOutputText for a volume that cannot be read.
QString levelText(ControlTarget target, int percent, bool soundOutputAvailable);
// The slider and the Mute button act only on a level that is there.
bool levelControlsEnabled(ControlTarget target, bool soundOutputAvailable);
inline const QString noSoundOutputText = QStringLiteral("No sound output");
// 0.55 while the muted volume shows, else 1.
double sliderOpacity(ControlTarget target, bool isMuted);
// The Mute/Unmute button, shown for the volume only.
std::optional<NowCardMuteButton> muteButton(ControlTarget target, bool isMuted);

inline constexpr double mutedSliderOpacity = 0.55;
inline constexpr double opacityTransitionSeconds = 0.16;
inline constexpr int sliderHeight = 22;

} // namespace NowCardModel

} // namespace tavirel
