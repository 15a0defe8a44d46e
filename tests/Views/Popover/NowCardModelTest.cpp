/*
 * Checks the static helpers that turn a control target and its levels into what the now card
 * shows: which level it reads, which command a slider move sends, its heading and percent text,
 * how slider values round, and how a muted volume dims the slider and names its mute button.
 */
#include "Views/Popover/NowCardModel.h"

#include <gtest/gtest.h>

using namespace tavirel;

namespace {

TEST(NowCardModel, LevelAndCommandFollowTheTarget)
{
    EXPECT_EQ(NowCardModel::currentPercent(ControlTarget::volume, 37, 80), 37);
    // The volume argument (37) is read for volume and the brightness argument (80) for brightness,
    // while actions read 0 and send no command.
    EXPECT_EQ(NowCardModel::currentPercent(ControlTarget::brightness, 37, 80), 80);
    EXPECT_EQ(NowCardModel::currentPercent(ControlTarget::actions, 37, 80), 0);
    EXPECT_EQ(NowCardModel::levelCommand(ControlTarget::volume), NowCardLevelCommand::setVolume);
    EXPECT_EQ(NowCardModel::levelCommand(ControlTarget::brightness), NowCardLevelCommand::setBrightness);
    EXPECT_EQ(NowCardModel::levelCommand(ControlTarget::actions), NowCardLevelCommand::none);

    EXPECT_EQ(NowCardModel::heading(ControlTarget::volume), "Volume");
    EXPECT_EQ(NowCardModel::heading(ControlTarget::brightness), "Brightness");
    for (auto [percent, text] : { std::pair { 0, "0%" }, std::pair { 37, "37%" }, std::pair { 100, "100%" } })
        EXPECT_EQ(NowCardModel::levelText(percent), text);

    // The slider's value is passed on in whole percent, halves away from zero.
    EXPECT_EQ(NowCardModel::percentForSliderValue(36.5), 37);
    // 36.49 stays below the half, so it rounds down to 36.
    EXPECT_EQ(NowCardModel::percentForSliderValue(36.49), 36);
    EXPECT_EQ(NowCardModel::percentForSliderValue(0.5), 1);
    EXPECT_EQ(NowCardModel::percentForSliderValue(100), 100);
}

TEST(NowCardModel, MutedVolumeDimsTheSliderAndOffersUnmute)
{
    EXPECT_EQ(NowCardModel::sliderOpacity(ControlTarget::volume, true), 0.55);
    EXPECT_EQ(NowCardModel::sliderOpacity(ControlTarget::volume, false), 1.0);
    // The brightness is never dimmed by the output's mute, and has no mute button.
    EXPECT_EQ(NowCardModel::sliderOpacity(ControlTarget::brightness, true), 1.0);
    EXPECT_EQ(NowCardModel::muteButton(ControlTarget::brightness, true), std::nullopt);

    // While muted the button offers Unmute with the wave symbol; unmuted it offers Mute with the
    // slashed speaker.
    EXPECT_EQ(NowCardModel::muteButton(ControlTarget::volume, true), (NowCardMuteButton { "Unmute", "speaker.wave.2.fill" }));
    EXPECT_EQ(NowCardModel::muteButton(ControlTarget::volume, false), (NowCardMuteButton { "Mute", "speaker.slash.fill" }));
}

} // namespace
