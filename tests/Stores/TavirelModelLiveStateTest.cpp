#include "Stores/TavirelModel.h"

#include "Platform/Log/Log.h"
#include "Services/SystemDisplayMonitor.h"
#include "support/ModelRig.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>
#include <utility>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace tavirel;
using namespace tavirel::test;

namespace {

using Kind = MemoryFloatingOverlay::Call::Kind;

AudioObjectPropertyAddress volumeAddress()
{
    return SystemVolumeService::propertyAddress(AudioObjectConstants::volumeScalar, 0);
}

AudioObjectPropertyAddress muteAddress()
{
    return SystemVolumeService::propertyAddress(AudioObjectConstants::mute, 0);
}

TEST(TavirelModelLiveState, LevelsArePublishedAsWholePercents)
{
    const struct {
        float level;
        int percent;
    } cases[] = { { 0.125f, 13 }, { 0.5f, 50 }, { 0.0f, 0 }, { 1.0f, 100 }, { 0.994f, 99 }, { 0.995f, 100 } };
    for (const auto& c : cases) {
        ModelRig rig;
        rig.setSpeaker(c.level, true);
        rig.backlight->levels["eDP-1"] = c.level;
        TavirelModel& model = rig.make();
        EXPECT_EQ(model.volumePercent(), c.percent) << c.level;
        EXPECT_EQ(model.brightnessPercent(), c.percent) << c.level;
        EXPECT_TRUE(model.isMuted());
    }
    // An output whose volume and mute cannot be read publishes 0 % and not muted.
    ModelRig rig;
    rig.setSpeaker(0.7f, true);
    rig.audio->failReads(rig.speaker, volumeAddress(), AudioObjectStatus::operationFailed);
    rig.audio->failReads(rig.speaker, SystemVolumeService::propertyAddress(AudioObjectConstants::volumeScalar, 1),
        AudioObjectStatus::operationFailed);
    rig.audio->failReads(rig.speaker, SystemVolumeService::propertyAddress(AudioObjectConstants::volumeScalar, 2),
        AudioObjectStatus::operationFailed);
    rig.audio->failReads(rig.speaker, muteAddress(), AudioObjectStatus::operationFailed);
    TavirelModel& model = rig.make();
    EXPECT_EQ(model.volumePercent(), 0);
    EXPECT_FALSE(model.isMuted());
}

TEST(TavirelModelLiveState, TheVolumeSliderUnmutesFirstClampsAndShowsTheHUD)
{
    ModelRig rig;
    rig.setSpeaker(0.4f, true);
    TavirelModel& model = rig.make();
    model.setVolumePercent(0);
    EXPECT_FALSE(rig.speakerMuted()) << "unmuted before the level is written";
    EXPECT_FLOAT_EQ(rig.speakerVolume(), 0.0f);
    EXPECT_EQ(model.volumePercent(), 0);
    EXPECT_FALSE(model.isMuted());
    ASSERT_EQ(rig.hud->calls.back().kind, Kind::show);
    EXPECT_EQ(rig.hud->calls.back().snapshot, OverlaySnapshot(ControlTarget::volume, 0.0f, false, 0));

    model.setVolumePercent(150);
    EXPECT_FLOAT_EQ(rig.speakerVolume(), 1.0f);
    EXPECT_EQ(model.volumePercent(), 100);
    EXPECT_TRUE(rig.stats->currentStats().days.empty()) << "level commands count nothing";
}

// Another mixer put the output above 100 %: the model publishes it as it is, also when it changes
// there while the card is held, and the HUD says it; the slider's writes never raise it (Tavirel
// raises to 100 % at most) and lower it from where it stands.
TEST(TavirelModelLiveState, AVolumeAboveFullIsPublishedAsItIsAndTheSliderOnlyLowersIt)
{
    ModelRig rig;
    rig.setSpeaker(1.5f, false);
    TavirelModel& model = rig.make();
    EXPECT_EQ(model.volumePercent(), 150);
    model.setShowOverlay(true);
    model.setShowSystemControlOverlays(true);
    model.start();
    model.setShowOnboarding(false);
    TavirelModel::LevelHold hold(model);
    rig.setSpeaker(1.53f, false);
    rig.scheduler.advance(SystemDisplayMonitor::defaultInterval);
    EXPECT_EQ(model.volumePercent(), 153);
    ASSERT_EQ(rig.hud->calls.back().kind, Kind::show);
    EXPECT_EQ(rig.hud->calls.back().snapshot.percentage(), 153);

    const struct {
        int percent;
        float level;
    } writes[] = { { 154, 1.53f }, { 153, 1.53f }, { 152, 1.52f }, { 100, 1.0f }, { 101, 1.0f }, { 99, 0.99f } };
    for (const auto& w : writes) {
        model.setVolumePercent(w.percent);
        EXPECT_FLOAT_EQ(rig.speakerVolume(), w.level) << w.percent;
        EXPECT_EQ(model.volumePercent(), int(std::lround(w.level * 100))) << w.percent;
        ASSERT_EQ(rig.hud->calls.back().kind, Kind::show);
        EXPECT_EQ(rig.hud->calls.back().snapshot.percentage(), model.volumePercent()) << w.percent;
    }
}

// A key's step has a way of its own: from a level off the whole percent (another mixer's 150.40 % or
// 100.40 %, published as 150 and 100) a step up to the percent shown leaves the output as it is,
// writing nothing, and a step down lowers it; a pointer's move goes either way. Each shows the HUD.
TEST(TavirelModelLiveState, AStepGoesOnlyItsOwnWayFromTheLevelThatHolds)
{
    using D = BoundedMove::Direction;
    const struct {
        float level;
        int percent;
        D direction;
        float expected;
    } cases[] = {
        { 1.504f, 150, D::up, 1.504f }, { 1.504f, 151, D::up, 1.504f }, { 1.504f, 149, D::down, 1.49f },
        { 1.504f, 150, D::either, 1.50f }, { 1.004f, 100, D::up, 1.004f }, { 1.004f, 99, D::down, 0.99f },
        { 0.996f, 100, D::up, 1.0f }, { 0.004f, 0, D::down, 0.0f }, { 0.42f, 41, D::up, 0.42f },
        { 0.42f, 43, D::down, 0.42f }, { 0.42f, 43, D::up, 0.43f },
    };
    for (const auto& c : cases) {
        const std::string name = std::to_string(c.level) + " to " + std::to_string(c.percent) + " "
            + (c.direction == D::up ? "up" : c.direction == D::down ? "down" : "either way");
        ModelRig rig;
        rig.setSpeaker(c.level, false);
        TavirelModel& model = rig.make();
        rig.audio->clearCalls();
        model.setVolumePercent(c.percent, c.direction);
        EXPECT_FLOAT_EQ(rig.speakerVolume(), c.expected) << name;
        const auto calls = rig.audio->calls();
        const bool wrote = std::any_of(calls.begin(), calls.end(), [](const MemoryAudioObjects::CallRecord& r) {
            return r.call == MemoryAudioObjects::Call::setPropertyData && r.address.selector == AudioObjectConstants::volumeScalar;
        });
        EXPECT_EQ(wrote, c.expected != c.level) << name;
        EXPECT_EQ(model.volumePercent(), int(std::lround(c.expected * 100))) << name;
        ASSERT_FALSE(rig.hud->calls.empty()) << name;
        EXPECT_EQ(rig.hud->calls.back().kind, Kind::show) << name;
    }
}

// A level that cannot be read is no level to step from: a key's step down writes the percent asked
// (the card's 41 % below its 42 %), never the 0 an unread level stands for; up the same.
TEST(TavirelModelLiveState, AStepFromALevelThatCannotBeReadWritesThePercentAsked)
{
    using D = BoundedMove::Direction;
    for (const auto& [percent, direction] : { std::pair { 41, D::down }, std::pair { 43, D::up } }) {
        ModelRig rig;
        rig.setSpeaker(0.42f, false);
        TavirelModel& model = rig.make();
        rig.failVolumeReads(AudioObjectStatus::operationFailed);
        model.setVolumePercent(percent, direction);
        EXPECT_FLOAT_EQ(rig.speakerVolume(), float(percent) / 100.0f) << percent;
    }
}

TEST(TavirelModelLiveState, AFailingVolumeWriteAfterTheUnmuteLogsAndShowsNothing)
{
    ModelRig rig;
    rig.setSpeaker(0.4f, true);
    TavirelModel& model = rig.make();
    for (uint32_t element : { 0u, 1u, 2u })
        rig.audio->failWrites(rig.speaker, SystemVolumeService::propertyAddress(AudioObjectConstants::volumeScalar, element),
            AudioObjectStatus::operationFailed);
    const size_t hudCalls = rig.hud->calls.size();
    Log::Capture log;
    model.setVolumePercent(80);
    EXPECT_FALSE(rig.speakerMuted()) << "the unmute made before stays";
    EXPECT_EQ(model.volumePercent(), 40);
    EXPECT_TRUE(model.isMuted()) << "no re-read after a failed write";
    EXPECT_EQ(rig.hud->calls.size(), hudCalls);
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines()[0].startsWith("Tavirel manual volume update failed: ")) << log.lines()[0].toStdString();
}

