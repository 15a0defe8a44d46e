/*
 * Checks that TavirelModel joins the gesture monitor, the system display watcher, the statistics
 * store, media status queries and the celebration presenter, using the in-memory parts of
 * ModelRig. Each test calls the monitor's handlers directly, then reads the HUD calls recorded
 * after a mark, the posted strings, the statistics totals and the model's published levels. The
 * HUD outcome depends on the overlay switch and the onboarding tour, while statistics are counted
 * either way. `rig.make()` must come before any use of the model, and rig settings such as the
 * speaker level, media status or stored defaults are set before it when the model is to start with
 * them.
 */
#include "Stores/TavirelModel.h"

#include "Services/SystemDisplayMonitor.h"
#include "support/ModelRig.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tavirel;
using namespace tavirel::test;

namespace {

using Kind = MemoryFloatingOverlay::Call::Kind;

OverlaySnapshot dial(ControlTarget target, float level, bool muted = false)
{
    return OverlaySnapshot(target, level, muted, 12.0);
}

// What the HUD was last asked: "show <caption or percent>", "hide", or "" for nothing since the mark.
std::string lastHUDCall(const MemoryFloatingOverlay& hud, size_t since)
{
    // Calls at or before the mark give "", so a road that never touched the HUD can be told apart
    // from one that hid it; only the last call after the mark is described.
    if (hud.calls.size() <= since)
        return "";
    const auto& call = hud.calls.back();
    if (call.kind == Kind::hide)
        return "hide";
    // Kinds other than show and hide all collapse to "other".
    if (call.kind != Kind::show)
        return "other";
    // A glyph snapshot is described by its system image and caption, and any other snapshot by its
    // whole percentage; for example, level 0.57 gives "show 57".
    if (const auto* glyph = call.snapshot.glyph())
        return "show " + glyph->systemImage + " " + glyph->caption;
    return "show " + std::to_string(call.snapshot.percentage());
}

// One pairing of the HUD switch and the onboarding tour; the suite runs all four pairings.
struct ShowCase {
    bool showOverlay;
    bool onboarding;
};

class HUDDecision : public ::testing::TestWithParam<ShowCase> { };

// Every road to the HUD decides the same way, statistics are counted and the tour told regardless.
TEST_P(HUDDecision, EachHandlerShowsOnlyWithTheHUDOnAndNoTourAndPostsOnlyDuringTheTour)
{
    const ShowCase c = GetParam();
    ModelRig rig;
    TavirelModel& model = rig.make();
    model.setShowOverlay(c.showOverlay);
    model.setShowSystemControlOverlays(true);
    model.setShowOnboarding(c.onboarding);
    GestureMonitor& monitor = *model.gestureMonitor();
    // The HUD shows only when it is switched on and the tour is off; in every other case each
    // road's last HUD call must be a hide.
    const bool shows = c.showOverlay && !c.onboarding;

    // Each road has a label for failure messages, the handler call that fires it, the HUD text
    // expected when shown, and the posts expected during the tour.
    struct Road {
        const char* name;
        std::function<void()> fire;
        std::string shown;
        QStringList posted;
    };
    // The roads run in order on one model, so their effects build up: the level road leaves volume
    // at 57, and the level command, which runs after the brightness step, leaves brightness at 40.
    const std::vector<Road> roads {
        { "level", [&] { monitor.onAdjustment(ControlTarget::volume, 7.0, false); monitor.onVolumeChanged(dial(ControlTarget::volume, 0.57f)); },
            "show 57", { "tavirelAdjustment percentDelta=7 target=volume viaModifier=false", "tavirelDialTick percentDelta=7" } },
        { "rotation action", [&] { monitor.onAction("Arrow Left"); }, "show keyboard.fill Arrow Left", { "tavirelDialTick percentDelta=10" } },
        { "three-finger", [&] { monitor.onThreeFinger(ThreeFingerAction::nextTab); }, "show arrow.right Next Tab", { "tavirelPlayPause" } },
        { "brightness step", [&] { monitor.onVolumeChanged(dial(ControlTarget::brightness, 0.2f)); }, "show 20",
            { "tavirelDialTick percentDelta=30" } },
        { "level command", [&] { model.setBrightnessPercent(40); }, "show 40", { } },
    };
    // Posts are cleared on each pass so that every road is checked only against its own
    // notifications.
    for (const Road& road : roads) {
        rig.posted.clear();
        // The mark is taken before firing, so lastHUDCall sees only this road's call.
        const size_t mark = rig.hud->calls.size();
        road.fire();
        EXPECT_EQ(lastHUDCall(*rig.hud, mark), shows ? road.shown : "hide") << road.name;
        EXPECT_EQ(rig.posted, c.onboarding ? road.posted : QStringList()) << road.name;
    }
    // Counted whatever the HUD and the tour do: one session, one rotation action, one three-finger action.
    EXPECT_EQ(rig.stats->currentStats().totals().volumeSessions, 1);
    // The count of 2 is the rotation action plus the three-finger action; level changes and the
    // level command add none.
    EXPECT_EQ(rig.stats->currentStats().totals().actionCount, 2);
    // The levels come from the last write on each target, which also holds while the HUD is
    // hidden.
    EXPECT_EQ(model.volumePercent(), 57);
    EXPECT_EQ(model.brightnessPercent(), 40);
}

// Covers HUD on or off with the tour off or on.
INSTANTIATE_TEST_SUITE_P(Cases, HUDDecision,
    ::testing::Values(ShowCase { true, false }, ShowCase { false, false }, ShowCase { true, true }, ShowCase { false, true }));

// Adjustments post their rounded percent delta, while ticks follow changes in the whole percent of
// the level.
TEST(TavirelModelWiring, AdjustmentAndDialTickFollowTheWholePercents)
{
    ModelRig rig;
    // The speaker starts at 0.5, so the first tick is counted from 50: 0.525 gives 52, a tick of
    // 2, while the 2.5 adjustment rounds to 3.
    rig.setSpeaker(0.5f, false);
    TavirelModel& model = rig.make();
    model.setShowOnboarding(true);
    GestureMonitor& monitor = *model.gestureMonitor();
    const struct {
        double delta;
        float level;
        QStringList posted;
    } steps[] = {
        { 2.5, 0.525f, { "tavirelAdjustment percentDelta=3 target=volume viaModifier=true", "tavirelDialTick percentDelta=2" } },
        { 0.5, 0.53f, { "tavirelAdjustment percentDelta=1 target=volume viaModifier=true", "tavirelDialTick percentDelta=1" } },
        // Under half a percent: no adjustment; the whole percent stays: no tick.
        { 0.4, 0.534f, { } },
        { 0.0, 0.534f, { } },
    };
    for (const auto& step : steps) {
        rig.posted.clear();
        const size_t shown = rig.hud->calls.size();
        // Every step is made with viaModifier true, which is why a secondary session is counted at
        // the end.
        monitor.onAdjustment(ControlTarget::volume, step.delta, true);
        monitor.onVolumeChanged(dial(ControlTarget::volume, step.level));
        EXPECT_EQ(rig.posted, step.posted) << step.delta;
        // The HUD is called on every step, even on steps that post nothing.
        EXPECT_GT(rig.hud->calls.size(), shown) << "the HUD decision is made on every step";
    }
    // All four modifier steps together form a single secondary session.
    EXPECT_EQ(rig.stats->currentStats().totals().secondarySessions, 1);

    // A brightness snapshot leaves the mute state alone; a volume one sets it.
    monitor.onVolumeChanged(dial(ControlTarget::volume, 0.534f, true));
    // The muted volume snapshot at 0.534 sets the mute state.
    EXPECT_TRUE(model.isMuted());
    monitor.onVolumeChanged(dial(ControlTarget::brightness, 0.9f, false));
    EXPECT_TRUE(model.isMuted());
    // Level 0.9 on brightness publishes 90 and keeps the mute flag set by the volume snapshot.
    EXPECT_EQ(model.brightnessPercent(), 90);
    // An actions snapshot changes no level.
    monitor.onVolumeChanged(OverlaySnapshot(ControlTarget::actions, 0.1f, false, 0));
    // The volume is still 53, from the last volume snapshot at 0.534.
    EXPECT_EQ(model.volumePercent(), 53);
}

// Three-finger actions each show a glyph and caption, with play/pause and other actions counted
// apart.
TEST(TavirelModelWiring, ThreeFingerActionsAreCountedShownAndAnnounced)
{
    ModelRig rig;
    TavirelModel& model = rig.make();
    GestureMonitor& monitor = *model.gestureMonitor();
    const struct {
        ThreeFingerAction action;
        QString shortcut;
        std::string shown;
    } cases[] = {
        { ThreeFingerAction::previousTab, "", "show arrow.left Previous Tab" },
        { ThreeFingerAction::lockComputer, "", "show lock.fill Lock Computer" },
        { ThreeFingerAction::customShortcut, "", "show keyboard Custom Shortcut" },
        { ThreeFingerAction::customShortcut, "ctrl+alt+t", "show keyboard ctrl+alt+t" },
        { ThreeFingerAction::playPause, "", "show play.fill Playing" },
        { ThreeFingerAction::playPause, "", "show pause.fill Paused" },
        { ThreeFingerAction::playPause, "", "show play.fill Playing" },
    };
    // The cases run in order on one model; the three play/pause presses in a row are what make the
    // expected captions alternate Playing, Paused, Playing.
    for (const auto& c : cases) {
        // An empty shortcut shows the caption "Custom Shortcut", and a non-empty one shows the
        // shortcut text itself.
        model.setThreeFingerCustomShortcut(c.shortcut);
        const size_t mark = rig.hud->calls.size();
        monitor.onThreeFinger(c.action);
        EXPECT_EQ(lastHUDCall(*rig.hud, mark), c.shown);
    }
    const UsageDay totals = rig.stats->currentStats().totals();
    // The count of 4 is previous tab, lock and the two custom shortcuts; the three play/pause
    // presses go to playPauseCount instead.
    EXPECT_EQ(totals.actionCount, 4);
    EXPECT_EQ(totals.playPauseCount, 3);
    // The tour was never turned on in this part, so nothing may be posted.
    EXPECT_TRUE(rig.posted.isEmpty()) << "nothing is announced without the tour";

    // `none`: nothing counted, shown or posted.
    model.setShowOnboarding(true);
    // With the tour now on, the `none` action must still make no HUD call at all, not even a hide.
    const size_t mark = rig.hud->calls.size();
    monitor.onThreeFinger(ThreeFingerAction::none);
    EXPECT_EQ(rig.hud->calls.size(), mark);
    EXPECT_TRUE(rig.posted.isEmpty());
    // Comparing totalInteractions shows that `none` added nothing to any counter.
    EXPECT_EQ(rig.stats->currentStats().totals().totalInteractions(), totals.totalInteractions());

    // The guess keeps alternating while the HUD is hidden, so the next visible HUD continues it.
    monitor.onThreeFinger(ThreeFingerAction::playPause); // → Paused, hidden by the tour
    // The hidden press left the guess at Paused, so the next visible press must show Playing.
    model.setShowOnboarding(false);
    monitor.onThreeFinger(ThreeFingerAction::playPause);
    // A mark of 0 reads the very last HUD call, whatever came before it.
    EXPECT_EQ(lastHUDCall(*rig.hud, 0), "show play.fill Playing");
}

// Where a player says what it does, the HUD shows what the press leads to; with none answering, the
// model alternates as before.
TEST(TavirelModelWiring, PlayPauseShowsWhatThePlayersStateLeadsTo)
{
    // Each status the player reports before the press maps to the state the press leads to; with
    // no status, the first guess is Playing.
    const struct {
        std::optional<MediaPlaybackStatus> before;
        std::string shown;
    } cases[] = {
        { MediaPlaybackStatus::playing, "show pause.fill Paused" },
        { MediaPlaybackStatus::paused, "show play.fill Playing" },
        { MediaPlaybackStatus::stopped, "show play.fill Playing" },
        { std::nullopt, "show play.fill Playing" },
    };
    // Each case uses a fresh rig, so the alternation always starts from its initial state.
    for (const auto& c : cases) {
        ModelRig rig;
        rig.media->status = c.before;
        TavirelModel& model = rig.make();
        model.gestureMonitor()->onThreeFinger(ThreeFingerAction::playPause);
        EXPECT_EQ(lastHUDCall(*rig.hud, 0), c.shown);
        // Each press asks for the status once, using the model's own timeout.
        EXPECT_EQ(rig.media->asks, 1);
        EXPECT_DOUBLE_EQ(rig.media->lastTimeout, TavirelModel::mediaStatusTimeout);
    }
    // Music already playing at launch: the first press pauses it, and the HUD says so; when the player
    // stops answering, the alternation carries on from the last known state.
    ModelRig rig;
    // The player reports playing before the model is made.
    rig.media->status = MediaPlaybackStatus::playing;
    TavirelModel& model = rig.make();
    GestureMonitor& monitor = *model.gestureMonitor();
    monitor.onThreeFinger(ThreeFingerAction::playPause);
    EXPECT_EQ(lastHUDCall(*rig.hud, 0), "show pause.fill Paused");
    // With no answer from here on, the model alternates from the Paused it last showed.
    rig.media->status.reset();
    monitor.onThreeFinger(ThreeFingerAction::playPause);
    EXPECT_EQ(lastHUDCall(*rig.hud, 0), "show play.fill Playing");
    // Other actions never ask.
    monitor.onThreeFinger(ThreeFingerAction::nextTab);
    // Only the two play/pause presses asked; the next-tab action did not.
    EXPECT_EQ(rig.media->asks, 2);
}

// Level changes made outside the program update the model's levels, while the HUD responds only
// when its switch is on.
TEST(TavirelModelWiring, OutsideChangesShowOnlyWithTheirSwitchAndAreNeitherCountedNorAnnounced)
{
    ModelRig rig;
    TavirelModel& model = rig.make();
    model.setShowOnboarding(false);
    SystemDisplayMonitor& watcher = *model.systemDisplayMonitor();
    // Starts the model with the tour off, so any hide in this test comes from turning the tour on
    // later.
    model.start();

    // Switch off: a change that arrives moves the levels (a level card may be showing them), and
    // leaves the HUD alone.
    model.setShowSystemControlOverlays(false);
    // The speaker reads 0.8 when the watcher starts and 0.9 afterwards, which gives the watcher a
    // change to deliver.
    rig.setSpeaker(0.8f, false);
    watcher.start(); // forced on to deliver a change
    const size_t quiet = rig.hud->calls.size();
    rig.setSpeaker(0.9f, false);
    // Advancing the virtual scheduler by 0.2 s is enough in these tests for the watcher to pick up
    // the change.
    rig.scheduler.advance(0.2);
    EXPECT_EQ(model.volumePercent(), 90);
    // With the switch off, the level moved to 90 but no HUD call was made.
    EXPECT_EQ(rig.hud->calls.size(), quiet);
    // The watcher is stopped so that the check below shows it was turning the switch on that
    // restarted it.
    watcher.stop();

    model.setShowSystemControlOverlays(true);
    // Turning the switch on must leave the watcher running.
    ASSERT_TRUE(watcher.isRunning());
    const size_t mark = rig.hud->calls.size();
    rig.setSpeaker(0.3f, true);
    rig.scheduler.advance(0.2);
    EXPECT_EQ(model.volumePercent(), 30);
    // The mute flag is taken from the outside change as well.
    EXPECT_TRUE(model.isMuted());
    EXPECT_EQ(lastHUDCall(*rig.hud, mark), "show 30");
    // Outside changes are never recorded in the statistics.
    EXPECT_TRUE(rig.stats->currentStats().days.empty());

    // While the tour shows, an outside change still moves the levels but hides the HUD.
    model.setShowOnboarding(true);
    // The tour is on now, so this change may only move the level and hide the HUD.
    rig.setSpeaker(0.35f, false);
    rig.scheduler.advance(0.2);
    EXPECT_EQ(model.volumePercent(), 35);
    EXPECT_EQ(lastHUDCall(*rig.hud, 0), "hide");
    // Nothing is posted, even though the tour is showing.
    EXPECT_TRUE(rig.posted.isEmpty());
    model.setShowOnboarding(false);

    // The program's own step is recorded with the watcher and not echoed back.
    model.gestureMonitor()->onVolumeChanged(dial(ControlTarget::volume, 0.6f));
    // The speaker is set to the same 0.6 the program just stepped to, so the watcher reads a level
    // it already knows about.
    rig.setSpeaker(0.6f, false);
    const size_t afterOwn = rig.hud->calls.size();
    rig.scheduler.advance(0.5);
    // Half a second of polling brings no echo of the program's own step.
    EXPECT_EQ(rig.hud->calls.size(), afterOwn);
}

// Input activity and backend changes must reach the model's published properties and their change
// signals.
TEST(TavirelModelWiring, InputSourceAndBackendReportsReachThePublishedState)
{
    ModelRig rig;
    TavirelModel& model = rig.make();
    // The text before any gesture has arrived.
    EXPECT_EQ(model.lastInputSource(), QString("No gesture yet"));
    // The backend description is the monitor's own description.
    EXPECT_EQ(model.gestureBackendDescription(), model.gestureMonitor()->inputBackendDescription());
    int changes = 0;
    // Counts the change signals so that the repeated text can be checked.
    QObject::connect(&model, &TavirelModel::lastInputSourceChanged, [&] { ++changes; });
    GestureMonitor& monitor = *model.gestureMonitor();
    monitor.onInputActivity("Touchpad contacts");
    monitor.onInputActivity("Touchpad contacts");
    monitor.onInputActivity("System rotation");
    // Three reports with one repeat give two signals.
    EXPECT_EQ(changes, 2) << "an equal text is not assigned again";
    EXPECT_EQ(model.lastInputSource(), QString("System rotation"));

    int backend = 0;
    QObject::connect(&model, &TavirelModel::gestureBackendDescriptionChanged, [&] { ++backend; });
    // Each backend change emits the signal once, even when the description text is the same.
    monitor.onBackendChanged();
    EXPECT_EQ(backend, 1);
}

// A milestone is passed to the presenter even when the HUD is off and the tour is showing.
TEST(TavirelModelWiring, MilestonesAreCelebratedWhateverTheHUDAndTourDo)
{
    ModelRig rig;
    // Stores 99 actions under the store's defaults key before the model is made, so one more
    // action reaches 100.
    UsageStats ninetyNine;
    ninetyNine.days["2025-03-31"].actionCount = 99;
    rig.defaults.values.setData(UsageStatsStore::defaultsKey, QByteArray::fromStdString(*ninetyNine.encode(UsageStats::Layout::compact)));
    TavirelModel& model = rig.make();
    model.setShowOverlay(false);
    model.setShowOnboarding(true);
    model.setOverlayPosition(OverlayPosition::top);
    // This one action takes the total to 100.
    model.gestureMonitor()->onAction("Page Up");
    ASSERT_EQ(rig.celebrations->celebrations.size(), 1u);
    // The presenter receives the milestone together with the model's overlay position at that
    // moment.
    EXPECT_EQ(rig.celebrations->celebrations[0], (MemoryCelebrationPresenter::Shown { 100, OverlayPosition::top }));
}

// The closures in the gesture monitor, the watcher and the statistics store hold the model weakly.
TEST(TavirelModelWiring, OnceTheModelIsGoneProvidersAnswerTheirFallbacksAndHandlersDoNothing)
{
    // Every setting is moved away from its fallback first, so the fallbacks seen after the reset
    // can only come from the closures finding no model.
    ModelRig rig;
    TavirelModel& model = rig.make();
    model.setIsEnabled(true);
    model.setModifierEnabled(true);
    model.setPlayPauseEnabled(true);
    model.setSensitivity(SensitivityLevel::high);
    model.setControlTarget(ControlTarget::actions);
    model.setModifierKey(ModifierKey::super);
    model.setModifierTarget(ControlTarget::volume);
    model.setLeftAction(ZeriAction::pageUp);
    model.setRightAction(ZeriAction::pageDown);
    model.setModifierLeftAction(ZeriAction::none);
    model.setModifierRightAction(ZeriAction::volumeUp);
    model.setThreeFingerActivation(ThreeFingerActivation::tap);
    model.setThreeFingerAction(ThreeFingerAction::nextTab);
    model.start();
    const std::shared_ptr<GestureMonitor> monitor = model.gestureMonitor();
    EXPECT_TRUE(monitor->isEnabled());
    // With the left action set to pageUp, the left shortcut provider answers "ctrl+[".
    EXPECT_EQ(monitor->leftCustomShortcut(), QString("ctrl+["));
    EXPECT_EQ(monitor->sensitivity(), SensitivityLevel::high);
    monitor->stop();
    // Destroys the model while this test keeps the monitor alive through its own shared_ptr.
    rig.model.reset();

    EXPECT_FALSE(monitor->isEnabled());
    EXPECT_EQ(monitor->sensitivity(), SensitivityLevel::medium);
    EXPECT_EQ(monitor->controlTarget(), ControlTarget::volume);
    EXPECT_FALSE(monitor->modifierEnabled());
    EXPECT_EQ(monitor->modifierKey(), ModifierKey::alt);
    EXPECT_EQ(monitor->modifierTarget(), ControlTarget::brightness);
    EXPECT_EQ(monitor->leftAction(), ZeriAction::arrowLeft);
    EXPECT_EQ(monitor->rightAction(), ZeriAction::arrowRight);
    EXPECT_EQ(monitor->modifierLeftAction(), ZeriAction::arrowLeft);
    EXPECT_EQ(monitor->modifierRightAction(), ZeriAction::arrowRight);
    // The shortcut providers are callables that the monitor holds, and each one answers empty once
    // the model is gone.
    for (const auto& text : { monitor->leftCustomShortcut, monitor->rightCustomShortcut, monitor->modifierLeftCustomShortcut,
             monitor->modifierRightCustomShortcut, monitor->threeFingerCustomShortcut })
        EXPECT_EQ(text(), QString());
    EXPECT_FALSE(monitor->playPauseGestureEnabled());
    EXPECT_EQ(monitor->threeFingerActivation(), ThreeFingerActivation::click);
    EXPECT_EQ(monitor->threeFingerAction(), ThreeFingerAction::playPause);

    // Every handler is called once; none of them may reach the HUD, the statistics or the media
    // query.
    const size_t hudCalls = rig.hud->calls.size();
    monitor->onAdjustment(ControlTarget::volume, 5, false);
    monitor->onVolumeChanged(dial(ControlTarget::volume, 0.9f));
    monitor->onAction("Page Up");
    monitor->onThreeFinger(ThreeFingerAction::playPause);
    monitor->onInputActivity("Touchpad contacts");
    monitor->onBackendChanged();
    EXPECT_EQ(rig.hud->calls.size(), hudCalls);
    EXPECT_TRUE(rig.stats->currentStats().days.empty());
    EXPECT_EQ(rig.media->asks, 0);

    // The statistics store outlives the model: its milestone callback finds nobody to celebrate.
    for (int i = 0; i < 150; ++i)
        rig.stats->recordAction();
    // 150 recorded actions pass the 100 milestone, but the store's callback has no model left to
    // celebrate.
    EXPECT_TRUE(rig.celebrations->celebrations.empty());
    // The poll went with the model.
    rig.scheduler.advance(30);
    // After 30 s of virtual time no task is still pending, so the watcher's poll ended with the
    // model.
    EXPECT_EQ(rig.scheduler.pendingCount(), 0u);
}

} // namespace
