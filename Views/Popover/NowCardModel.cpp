/*
 * Makes the level card's decisions without a widget: the percent to show, where slider writes go,
 * the label text, whether controls are enabled, the slider's opacity and the mute button. Each is
 * keyed by the control target, so the view only applies the results.
 */
#include "Views/Popover/NowCardModel.h"

#include "Platform/Locale/TextFromUtf8.h"

#include <cmath>

namespace tavirel::NowCardModel {

int currentPercent(ControlTarget target, int volumePercent, int brightnessPercent)
{
    switch (target) {
    case ControlTarget::volume:
        return volumePercent;
    case ControlTarget::brightness:
        return brightnessPercent;
    // Actions have no level, so they fall out of the switch and get 0.
    case ControlTarget::actions:
        break;
    }
    return 0;
}

NowCardLevelCommand levelCommand(ControlTarget target)
{
    switch (target) {
    case ControlTarget::volume:
        return NowCardLevelCommand::setVolume;
    case ControlTarget::brightness:
        return NowCardLevelCommand::setBrightness;
    case ControlTarget::actions:
        break;
    }
    return NowCardLevelCommand::none;
}

int percentForSliderValue(double value)
{
    // std::round rounds halves away from zero: 36.5 becomes 37, -0.5 becomes -1.
    return static_cast<int>(std::round(value));
}

QString heading(ControlTarget target)
{
    return textFromUtf8(title(target));
}

QString levelText(int percent)
{
    return QString::number(percent) + QLatin1Char('%');
}

QString levelText(ControlTarget target, int percent, bool soundOutputAvailable)
{
    // Only the volume depends on sound output; brightness always shows its percent.
    return levelControlsEnabled(target, soundOutputAvailable) ? levelText(percent) : noSoundOutputText;
}

bool levelControlsEnabled(ControlTarget target, bool soundOutputAvailable)
{
    return target != ControlTarget::volume || soundOutputAvailable;
}

double sliderOpacity(ControlTarget target, bool isMuted)
{
    return target == ControlTarget::volume && isMuted ? mutedSliderOpacity : 1.0;
}

std::optional<NowCardMuteButton> muteButton(ControlTarget target, bool isMuted)
{
    if (target != ControlTarget::volume)
        return std::nullopt;
    // The button offers the opposite of the current state: a muted volume shows Unmute with the
    // speaker-wave symbol.
    if (isMuted)
        return NowCardMuteButton { QStringLiteral("Unmute"), QStringLiteral("speaker.wave.2.fill") };
    return NowCardMuteButton { QStringLiteral("Mute"), QStringLiteral("speaker.slash.fill") };
}

} // namespace tavirel::NowCardModel