// A write the output refuses while it still answers reads leaves the card as it was: the console says
// why, and "No sound output" shows only for an output that answers nothing, which comes back by itself.
TEST(TavirelModelLiveState, ARefusedWriteIsNoSoundOutputOnlyWhenTheOutputStopsAnswering)
{
    const struct {
        const char* name;
        uint32_t failingSelector;
        std::function<void(TavirelModel&)> command;
        const char* consoleLine;
    } cases[] = {
        { "volume slider", AudioObjectConstants::volumeScalar, [](TavirelModel& m) { m.setVolumePercent(80); },
            "Tavirel manual volume update failed: " },
        { "mute button", AudioObjectConstants::mute, [](TavirelModel& m) { m.toggleMute(); },
            "Tavirel mute update failed: " },
    };
    for (const auto& c : cases) {
        for (bool readsFail : { false, true }) {
            const std::string name = std::string(c.name) + (readsFail ? ", reads fail too" : ", reads work");
            ModelRig rig;
            rig.setSpeaker(0.4f, false);
            TavirelModel& model = rig.make();
            for (uint32_t element : { 0u, 1u, 2u })
                rig.audio->failWrites(rig.speaker, SystemVolumeService::propertyAddress(c.failingSelector, element),
                    AudioObjectStatus::operationFailed);
            if (readsFail)
                rig.failVolumeReads(AudioObjectStatus::serverUnavailable);
            Log::Capture log;
            c.command(model);
            EXPECT_EQ(model.soundOutputAvailable(), !readsFail) << name;
            EXPECT_EQ(model.volumePercent(), 40) << name;
            EXPECT_FALSE(model.isMuted()) << name;
            ASSERT_EQ(log.lines().size(), 1) << name;
            EXPECT_TRUE(log.lines()[0].startsWith(c.consoleLine)) << log.lines()[0].toStdString();
            if (!readsFail) {
                EXPECT_EQ(rig.scheduler.pendingCount(), 0u) << name << ": nothing to look for";
                continue;
            }
            rig.failVolumeReads(AudioObjectStatus::ok);
            rig.setSpeaker(0.55f, false);
            rig.scheduler.advance(TavirelModel::soundServerRetryDelay);
            EXPECT_TRUE(model.soundOutputAvailable()) << name << ": reads answer again";
            EXPECT_EQ(model.volumePercent(), 55) << name;
            EXPECT_EQ(rig.scheduler.pendingCount(), 0u) << name << ": nothing more is timed";
        }
    }
    // An output that answers nothing is looked for a few times only.
    ModelRig rig;
    TavirelModel& model = rig.make();
    rig.audio->failWrites(rig.speaker, volumeAddress(), AudioObjectStatus::serverUnavailable);
    rig.failVolumeReads(AudioObjectStatus::serverUnavailable);
    Log::Capture log;
    model.setVolumePercent(10);
    for (int i = 0; i < TavirelModel::soundServerRetries; ++i)
        rig.scheduler.advance(TavirelModel::soundServerRetryDelay);
    EXPECT_FALSE(model.soundOutputAvailable());
    EXPECT_EQ(rig.scheduler.pendingCount(), 0u);
}

