#include "Stores/TavirelModel.h"

#include "Platform/Log/Log.h"
#include "Platform/Settings/FileDefaults.h"
#include "Platform/Time/VirtualScheduler.h"
#include "Services/SystemDisplayMonitor.h"
#include "support/FullFileSystem.h"
#include "support/ModelRig.h"

#include <QCoreApplication>
#include <QFile>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace tavirel;
using namespace tavirel::test;

namespace {

// The 23 settings with the stored form of their defaults.
const std::vector<std::pair<const char*, DefaultsValue>>& storedDefaults()
{
    static const std::vector<std::pair<const char*, DefaultsValue>> table {
        { "isEnabled", true },
        { "showOverlay", true },
        { "showSystemControlOverlays", false },
        { "overlayPosition", QString("bottom") },
        { "hudAppearance", QString("clearLiquidGlass") },
        { "sensitivity", QString("medium") },
        { "controlTarget", QString("volume") },
        { "modifierEnabled", true },
        { "modifierKey", QString("option") },
        { "modifierTarget", QString("brightness") },
        { "leftAction", QString("arrowLeft") },
        { "rightAction", QString("arrowRight") },
        { "leftCustomShortcut", QString("ctrl+[") },
        { "rightCustomShortcut", QString("ctrl+]") },
        { "modifierLeftAction", QString("arrowLeft") },
        { "modifierRightAction", QString("arrowRight") },
        { "modifierLeftCustomShortcut", QString("ctrl+[") },
        { "modifierRightCustomShortcut", QString("ctrl+]") },
        { "playPauseEnabled", true },
        { "threeFingerActivation", QString("click") },
        { "threeFingerAction", QString("playPause") },
        { "threeFingerCustomShortcut", QString("ctrl+space") },
        { "launchAtLogin", false },
    };
    return table;
}

// What the model holds for `key`, in its stored form: assigning a setting its own value writes it.
DefaultsValue storedForm(ModelRig& rig, const char* key)
{
    rig.model->setProperty(key, rig.model->property(key));
    return *rig.defaults.values.value(key);
}

TEST(TavirelModelSettings, AnEmptyStoreGivesEveryDefaultAndStaysEmpty)
{
    ModelRig rig;
    rig.make();
    EXPECT_TRUE(rig.defaults.writes.isEmpty()) << rig.defaults.writes.join(", ").toStdString();
    EXPECT_EQ(rig.loginItem->calls, 0) << "reading runs no effect";
    EXPECT_TRUE(rig.hud->calls.size() == 2u) << "only the two construction pushes";
    for (const auto& [key, expected] : storedDefaults())
        EXPECT_EQ(storedForm(rig, key), expected) << key;
}

// The model's gesture monitor answers what an empty settings file means (an unconfigured monitor
// answers plain values of its own instead).
TEST(TavirelModelSettings, TheModelsGestureMonitorAnswersTheSettingsDefaults)
{
    ModelRig rig;
    const TavirelModel& model = rig.make();
    const GestureMonitor& monitor = *model.gestureMonitor();
    EXPECT_TRUE(monitor.modifierEnabled());
    EXPECT_EQ(monitor.leftCustomShortcut(), QString::fromLatin1(GestureSettingDefaults::leftCustomShortcut));
    EXPECT_EQ(monitor.isEnabled(), model.isEnabled());
    EXPECT_EQ(monitor.sensitivity(), model.sensitivity());
    EXPECT_EQ(monitor.controlTarget(), model.controlTarget());
    EXPECT_EQ(monitor.modifierEnabled(), model.modifierEnabled());
    EXPECT_EQ(monitor.modifierKey(), model.modifierKey());
    EXPECT_EQ(monitor.modifierTarget(), model.modifierTarget());
    EXPECT_EQ(monitor.leftAction(), model.leftAction());
    EXPECT_EQ(monitor.rightAction(), model.rightAction());
    EXPECT_EQ(monitor.leftCustomShortcut(), model.leftCustomShortcut());
    EXPECT_EQ(monitor.rightCustomShortcut(), model.rightCustomShortcut());
    EXPECT_EQ(monitor.modifierLeftAction(), model.modifierLeftAction());
    EXPECT_EQ(monitor.modifierRightAction(), model.modifierRightAction());
    EXPECT_EQ(monitor.modifierLeftCustomShortcut(), model.modifierLeftCustomShortcut());
    EXPECT_EQ(monitor.modifierRightCustomShortcut(), model.modifierRightCustomShortcut());
    EXPECT_EQ(monitor.playPauseGestureEnabled(), model.playPauseEnabled());
    EXPECT_EQ(monitor.threeFingerActivation(), model.threeFingerActivation());
    EXPECT_EQ(monitor.threeFingerAction(), model.threeFingerAction());
    EXPECT_EQ(monitor.threeFingerCustomShortcut(), model.threeFingerCustomShortcut());
}

struct ReadCase {
    const char* key;
    std::optional<DefaultsValue> stored;
    DefaultsValue expected;
};

void PrintTo(const ReadCase& c, std::ostream* os)
{
    *os << c.key;
}

class ReadRule : public ::testing::TestWithParam<ReadCase> { };

TEST_P(ReadRule, TakesOnlyAValueOfTheRightKindAndExactName)
{
    const ReadCase& c = GetParam();
    ModelRig rig;
    if (c.stored)
        rig.defaults.values.setValue(c.key, *c.stored);
    rig.make();
    EXPECT_TRUE(rig.defaults.writes.isEmpty());
    EXPECT_EQ(storedForm(rig, c.key), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadRule,
    ::testing::Values(
        // Booleans: only a stored bool counts.
        ReadCase { "isEnabled", DefaultsValue(QString("false")), true },
        ReadCase { "isEnabled", DefaultsValue(false), false },
        ReadCase { "showSystemControlOverlays", DefaultsValue(int64_t(1)), false },
        ReadCase { "modifierEnabled", DefaultsValue(0.0), true },
        ReadCase { "launchAtLogin", DefaultsValue(QString("true")), false },
        ReadCase { "playPauseEnabled", DefaultsValue(false), false },
        // Enumerations: the exact case name, nothing else.
        ReadCase { "modifierTarget", DefaultsValue(QString("Volume")), QString("brightness") },
        ReadCase { "modifierTarget", DefaultsValue(QString("volume")), QString("volume") },
        ReadCase { "overlayPosition", DefaultsValue(QString("topTrailing ")), QString("bottom") },
        ReadCase { "overlayPosition", DefaultsValue(QString("topTrailing")), QString("topTrailing") },
        ReadCase { "hudAppearance", DefaultsValue(true), QString("clearLiquidGlass") },
        ReadCase { "threeFingerAction", DefaultsValue(QString("playpause")), QString("playPause") },
        ReadCase { "threeFingerAction", DefaultsValue(QString("")), QString("playPause") },
        ReadCase { "leftAction", DefaultsValue(QString("customShortcut")), QString("customShortcut") },
        ReadCase { "sensitivity", DefaultsValue(QByteArray("high")), QString("medium") },
        // Texts: any stored text, the empty one included.
        ReadCase { "threeFingerCustomShortcut", DefaultsValue(QString("")), QString("") },
        ReadCase { "leftCustomShortcut", DefaultsValue(int64_t(7)), QString("ctrl+[") },
        // Shortcut texts of a file with no word marker are in the earlier builds' words: "ctrl" was the
        // Super key there. A text those words do not read is kept as it stands.
        ReadCase { "modifierRightCustomShortcut", DefaultsValue(QString(" ctrl+x ")), QString("super+x") },
        ReadCase { "leftCustomShortcut", DefaultsValue(QString("Cmd+Shift+K")), QString("ctrl+shift+k") },
        ReadCase { "rightCustomShortcut", DefaultsValue(QString("super+x")), QString("super+x") }));

// Every assignment: notice (old value still there), value, write, effect, change signal — also when
// the value does not change.
TEST(TavirelModelSettings, AnAssignmentNotifiesStoresWritesThenPushesToTheHUDAndThenTheCelebration)
{
    struct TrailCelebration final : CelebrationPresenting {
        ModelRig* rig = nullptr;
        QStringList* trail = nullptr;
        OverlayPosition position_ = OverlayPosition::bottom;
        OverlayPosition position() const override { return position_; }
        void setPosition(OverlayPosition p) override
        {
            position_ = p;
            if (trail)
                *trail << QStringLiteral("celebration %1 hud %2").arg(int(p)).arg(int(rig->hud->position()));
        }
        void celebrate(int64_t) override { }
    };
    ModelRig rig;
    auto celebration = std::make_shared<TrailCelebration>();
    rig.celebration = celebration;
    TavirelModel& model = rig.make();
    QStringList trail;
    celebration->rig = &rig;
    celebration->trail = &trail;
    QObject::connect(&model, &TavirelModel::willChange, [&] {
        trail << QStringLiteral("notice old %1 stored %2").arg(int(model.overlayPosition())).arg(rig.defaults.values.contains("overlayPosition"));
    });
    rig.defaults.onWrite = [&](const QString& key) { trail << QStringLiteral("write %1 hud %2").arg(key).arg(int(rig.hud->position())); };
    QObject::connect(&model, &TavirelModel::overlayPositionChanged, [&](OverlayPosition p) {
        trail << QStringLiteral("changed %1 stored %2").arg(int(p)).arg(*rig.defaults.values.stringValue("overlayPosition"));
    });

    model.setOverlayPosition(OverlayPosition::topLeading);
    EXPECT_EQ(trail, QStringList({ "notice old 0 stored 0", "write overlayPosition hud 0", "celebration 3 hud 3",
                         "changed 3 stored topLeading" }));
    EXPECT_EQ(rig.hud->calls.back().kind, MemoryFloatingOverlay::Call::Kind::setPosition);

    trail.clear();
    model.setOverlayPosition(OverlayPosition::topLeading);
    EXPECT_EQ(trail.size(), 4) << "an equal value goes the whole road again";
    EXPECT_EQ(rig.defaults.writesOf("overlayPosition"), 2);

    model.setHudAppearance(HUDAppearanceMode::solid);
    EXPECT_EQ(rig.hud->appearance(), HUDAppearanceMode::solid);
    EXPECT_EQ(rig.defaults.values.stringValue("hudAppearance"), QString("solid"));
}

TEST(TavirelModelSettings, TheHUDGetsTheStoredPositionAndAppearanceOnceAtConstruction)
{
    ModelRig rig;
    rig.defaults.values.setString("overlayPosition", "center");
    rig.defaults.values.setString("hudAppearance", "frostedGlass");
    rig.make();
    using Kind = MemoryFloatingOverlay::Call::Kind;
    ASSERT_EQ(rig.hud->calls.size(), 2u);
    EXPECT_EQ(rig.hud->calls[0].kind, Kind::setPosition);
    EXPECT_EQ(rig.hud->calls[0].position, OverlayPosition::center);
    EXPECT_EQ(rig.hud->calls[1].kind, Kind::setAppearance);
    EXPECT_EQ(rig.hud->calls[1].appearance, HUDAppearanceMode::frostedGlass);
    EXPECT_EQ(rig.celebrations->position(), OverlayPosition::center);
}

TEST(TavirelModelSettings, TheWatcherRunsOnlyAfterStartAndWhileBothHUDSwitchesAreOn)
{
    ModelRig rig;
    TavirelModel& model = rig.make();
    model.setShowSystemControlOverlays(true);
    model.setShowOverlay(true);
    EXPECT_FALSE(model.systemDisplayMonitor()->isRunning()) << "nothing starts before start()";
    model.start();
    EXPECT_TRUE(model.systemDisplayMonitor()->isRunning());
    model.setShowOverlay(false);
    EXPECT_FALSE(model.systemDisplayMonitor()->isRunning());
    model.setShowOverlay(true);
    EXPECT_TRUE(model.systemDisplayMonitor()->isRunning());
    model.setShowSystemControlOverlays(false);
    EXPECT_FALSE(model.systemDisplayMonitor()->isRunning());
}

TEST(TavirelModelSettings, LaunchAtLoginCallsTheLoginItemOnEveryAssignmentAndShowsAFailure)
{
    ModelRig rig;
    TavirelModel& model = rig.make();
    model.setLaunchAtLogin(true);
    model.setLaunchAtLogin(true);
    EXPECT_EQ(rig.loginItem->calls, 2);
    EXPECT_EQ(rig.defaults.writesOf("launchAtLogin"), 2);
    EXPECT_TRUE(rig.loginItem->registered);
    EXPECT_FALSE(model.launchAtLoginError());

    Log::Capture log;
    rig.loginItem->failure = LoginItemError(LoginItemError::Code::notWritten, "/x/autostart/t.desktop", "Permission denied");
    model.setLaunchAtLogin(false);
    // The real cause, as the login item gave it.
    EXPECT_EQ(model.launchAtLoginError(),
        QString("Launch at login could not be updated: The login item /x/autostart/t.desktop could not be written: "
                "Permission denied"));
    // The entry is still in place: the switch and the setting say so, not what was asked for.
    EXPECT_TRUE(model.launchAtLogin());
    EXPECT_EQ(rig.defaults.values.boolValue("launchAtLogin"), true);
    EXPECT_TRUE(log.contains("Tavirel launch-at-login update failed: "));
    EXPECT_TRUE(log.contains("Permission denied"));

    rig.loginItem->failure.reset();
    model.setLaunchAtLogin(false);
    EXPECT_FALSE(model.launchAtLoginError());
    EXPECT_FALSE(model.launchAtLogin());
}

// A login item that refuses every change and is, as far as it can tell, `state` (nothing: it cannot
// tell, as for another user's autostart folder).
struct RefusingItem final : LoginItem {
    explicit RefusingItem(std::optional<bool> state) : state(state) { }
    void registerItem() override { throw LoginItemError(LoginItemError::Code::notWritten, "/x/t.desktop", "refused"); }
    void unregisterItem() override { throw LoginItemError(LoginItemError::Code::notRemoved, "/x/t.desktop", "refused"); }
    std::optional<bool> isRegistered() const override { return state; }
    std::optional<bool> state;
};

// After any refusal the switch shows what holds, whatever the cause: the item as it is where it can
// tell, otherwise the position the switch had, since nothing changed. The setting follows, and the
// words are the same in every case.
TEST(TavirelModelSettings, AfterARefusalTheSwitchShowsWhatHolds)
{
    const struct {
        std::optional<bool> item; // what the item says it is; nothing: it cannot tell
        bool before, asked, shows;
    } cases[] = {
        { std::nullopt, false, true, false },
        { std::nullopt, true, false, true },
        { std::nullopt, true, true, true }, // the same value again: still nothing changed
        { std::nullopt, false, false, false },
        { false, false, true, false },
        { true, true, false, true },
        { true, false, true, true }, // in place after all (made meanwhile by someone else)
        { false, true, false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "item " << (c.item ? (*c.item ? "on" : "off") : "unknown") << ", " << c.before << " → "
                                          << c.asked);
        ModelRig rig;
        rig.defaults.values.setBool("launchAtLogin", c.before);
        auto item = std::make_shared<RefusingItem>(std::nullopt);
        rig.login = item;
        TavirelModel& model = rig.make();
        ASSERT_EQ(model.launchAtLogin(), c.before);
        item->state = c.item;
        std::vector<bool> signalled;
        QObject::connect(&model, &TavirelModel::launchAtLoginChanged, [&](bool value) { signalled.push_back(value); });
        model.setLaunchAtLogin(c.asked);
        EXPECT_EQ(model.launchAtLogin(), c.shows);
        EXPECT_EQ(signalled, std::vector<bool> { c.shows }) << "the switch is told what holds";
        EXPECT_EQ(rig.defaults.values.boolValue("launchAtLogin"), c.shows) << "the next start agrees";
        EXPECT_EQ(model.launchAtLoginError(),
            QString(c.asked ? "Launch at login could not be updated: The login item /x/t.desktop could not be written: refused"
                            : "Launch at login could not be updated: The login item /x/t.desktop could not be removed: refused"));
    }
}

// Settings and statistics that cannot reach the disk are told once, in plain words naming the file;
// where the folder cannot be written at all the tour does not open at every start for that reason.
TEST(TavirelModelSettings, SettingsThatCannotBeSavedAreToldOnceAndKeepTheTourAway)
{
    const Defaults::WriteProblem readOnly { "/home/u/.config/tavirel/com.kestrune.tavirel.json", "Permission denied" };
    {
        ModelRig rig;
        rig.defaults.problem = readOnly;
        TavirelModel& model = rig.make();
        ASSERT_TRUE(model.storageProblem());
        EXPECT_EQ(*model.storageProblem(), TavirelModel::storageProblemText(readOnly));
        EXPECT_TRUE(model.storageProblem()->contains("/home/u/.config/tavirel/com.kestrune.tavirel.json (Permission denied)"));
        model.presentOnboardingIfNeeded();
        EXPECT_FALSE(model.showOnboarding()) << "the finished tour could never be remembered";
        // The tour still runs when asked for, and its completion holds for this run.
        model.replayOnboarding();
        model.completeOnboarding();
        model.presentOnboardingIfNeeded();
        EXPECT_FALSE(model.showOnboarding());
    }
    {
        ModelRig rig;
        TavirelModel& model = rig.make();
        EXPECT_FALSE(model.storageProblem());
        int told = 0;
        QObject::connect(&model, &TavirelModel::storageProblemChanged, [&] { ++told; });
        rig.defaults.failure = Defaults::WriteProblem { readOnly.file, "No space left on device" };
        model.setShowOverlay(false);
        model.setSensitivity(SensitivityLevel::high);
        EXPECT_EQ(told, 1) << "once, not at every failed write";
        ASSERT_TRUE(model.storageProblem());
        EXPECT_TRUE(model.storageProblem()->contains("(No space left on device)"));
        EXPECT_EQ(model.showOverlay(), false) << "kept in memory";
        model.dismissStorageProblem();
        EXPECT_FALSE(model.storageProblem());
        model.setShowOverlay(true);
        EXPECT_FALSE(model.storageProblem()) << "dismissed: not shown again in this run";
    }
}

// Settings that are not the person's own stay unused until they act: the card names the folder at
// fault, as the reason does, and says what to do about it, in the settings' own words where they give
// them (the command naming the place at fault); a failure of the disk asks for nothing.
TEST(TavirelModelSettings, SettingsThatAreNotTheUsersOwnSayWhatToDo)
{
    const QString reason = "its folder /srv/shared/tavirel belongs to the user alex, not to you";
    const QString remedy = "To use it, run chmod go-w /srv/shared/tavirel, or start Tavirel with XDG_CONFIG_HOME set to a folder of your own.";
    const struct {
        Defaults::WriteProblem problem;
        bool advises;
    } cases[] = {
        { { "/srv/shared/tavirel/com.kestrune.tavirel.json", reason, true }, true },
        { { "/srv/shared/tavirel/com.kestrune.tavirel.json", reason, true, remedy }, true },
        { { "/home/u/.config/tavirel/com.kestrune.tavirel.json", "Permission denied" }, false },
    };
    for (const auto& c : cases) {
        ModelRig rig;
        rig.defaults.problem = c.problem;
        TavirelModel& model = rig.make();
        ASSERT_TRUE(model.storageProblem());
        const QString& text = *model.storageProblem();
        EXPECT_TRUE(text.contains(QStringLiteral("(%1)").arg(c.problem.reason))) << text.toStdString();
        EXPECT_EQ(text.contains("Check the folder or link named"), c.advises && c.problem.remedy.isEmpty()) << text.toStdString();
        EXPECT_EQ(text.contains("start Tavirel with XDG_CONFIG_HOME set to a folder of your own"), c.advises) << text.toStdString();
        if (!c.problem.remedy.isEmpty()) {
            EXPECT_TRUE(text.endsWith(" " + c.problem.remedy)) << text.toStdString();
        }
    }
}

// A write that reaches the disk again (space freed, the folder made writable) takes "Not Saved" back,
// whether it was told at start or by a failed write; a failure after that is told again.
TEST(TavirelModelSettings, NotSavedGoesOnceAWriteReachesTheDiskAgain)
{
    const Defaults::WriteProblem full { "/home/u/.config/tavirel/com.kestrune.tavirel.json", "No space left on device" };
    ModelRig rig;
    rig.defaults.problem = full;
    TavirelModel& model = rig.make();
    ASSERT_TRUE(model.storageProblem());
    rig.defaults.problem.reset();
    model.setSensitivity(SensitivityLevel::high);
    EXPECT_FALSE(model.storageProblem()) << "told at start, taken back by a good write";

    rig.defaults.failure = full;
    model.setShowOverlay(false);
    ASSERT_TRUE(model.storageProblem());
    model.dismissStorageProblem();
    rig.defaults.failure.reset();
    model.setShowOverlay(true);
    EXPECT_FALSE(model.storageProblem());
    rig.defaults.failure = full;
    model.setShowOverlay(false);
    EXPECT_TRUE(model.storageProblem()) << "a failure after writes worked again is news";
}

// A write that fails while the program runs (a full disk) loses nothing yet: the card says so, not that
// the changes go when Tavirel quits. On a real full disk, once room is made, the next write (the one on
// the way out) puts the change in the file, and the card goes.
TEST(TavirelModelSettings, AWriteThatFailsWhileRunningSaysTheNextWriteSavesIt)
{
    tavirel::test::FullFileSystem disk;
    if (!disk.isMounted())
        GTEST_SKIP() << disk.skipReason.toStdString();
    const FixedClock clock { tavirel::test::localInstant(2025, 3, 31, 12) };
    FileDefaults settings("suite", clock, disk.path()); // outlives the model, which uses it to its end
    ModelRig rig;
    rig.settings = &settings;
    TavirelModel& model = rig.make();
    EXPECT_FALSE(model.storageProblem());
    disk.fill();
    model.setSensitivity(SensitivityLevel::high);
    const QString file = disk.path() + "/suite.json";
    ASSERT_TRUE(model.storageProblem());
    EXPECT_EQ(model.storageProblem()->toStdString(),
        QStringLiteral("Tavirel could not save its settings and statistics to %1 (No space left on device). What changed is kept while "
                       "Tavirel runs, and the next write that succeeds saves it: at the next change, or when Tavirel quits.")
            .arg(file)
            .toStdString());

    ASSERT_TRUE(QFile::remove(disk.path() + "/filler"));
    rig.stats->saveNow(); // as on the way out
    EXPECT_FALSE(model.storageProblem());
    FileDefaults reread("suite", clock, disk.path());
    EXPECT_EQ(reread.stringValue("sensitivity"), QString::fromLatin1(storedName(SensitivityLevel::high).data())) << "the change is in the file";
}

// A start that saves nothing keeps to it for the run, however the place looks later. Once the place it
// named is fine, the card says so where it is looked at again, and that a restart saves, rather than a
// reason that no longer holds; at fault again, it says the reason again. A dismissed card stays away.
TEST(TavirelModelSettings, NotSavedSaysARestartSavesOnceThePlaceIsMended)
{
    const Defaults::WriteProblem openToAll { "/home/u/.config/tavirel/com.kestrune.tavirel.json",
        "its folder /home/u/.config/tavirel has mode 0777, which lets every user write into it", true,
        "To use it, run chmod go-w /home/u/.config/tavirel, or start Tavirel with XDG_CONFIG_HOME set to a folder of your own." };
    ModelRig rig;
    rig.defaults.problem = openToAll;
    TavirelModel& model = rig.make();
    const QString told = TavirelModel::storageProblemText(openToAll);
    ASSERT_EQ(model.storageProblem(), told);
    model.refreshStorageProblem();
    EXPECT_EQ(model.storageProblem(), told) << "still at fault";

    rig.defaults.mended = true;
    EXPECT_EQ(model.storageProblem(), told) << "until it is looked at again";
    model.refreshStorageProblem();
    EXPECT_EQ(model.storageProblem(),
        "Tavirel started without saving its settings and statistics to /home/u/.config/tavirel/com.kestrune.tavirel.json "
        "(its folder /home/u/.config/tavirel has mode 0777, which lets every user write into it). That no longer holds: "
        "quit Tavirel and start it again, and it saves them from then on. What changed in this run is kept only until it quits "
        "(Launch at login excepted: its autostart entry is kept apart).");

    rig.defaults.mended = false;
    model.refreshStorageProblem();
    EXPECT_EQ(model.storageProblem(), told) << "at fault again";
    model.dismissStorageProblem();
    rig.defaults.mended = true;
    model.refreshStorageProblem();
    EXPECT_FALSE(model.storageProblem()) << "dismissed";
}

// A settings file kept aside at start is said in plain words: which file, where it went and why.
TEST(TavirelModelSettings, ASettingsFileKeptAsideIsSaidUntilDismissed)
{
    ModelRig rig;
    rig.defaults.kept = Defaults::KeptAside { "/home/u/.config/tavirel/com.kestrune.tavirel.json",
        "/home/u/.config/tavirel/com.kestrune.tavirel.json.corrupt-20261215T041023Z", "it is a named pipe, not a regular file",
        "named pipe", { } };
    TavirelModel& model = rig.make();
    ASSERT_TRUE(model.settingsKeptAside());
    EXPECT_EQ(*model.settingsKeptAside(),
        "Tavirel could not use its settings file /home/u/.config/tavirel/com.kestrune.tavirel.json (it is a named pipe, "
        "not a regular file), so it started with the default settings and statistics. The named pipe was kept as "
        "/home/u/.config/tavirel/com.kestrune.tavirel.json.corrupt-20261215T041023Z.");
    EXPECT_FALSE(model.storageProblem()) << "settings written from now on are saved";
    model.setShowOverlay(false);
    EXPECT_TRUE(model.settingsKeptAside()) << "a write does not take it back";
    model.dismissSettingsKeptAside();
    EXPECT_FALSE(model.settingsKeptAside());

    ModelRig plain;
    EXPECT_FALSE(plain.make().settingsKeptAside());
}

// Statistics that could not be read start empty: the person is told so in the popup's card, under a
// title of its own, in plain words, with the file the damaged copy is kept in, as for a settings file
// kept aside; the parser's reason goes to the log alone. Deleting the statistics deletes that copy,
// and the card with it.
TEST(TavirelModelSettings, StatisticsKeptAsideAreSaidUntilDismissedOrDeleted)
{
    EXPECT_EQ(TavirelModel::statisticsKeptAsideText("/home/u/.config/tavirel/com.kestrune.tavirel.json"),
        "Tavirel could not read its stored statistics, so they started empty. The damaged copy is kept in the "
        "settings file /home/u/.config/tavirel/com.kestrune.tavirel.json.");

    ModelRig rig;
    rig.defaults.values.setString("usageStats.v1", "{\"days\":{}}");
    Log::Capture log;
    TavirelModel& model = rig.make();
    ASSERT_TRUE(model.settingsKeptAside());
    EXPECT_EQ(*model.settingsKeptAside(),
        "Tavirel could not read its stored statistics, so they started empty. The damaged copy is kept in the settings.");
    EXPECT_FALSE(model.settingsKeptAside()->contains("data value"));
    EXPECT_TRUE(log.contains("Failed to decode usage stats, resetting: the stored value is not a data value"));
    EXPECT_EQ(model.settingsKeptAsideTitleText(), "Statistics Reset");
    EXPECT_EQ(rig.defaults.values.stringValue("usageStats.v1.corrupt-20250331T120000Z"), "{\"days\":{}}");
    model.dismissSettingsKeptAside();
    EXPECT_FALSE(model.settingsKeptAside());

    ModelRig deleted;
    deleted.defaults.values.setString("usageStats.v1", "{\"days\":{}}");
    TavirelModel& again = deleted.make();
    ASSERT_TRUE(again.settingsKeptAside());
    again.statsStore().reset();
    EXPECT_FALSE(again.settingsKeptAside()) << "the copy it told of is gone";

    ModelRig plain;
    EXPECT_EQ(plain.make().settingsKeptAsideTitleText(), "Settings Reset");
}

// Statistics that could be neither read nor kept aside stay where they were: the card says so at
// start, with what kept the copy out, and goes once Delete All Statistics has removed them.
TEST(TavirelModelSettings, StatisticsThatCouldNotBeKeptAsideAreSaidUntilDeleted)
{
    ModelRig rig;
    rig.defaults.values.setString("usageStats.v1", "{\"days\":{}}");
    rig.defaults.moveRefused = QStringLiteral("most of the file is the setting \u201cleftCustomShortcut\u201d (924 KB)");
    TavirelModel& model = rig.make();
    ASSERT_TRUE(model.settingsKeptAside());
    EXPECT_EQ(*model.settingsKeptAside(),
        "Tavirel could not read its stored statistics, so they started empty, and could not keep a copy of them "
        "aside: most of the file is the setting \u201cleftCustomShortcut\u201d (924 KB). They stay in the settings as "
        "they are, and the statistics counted from now on are not saved until Delete All Statistics\u2026 in the "
        "settings removes them.");
    EXPECT_EQ(model.settingsKeptAsideTitleText(), "Statistics Reset");
    EXPECT_TRUE(rig.defaults.values.contains("usageStats.v1")) << "the record stays under its own key";
    rig.defaults.failure = Defaults::WriteProblem { "/home/u/s.json", "No space left on device" };
    model.statsStore().reset();
    EXPECT_TRUE(model.settingsKeptAside()) << "a Delete that did not reach the disk leaves the record, and the card";
    rig.defaults.failure.reset();
    model.statsStore().reset();
    EXPECT_FALSE(model.settingsKeptAside()) << "the record it told of is gone";
}

// The card names what was moved aside, and says so too when nothing could be moved.
TEST(TavirelModelSettings, TheKeptAsideCardNamesWhatWasThere)
{
    const QString file = "/home/u/.config/tavirel/com.kestrune.tavirel.json";
    const QString aside = file + ".corrupt-20261215T041023Z";
    const struct {
        Defaults::KeptAside kept;
        const char* ending;
    } cases[] = {
        { { file, aside, "it is a folder, not a regular file", "folder", { } },
          "The folder was kept as /home/u/.config/tavirel/com.kestrune.tavirel.json.corrupt-20261215T041023Z." },
        { { file, aside, "it is a named pipe, not a regular file", "named pipe", { } },
          "The named pipe was kept as /home/u/.config/tavirel/com.kestrune.tavirel.json.corrupt-20261215T041023Z." },
        { { file, aside, "it is a device, not a regular file", "device", { } },
          "The device was kept as /home/u/.config/tavirel/com.kestrune.tavirel.json.corrupt-20261215T041023Z." },
        { { file, { }, "Permission denied", "file", "Permission denied" },
          "The file could not be moved aside (Permission denied), so it is left as it is, and nothing is saved until "
          "Tavirel quits." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ending);
        ModelRig rig;
        rig.defaults.kept = c.kept;
        TavirelModel& model = rig.make();
        ASSERT_TRUE(model.settingsKeptAside());
        EXPECT_TRUE(model.settingsKeptAside()->endsWith(QString::fromUtf8(c.ending))) << model.settingsKeptAside()->toStdString();
        EXPECT_TRUE(model.settingsKeptAside()->startsWith("Tavirel could not use its settings file " + file + " ("
            + c.kept.reason + "), so it started with the default settings and statistics."));
    }
}

// The login item is what starts Tavirel at login, whatever the settings file says (a run that saved
// nothing may have written it, the desktop's session settings may have switched it off): the switch
// shows it at construction, with no error, and the stored value follows. Only where the item cannot
// tell does the stored value stand. Nothing calls the item.
TEST(TavirelModelSettings, TheLoginItemIsWhatTheSwitchShowsAtConstruction)
{
    const struct {
        std::optional<bool> stored;
        std::optional<bool> registered; // nothing: the item cannot tell
        bool shows;
    } cases[] = {
        { true, false, false },
        { false, true, true },
        { std::nullopt, true, true },
        { true, true, true },
        { false, false, false },
        { std::nullopt, false, false },
        { true, std::nullopt, true },
        { false, std::nullopt, false },
        { std::nullopt, std::nullopt, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "stored " << (c.stored ? (*c.stored ? "on" : "off") : "nothing") << ", item "
                                          << (c.registered ? (*c.registered ? "on" : "off") : "unknown"));
        ModelRig rig;
        if (c.stored)
            rig.defaults.values.setBool("launchAtLogin", *c.stored);
        if (c.registered)
            rig.loginItem->registered = *c.registered;
        else
            rig.login = std::make_shared<RefusingItem>(std::nullopt);
        TavirelModel& model = rig.make();
        EXPECT_EQ(model.launchAtLogin(), c.shows);
        EXPECT_FALSE(model.launchAtLoginError()) << "nothing failed";
        EXPECT_EQ(rig.loginItem->calls, 0);
        const bool differs = c.shows != c.stored.value_or(false);
        EXPECT_EQ(rig.defaults.writesOf("launchAtLogin"), differs ? 1 : 0) << "written only where it was not what holds";
        if (c.stored || differs) {
            EXPECT_EQ(rig.defaults.values.boolValue("launchAtLogin"), c.shows);
        }
    }
}

// A login item whose state cannot be read (its folder is another user's), which says why and how to try
// again with the switch showing on or off; changes go through.
struct UnreadableItem final : LoginItem {
    void registerItem() override { ++turns; }
    void unregisterItem() override { ++turns; }
    std::optional<bool> isRegistered() const override { return std::nullopt; }
    std::optional<LoginItemError> unreadable(bool shownOn) const override
    {
        return LoginItemError(LoginItemError::Code::notRead, "/x/t.desktop", "its folder /x belongs to the user bob, not to you",
            shownOn ? "Then turn the switch off and on." : "Then turn it on.");
    }
    int turns = 0;
};

// Where the login item cannot be read, the switch shows the stored setting and says so under it from the
// start, in the item's own words for the position shown; the console says it too. Nothing is written or
// turned for it, and the words go with the first change that works.
TEST(TavirelModelSettings, WhereTheLoginItemCannotBeReadTheSwitchSaysSoFromTheStart)
{
    for (const std::optional<bool> stored : { std::optional<bool>(true), std::optional<bool>(false), std::optional<bool>() }) {
        SCOPED_TRACE(stored ? (*stored ? "stored on" : "stored off") : "nothing stored");
        ModelRig rig;
        if (stored)
            rig.defaults.values.setBool("launchAtLogin", *stored);
        auto item = std::make_shared<UnreadableItem>();
        rig.login = item;
        Log::Capture console;
        TavirelModel& model = rig.make();
        const bool shown = stored.value_or(false);
        EXPECT_EQ(model.launchAtLogin(), shown);
        const QString said = QStringLiteral("The login item /x/t.desktop cannot be read: its folder /x belongs to the user bob, not to you. ")
            + (shown ? "Then turn the switch off and on." : "Then turn it on.");
        EXPECT_EQ(model.launchAtLoginError(), "Launch at login cannot be checked: " + said);
        EXPECT_TRUE(console.contains("Tavirel cannot tell whether it starts at login: " + said)) << console.lines().join('\n').toStdString();
        EXPECT_EQ(rig.defaults.writesOf("launchAtLogin"), 0);
        EXPECT_EQ(item->turns, 0);

        model.setLaunchAtLogin(!shown);
        EXPECT_EQ(item->turns, 1);
        EXPECT_FALSE(model.launchAtLoginError()) << "a change that worked";
    }
}

TEST(TavirelModelSettings, StartRunsOnceAndACelebrationPreviewFollowsTheEnvironment)
{
    const struct {
        const char* value; // nullptr: unset
        std::vector<int64_t> shown;
    } cases[] = {
        { "1000", { 1000 } },
        { "-5", { -5 } },
        { "+7", { 7 } },
        { "abc", { } },
        { "", { } },
        { " 100", { } },
        { "100x", { } },
        { "0x10", { } },
        { nullptr, { } },
    };
    for (const auto& c : cases) {
        if (c.value)
            qputenv("TAVIREL_CELEBRATE", c.value);
        else
            qunsetenv("TAVIREL_CELEBRATE");
        ModelRig rig;
        TavirelModel& model = rig.make();
        model.start();
        model.start();
        EXPECT_TRUE(model.didStart());
        rig.scheduler.advance(1.19);
        EXPECT_TRUE(rig.celebrations->celebrations.empty());
        rig.scheduler.advance(0.01);
        std::vector<int64_t> shown;
        for (const auto& s : rig.celebrations->celebrations)
            shown.push_back(s.milestone);
        EXPECT_EQ(shown, c.shown) << (c.value ? c.value : "unset");
    }
    qunsetenv("TAVIREL_CELEBRATE");
}

TEST(TavirelModelSettings, ASecondStartStartsNothingTwice)
{
    ModelRig rig;
    rig.privacy->accessibilityTrusted = true;
    TavirelModel& model = rig.make();
    model.start();
    const int taps = rig.tap.createCount();
    const size_t pending = rig.scheduler.pendingCount();
    model.start();
    EXPECT_EQ(rig.tap.createCount(), taps);
    EXPECT_EQ(rig.scheduler.pendingCount(), pending);
    EXPECT_TRUE(model.hasPermissionRefreshTimer());
}

TEST(TavirelModelSettings, TheUILabModelIsSeededFixedAndKeepsToItsOwnSuite)
{
    const struct {
        const char* controlTarget;
        const char* appearance;
        ControlTarget expectedTarget;
        HUDAppearanceMode expectedAppearance;
    } cases[] = {
        { "brightness", "solid", ControlTarget::brightness, HUDAppearanceMode::solid },
        { "Brightness", "glass", ControlTarget::volume, HUDAppearanceMode::clearLiquidGlass },
        { nullptr, nullptr, ControlTarget::volume, HUDAppearanceMode::clearLiquidGlass },
    };
    for (const auto& c : cases) {
        c.controlTarget ? qputenv("TAVIREL_UI_LAB_CONTROL_TARGET", c.controlTarget) : qunsetenv("TAVIREL_UI_LAB_CONTROL_TARGET");
        c.appearance ? qputenv("TAVIREL_UI_LAB_HUD_APPEARANCE", c.appearance) : qunsetenv("TAVIREL_UI_LAB_HUD_APPEARANCE");
        VirtualScheduler scheduler;
        FixedClock clock(localInstant(2025, 3, 31, 12));
        auto hud = std::make_shared<MemoryFloatingOverlay>();
        auto lab = TavirelModel::makeUILabModel(scheduler, clock, hud);
        EXPECT_EQ(lab->controlTarget(), c.expectedTarget);
        EXPECT_EQ(lab->hudAppearance(), c.expectedAppearance);
        EXPECT_EQ(hud->appearance(), c.expectedAppearance);
        EXPECT_EQ(lab->sensitivity(), SensitivityLevel::low);
        EXPECT_TRUE(lab->launchAtLogin());
        EXPECT_FALSE(lab->launchAtLoginError());
        EXPECT_EQ(lab->volumePercent(), 49);
        EXPECT_EQ(lab->brightnessPercent(), 50);
        EXPECT_FALSE(lab->isMuted());
        EXPECT_FALSE(lab->didStart());
        EXPECT_EQ(lab->leftCustomShortcut(), QString("ctrl+["));
    }
    qunsetenv("TAVIREL_UI_LAB_CONTROL_TARGET");
    qunsetenv("TAVIREL_UI_LAB_HUD_APPEARANCE");
    EXPECT_TRUE(TavirelModel::uiLabSuiteName().startsWith("com.kestrune.tavirel.ui-lab."));
    EXPECT_TRUE(TavirelModel::uiLabSuiteName().endsWith(QString::number(QCoreApplication::applicationPid())));

    // Its commands reach its own in-memory services.
    VirtualScheduler scheduler;
    FixedClock clock(localInstant(2025, 3, 31, 12));
    auto lab = TavirelModel::makeUILabModel(scheduler, clock);
    lab->setVolumePercent(63);
    EXPECT_EQ(lab->volumePercent(), 63);
}

} // namespace