// The level is read again whenever the platform reports that the default output changed (a sound
// server that went away does), and a read that fails there, or in the poll of outside changes, shows
// as no sound output without anyone opening the popup.
TEST(TavirelModelLiveState, AnOutputThatChangesOrStopsAnsweringIsReadAgainAtOnce)
{
    ModelRig rig;
    rig.setSpeaker(0.4f, false);
    TavirelModel& model = rig.make();
    const AudioObjectID headphones = rig.audio->addOutputDevice(0.73f, true);
    rig.audio->setDefaultOutputDevice(headphones);
    QCoreApplication::processEvents();
    EXPECT_EQ(model.volumePercent(), 73);
    EXPECT_TRUE(model.isMuted());

    rig.audio->removeObject(headphones);
    rig.audio->setDefaultOutputDevice(AudioObjectConstants::unknownObject);
    QCoreApplication::processEvents();
    EXPECT_FALSE(model.soundOutputAvailable());
    EXPECT_EQ(model.volumePercent(), 0);

    ModelRig polled;
    TavirelModel& watching = polled.make();
    watching.setShowSystemControlOverlays(true);
    watching.setShowOverlay(true);
    watching.start();
    ASSERT_TRUE(watching.systemDisplayMonitor()->isRunning());
    polled.failVolumeReads(AudioObjectStatus::serverUnavailable);
    polled.scheduler.advance(SystemDisplayMonitor::defaultInterval);
    EXPECT_FALSE(watching.soundOutputAvailable());
    // One failed read in the poll: the output is back as soon as it answers again.
    polled.failVolumeReads(AudioObjectStatus::ok);
    polled.setSpeaker(0.62f, false);
    polled.scheduler.advance(SystemDisplayMonitor::defaultInterval);
    EXPECT_TRUE(watching.soundOutputAvailable());
    EXPECT_EQ(watching.volumePercent(), 62);

    // And without the poll (the option turned off right after), the output is read again by itself.
    polled.failVolumeReads(AudioObjectStatus::serverUnavailable);
    polled.scheduler.advance(SystemDisplayMonitor::defaultInterval);
    ASSERT_FALSE(watching.soundOutputAvailable());
    watching.setShowSystemControlOverlays(false);
    ASSERT_FALSE(watching.systemDisplayMonitor()->isRunning());
    polled.failVolumeReads(AudioObjectStatus::ok);
    polled.scheduler.advance(TavirelModel::soundServerRetryDelay);
    EXPECT_TRUE(watching.soundOutputAvailable());
}

TEST(TavirelModelLiveState, MuteToggleAndBrightnessSliderRefreshAndShow)
{
    ModelRig rig;
    rig.setSpeaker(0.3f, false);
    TavirelModel& model = rig.make();
    model.toggleMute();
    EXPECT_TRUE(rig.speakerMuted());
    EXPECT_TRUE(model.isMuted());
    EXPECT_EQ(rig.hud->calls.back().snapshot, OverlaySnapshot(ControlTarget::volume, 0.3f, true, 0));
    model.toggleMute();
    EXPECT_FALSE(model.isMuted());

    model.setBrightnessPercent(25);
    EXPECT_EQ(model.brightnessPercent(), 25);
    EXPECT_EQ(rig.hud->calls.back().snapshot, OverlaySnapshot(ControlTarget::brightness, 0.25f, false, 0));

    Log::Capture log;
    rig.audio->failWrites(rig.speaker, muteAddress(), AudioObjectStatus::operationFailed);
    const size_t hudCalls = rig.hud->calls.size();
    model.toggleMute();
    EXPECT_EQ(rig.hud->calls.size(), hudCalls);
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines()[0].startsWith("Tavirel mute update failed: "));

    // While the tour shows, the commands move the levels and hide the HUD.
    rig.audio->failWrites(rig.speaker, muteAddress(), AudioObjectStatus::ok);
    model.setShowOnboarding(true);
    model.setBrightnessPercent(60);
    model.setVolumePercent(70);
    model.toggleMute();
    EXPECT_EQ(model.brightnessPercent(), 60);
    EXPECT_EQ(model.volumePercent(), 70);
    EXPECT_EQ(rig.hud->shown().size(), 3u);
    EXPECT_FALSE(rig.hud->isVisible());
    EXPECT_TRUE(rig.posted.isEmpty());
}

// A level card held open follows what is changed elsewhere (keys, pactl, the desktop's sliders) within
// one poll, whatever the HUD switches say: volume, mute, and a brightness change that came with no key.
// The HUD shows those changes only with both of its switches on.
TEST(TavirelModelLiveState, AHeldLevelCardFollowsOutsideChangesWhateverTheHUDSwitches)
{
    const struct {
        bool showOverlay;
        bool showSystemControlOverlays;
        bool hudShowsOutsideVolume;
    } cases[] = { { true, false, false }, { false, false, false }, { false, true, false }, { true, true, true } };
    for (const auto& c : cases) {
        const std::string name = std::string("overlay ") + (c.showOverlay ? "on" : "off") + ", outside changes "
            + (c.showSystemControlOverlays ? "on" : "off");
        ModelRig rig;
        rig.setSpeaker(0.3f, false);
        rig.backlight->levels["eDP-1"] = 0.4f;
        TavirelModel& model = rig.make();
        model.setShowOverlay(c.showOverlay);
        model.setShowSystemControlOverlays(c.showSystemControlOverlays);
        model.start();
        model.setShowOnboarding(false);

        // Changed while nothing showed the levels: the hold reads them at once.
        rig.setSpeaker(0.45f, false);
        auto hold = std::make_unique<TavirelModel::LevelHold>(model);
        EXPECT_EQ(model.volumePercent(), 45) << name;
        ASSERT_TRUE(model.systemDisplayMonitor()->isRunning()) << name;
        const size_t mark = rig.hud->calls.size();

        rig.setSpeaker(0.6f, true);
        rig.backlight->levels["eDP-1"] = 0.75f;
        rig.scheduler.advance(SystemDisplayMonitor::defaultInterval);
        EXPECT_EQ(model.volumePercent(), 60) << name;
        EXPECT_TRUE(model.isMuted()) << name;
        EXPECT_EQ(model.brightnessPercent(), 75) << name << ": no brightness key came, and still it shows";
        // A step from what is shown starts from the level that holds.
        model.setVolumePercent(model.volumePercent() + 1);
        EXPECT_FLOAT_EQ(rig.speakerVolume(), 0.61f) << name;

        std::vector<std::string> shown;
        for (size_t i = mark; i < rig.hud->calls.size(); ++i)
            if (rig.hud->calls[i].kind == Kind::show)
                shown.push_back(std::to_string(rig.hud->calls[i].snapshot.percentage()));
        // The slider's own write shows the HUD as before when the overlay is on; the outside 60 % only
        // with both switches.
        std::vector<std::string> expected;
        if (c.hudShowsOutsideVolume)
            expected.push_back("60");
        if (c.showOverlay)
            expected.push_back("61");
        EXPECT_EQ(shown, expected) << name;

        // Closed again: the watcher runs on only for the HUD's switch.
        hold.reset();
        EXPECT_EQ(model.systemDisplayMonitor()->isRunning(), c.showOverlay && c.showSystemControlOverlays) << name;
    }
}

// With outside changes off and no card showing, nothing polls and nothing reaches the HUD; a second
// card keeps the watcher running when the first goes, and a hold works before start too.
TEST(TavirelModelLiveState, TheWatcherRunsForAHeldCardOnlyWhileOneIsHeld)
{
    ModelRig rig;
    rig.setSpeaker(0.3f, false);
    TavirelModel& model = rig.make();
    {
        TavirelModel::LevelHold early(model);
        EXPECT_TRUE(model.systemDisplayMonitor()->isRunning()) << "held before start";
        rig.setSpeaker(0.35f, false);
        rig.scheduler.advance(SystemDisplayMonitor::defaultInterval);
        EXPECT_EQ(model.volumePercent(), 35);
    }
    model.start();
    model.setShowOnboarding(false);
    EXPECT_FALSE(model.systemDisplayMonitor()->isRunning());
    const size_t mark = rig.hud->calls.size();
    rig.setSpeaker(0.8f, true);
    rig.backlight->levels["eDP-1"] = 0.9f;
    rig.scheduler.advance(1.0);
    EXPECT_EQ(rig.hud->calls.size(), mark);
    EXPECT_EQ(model.volumePercent(), 35) << "no poll without a card or the switch";

    auto first = std::make_unique<TavirelModel::LevelHold>(model);
    auto second = std::make_unique<TavirelModel::LevelHold>(model);
    first.reset();
    EXPECT_TRUE(model.systemDisplayMonitor()->isRunning());
    rig.setSpeaker(0.5f, false);
    rig.scheduler.advance(SystemDisplayMonitor::defaultInterval);
    EXPECT_EQ(model.volumePercent(), 50);
    EXPECT_EQ(rig.hud->calls.size(), mark);
    second.reset();
    EXPECT_FALSE(model.systemDisplayMonitor()->isRunning());

    // A hold that outlives its model lets go harmlessly.
    TavirelModel::LevelHold orphan(model);
    rig.model.reset();
}

struct KeyControlCase {
    const char* name;
    std::function<void(TavirelModel&)> set;
    KeyControlNeed need;
};

void PrintTo(const KeyControlCase& c, std::ostream* os)
{
    *os << c.name;
}

class NeedsKeyControl : public ::testing::TestWithParam<KeyControlCase> { };

const KeyControlNeed keyControlNone;
const KeyControlNeed keyControlMediaKey { true, false };
const KeyControlNeed keyControlKeyActions { false, true };

// Starting from nothing that sends keys (volume only, no modifier, no three-finger gesture). Only what
// is sent as keys needs Key Control: brightness goes to the backlight, and the watch of outside changes
// only listens.
TEST_P(NeedsKeyControl, FollowsWhatTheSettingsSendAsKeys)
{
    ModelRig rig;
    TavirelModel& model = rig.make();
    EXPECT_EQ(model.keyControlNeed(), keyControlMediaKey) << "the defaults' three-finger click plays and pauses";
    model.setPlayPauseEnabled(false);
    EXPECT_FALSE(model.needsAccessibilityPermission());
    GetParam().set(model);
    EXPECT_EQ(model.keyControlNeed(), GetParam().need);
    EXPECT_EQ(model.needsAccessibilityPermission(), GetParam().need.any());
}

KeyControlCase threeFinger(const char* name, ThreeFingerAction action, KeyControlNeed need)
{
    return { name, [action](TavirelModel& m) { m.setPlayPauseEnabled(true); m.setThreeFingerAction(action); }, need };
}

INSTANTIATE_TEST_SUITE_P(Cases, NeedsKeyControl,
    ::testing::Values(KeyControlCase { "outsideChanges", [](TavirelModel& m) { m.setShowSystemControlOverlays(true); }, keyControlNone },
        KeyControlCase { "brightness", [](TavirelModel& m) { m.setControlTarget(ControlTarget::brightness); }, keyControlNone },
        KeyControlCase { "modifierBrightness",
            [](TavirelModel& m) { m.setModifierEnabled(true); m.setModifierTarget(ControlTarget::brightness); }, keyControlNone },
        KeyControlCase { "actionsThatPostKeys",
            [](TavirelModel& m) { m.setControlTarget(ControlTarget::actions); m.setLeftAction(ZeriAction::none); }, keyControlKeyActions },
        KeyControlCase { "actionsThatPostNoKeys",
            [](TavirelModel& m) {
                m.setControlTarget(ControlTarget::actions);
                m.setLeftAction(ZeriAction::none);
                m.setRightAction(ZeriAction::lockComputer);
            },
            keyControlNone },
        KeyControlCase { "modifierActionsOff",
            [](TavirelModel& m) {
                m.setModifierEnabled(false);
                m.setModifierTarget(ControlTarget::actions);
            },
            keyControlNone },
        KeyControlCase { "modifierActions",
            [](TavirelModel& m) {
                m.setModifierEnabled(true);
                m.setModifierTarget(ControlTarget::actions);
                m.setModifierLeftAction(ZeriAction::lockComputer);
                m.setModifierRightAction(ZeriAction::none);
            },
            keyControlNone },
        KeyControlCase { "modifierActionsWithKeys",
            [](TavirelModel& m) {
                m.setModifierEnabled(true);
                m.setModifierTarget(ControlTarget::actions);
                m.setModifierLeftAction(ZeriAction::lockComputer);
            },
            keyControlKeyActions },
        KeyControlCase { "actionsAndPlayPause",
            [](TavirelModel& m) { m.setControlTarget(ControlTarget::actions); m.setPlayPauseEnabled(true); },
            { true, true } },
        threeFinger("threeFingerNone", ThreeFingerAction::none, keyControlNone),
        threeFinger("threeFingerLock", ThreeFingerAction::lockComputer, keyControlNone),
        threeFinger("threeFingerPlayPause", ThreeFingerAction::playPause, keyControlMediaKey),
        threeFinger("threeFingerPreviousTab", ThreeFingerAction::previousTab, keyControlKeyActions),
        threeFinger("threeFingerNextTab", ThreeFingerAction::nextTab, keyControlKeyActions),
        threeFinger("threeFingerCustom", ThreeFingerAction::customShortcut, keyControlKeyActions)));

TEST(TavirelModelLiveState, PermissionsAreSatisfiedByBackgroundInputAndAccessibilityWhereNeeded)
{
    ModelRig rig;
    rig.privacy->accessibilityTrusted = true;
    TavirelModel& model = rig.make();
    EXPECT_FALSE(model.rawTrackpadReady());
    EXPECT_FALSE(model.backgroundControlReady());
    EXPECT_FALSE(model.permissionsSatisfied()) << "Accessibility alone is not enough";

    rig.privacy->inputMonitoringTrusted = true;
    model.refreshPermissions();
    EXPECT_TRUE(model.inputMonitoringReadyForDisplay());
    EXPECT_TRUE(model.permissionsSatisfied());

    rig.privacy->accessibilityTrusted = false;
    model.refreshPermissions();
    EXPECT_FALSE(model.permissionsSatisfied()) << "the defaults need Accessibility";
    model.setModifierEnabled(false);
    model.setPlayPauseEnabled(false);
    EXPECT_TRUE(model.permissionsSatisfied());
    EXPECT_EQ(model.gestureInputDescription(), model.gestureBackendDescription());
}

// The poll: fast while a permission is missing, slow once both are granted, back to fast when one
// is withdrawn; a newly granted permission re-arms the monitors once.
TEST(TavirelModelLiveState, ThePermissionPollChangesSpeedWithThePermissions)
{
    ModelRig rig;
    TavirelModel& model = rig.make();
    EXPECT_FALSE(model.hasPermissionRefreshTimer()) << "no poll before start";
    model.refreshPermissions();
    EXPECT_FALSE(model.hasPermissionRefreshTimer());
    model.start();
    ASSERT_TRUE(model.hasPermissionRefreshTimer());
    EXPECT_TRUE(model.permissionTimerIsFast());

    int backendReads = 0;
    QObject::connect(&model, &TavirelModel::gestureBackendDescriptionChanged, [&] { ++backendReads; });
    const auto tick = [&](double seconds) {
        backendReads = 0;
        rig.scheduler.advance(seconds);
        return backendReads;
    };
    EXPECT_EQ(tick(0.99), 0);
    EXPECT_EQ(tick(0.01), 1) << "a tick re-reads the permissions and the backend";

    // Arming at the speed that runs keeps the schedule: the next tick still comes at 2.0.
    rig.scheduler.advance(0.5);
    model.refreshPermissions();
    EXPECT_EQ(tick(0.49), 0);
    EXPECT_EQ(tick(0.01), 1);

    // Input Monitoring granted: the next tick re-arms the monitors once (one more backend report).
    rig.privacy->inputMonitoringTrusted = true;
    EXPECT_EQ(tick(1.0), 2);
    EXPECT_TRUE(model.inputMonitoringTrusted());
    EXPECT_TRUE(model.permissionTimerIsFast()) << "Accessibility is still missing";
    EXPECT_EQ(tick(1.0), 1);

    rig.privacy->accessibilityTrusted = true;
    EXPECT_EQ(tick(1.0), 2);
    EXPECT_FALSE(model.permissionTimerIsFast());
    EXPECT_EQ(tick(9.99), 0);
    EXPECT_EQ(tick(0.01), 1);

    // Withdrawn: no monitor refresh; the next slow tick moves the poll back to 1.0 s.
    rig.privacy->inputMonitoringTrusted = false;
    EXPECT_EQ(tick(10.0), 1);
    EXPECT_TRUE(model.permissionTimerIsFast());
    EXPECT_EQ(tick(1.0), 1);
    EXPECT_EQ(rig.scheduler.pendingCount(), 1u) << "one poll timer, never two";
}

// With no touchpad there is nothing to grant: the poll stays slow, and a touchpad that arrives is heard
// of through the device watch, not by the next tick.
TEST(TavirelModelLiveState, WithNoTouchpadThePollIsSlowAndAnArrivingTouchpadIsHeardOf)
{
    ModelRig rig;
    rig.privacy->accessibilityTrusted = true;
    rig.privacy->touchpadWithoutAccess = TouchpadAccess::noTouchpad;
    TavirelModel& model = rig.make();
    model.start();
    EXPECT_EQ(model.touchpadAccess(), TouchpadAccess::noTouchpad);
    EXPECT_FALSE(model.permissionsSatisfied()) << "no background input without a touchpad";
    EXPECT_FALSE(model.hasPermissionToGrant());
    EXPECT_FALSE(model.permissionTimerIsFast());

    // Plugged in, but not readable: now there is something to grant, and the poll speeds up at once.
    rig.privacy->touchpadWithoutAccess = TouchpadAccess::unreadable;
    rig.touchpads.plugIn(EvdevRecording::parseEvemu("N: Touchpad\nE: 0.000000 0001 001e 0001\n"), true);
    QCoreApplication::processEvents();
    rig.scheduler.runNextTurns();
    EXPECT_EQ(model.touchpadAccess(), TouchpadAccess::unreadable);
    EXPECT_TRUE(model.hasPermissionToGrant());
    EXPECT_TRUE(model.permissionTimerIsFast());
    EXPECT_EQ(rig.scheduler.pendingCount(), 1u) << "one poll timer, never two";
}

// At start the console says, once, what keeps the gestures from working: no touchpad connected, and Key
// Control missing only where a chosen gesture sends keys, naming what and how to give it. A poll, or a
// change after start, says nothing more.
TEST(TavirelModelLiveState, StartSaysOnceWhatKeepsTheGesturesFromWorking)
{
    const QStringList noTouchpad { "no touchpad is connected", "the gestures start once one is" };
    const auto keyControl = [](const QString& what) {
        return QStringList { "Key Control is missing", "cannot press " + what + " for you", "Grant Key Control button" };
    };
    const struct {
        const char* name;
        TouchpadAccess touchpad;
        bool keyControlHeld;
        std::function<void(TavirelModel&)> settings; // the defaults' three-finger gesture sends the media key
        std::vector<QStringList> said;
    } cases[] = {
        { "all there", TouchpadAccess::readable, true, nullptr, { } },
        { "no touchpad", TouchpadAccess::noTouchpad, true, nullptr, { noTouchpad } },
        { "a touchpad that cannot be read yet", TouchpadAccess::unreadable, true, nullptr, { } },
        { "media key", TouchpadAccess::readable, false, nullptr, { keyControl("the Play/Pause media key") } },
        { "key actions", TouchpadAccess::readable, false,
            [](TavirelModel& m) { m.setPlayPauseEnabled(false); m.setControlTarget(ControlTarget::actions); },
            { keyControl("the keys of your gesture actions") } },
        { "both", TouchpadAccess::readable, false, [](TavirelModel& m) { m.setControlTarget(ControlTarget::actions); },
            { keyControl("the Play/Pause media key or the keys of your gesture actions") } },
        { "no gesture sends keys", TouchpadAccess::readable, false, [](TavirelModel& m) { m.setPlayPauseEnabled(false); }, { } },
        { "no touchpad and no Key Control", TouchpadAccess::noTouchpad, false, nullptr,
            { noTouchpad, keyControl("the Play/Pause media key") } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ModelRig rig;
        rig.privacy->inputMonitoringTrusted = c.touchpad == TouchpadAccess::readable;
        rig.privacy->touchpadWithoutAccess = c.touchpad;
        rig.privacy->accessibilityTrusted = c.keyControlHeld;
        TavirelModel& model = rig.make();
        if (c.settings)
            c.settings(model);
        Log::Capture log;
        const auto said = [&log] { return log.lines().filter(QRegularExpression("^Tavirel: ")); };
        model.start();
        const QStringList atStart = said();
        ASSERT_EQ(atStart.size(), int(c.said.size())) << atStart.join('\n').toStdString();
        for (size_t i = 0; i < c.said.size(); ++i)
            for (const QString& fragment : c.said[i])
                EXPECT_TRUE(atStart[int(i)].contains(fragment)) << atStart[int(i)].toStdString() << " lacks " << fragment.toStdString();

        // Polls, and the same state found again after a change, add nothing.
        rig.privacy->inputMonitoringTrusted = false;
        rig.privacy->touchpadWithoutAccess = TouchpadAccess::noTouchpad;
        rig.privacy->accessibilityTrusted = false;
        for (int tick = 0; tick < 3; ++tick) {
            rig.scheduler.advance(10.0);
            rig.scheduler.runNextTurns();
        }
        EXPECT_EQ(said(), atStart);
    }
}

TEST(TavirelModelLiveState, PermissionCommandsAskThenReadAgain)
{
    ModelRig rig;
    TavirelModel& model = rig.make();
    rig.privacy->inputMonitoringTrusted = true;
    model.requestRecommendedPermissions();
    EXPECT_EQ(rig.privacy->inputMonitoringRequests, 1);
    ASSERT_EQ(rig.privacy->openedAddresses.size(), 1u);
    EXPECT_EQ(rig.privacy->openedAddresses[0].toString(), QString(PrivacyAccess::inputMonitoringAddress));
    EXPECT_EQ(rig.privacy->accessibilityRequests, std::vector<bool> { true }) << "the defaults need Accessibility";
    EXPECT_TRUE(model.inputMonitoringTrusted());

    model.setModifierEnabled(false);
    model.setPlayPauseEnabled(false);
    model.requestRecommendedPermissions();
    EXPECT_EQ(rig.privacy->accessibilityRequests.size(), 1u) << "not asked when not needed";

    model.openPrivacySettings();
    EXPECT_EQ(rig.privacy->openedAddresses.back().toString(), QString(PrivacyAccess::inputMonitoringAddress));
}

} // namespace
