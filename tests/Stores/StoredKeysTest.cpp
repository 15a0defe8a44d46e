#include "Core/StoredKeys.h"

#include "Platform/Update/LinuxUpdateEngine.h"
#include "Services/AppearancePreferences.h"
#include "Services/UpdaterService.h"
#include "support/MinisignTestKey.h"
#include "support/ModelRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace tavirel;
using tavirel::test::ModelRig;

namespace {

bool isOwn(const QString& key)
{
    const QByteArray utf8 = key.toUtf8();
    return StoredKeys::isOwn(std::string_view(utf8.constData(), size_t(utf8.size())));
}

} // namespace

// Every key the program writes is one of this version's own, so that none gives way near the size bound
// as another version's would: each writer is driven here through what it stores (every setting, the
// tour, the shortcut words, the statistics and a damaged record kept aside, a display's gamma level, the
// glass preference, the update channel and the update found, the update check's own), and each key
// it wrote must stand in the list. Every listed key is written by one of them, so the list holds no
// stale key either.
TEST(StoredKeys, EveryKeyTheProgramWritesIsInTheList)
{
    ModelRig rig;
    rig.defaults.values.setData(QString::fromLatin1(StoredKeys::usageStats), "damaged");
    TavirelModel& model = rig.make();
    model.setIsEnabled(false);
    model.setShowOverlay(false);
    model.setShowSystemControlOverlays(true);
    model.setOverlayPosition(OverlayPosition::top);
    model.setHudAppearance(HUDAppearanceMode::solid);
    model.setSensitivity(SensitivityLevel::high);
    model.setControlTarget(ControlTarget::brightness);
    model.setModifierEnabled(false);
    model.setModifierKey(ModifierKey::shift);
    model.setModifierTarget(ControlTarget::volume);
    model.setLeftAction(ZeriAction::customShortcut);
    model.setRightAction(ZeriAction::customShortcut);
    model.setLeftCustomShortcut(QStringLiteral("ctrl+["));
    model.setRightCustomShortcut(QStringLiteral("ctrl+]"));
    model.setModifierLeftAction(ZeriAction::customShortcut);
    model.setModifierRightAction(ZeriAction::customShortcut);
    model.setModifierLeftCustomShortcut(QStringLiteral("ctrl+shift+["));
    model.setModifierRightCustomShortcut(QStringLiteral("ctrl+shift+]"));
    model.setPlayPauseEnabled(false);
    model.setThreeFingerActivation(ThreeFingerActivation::tap);
    model.setThreeFingerAction(ThreeFingerAction::customShortcut);
    model.setThreeFingerCustomShortcut(QStringLiteral("ctrl+space"));
    model.setLaunchAtLogin(true);
    model.persistOnboardingStep(OnboardingStep::modifier);
    model.completeOnboarding();
    model.statsStore().recordAction();
    model.statsStore().saveNow();

    // A display without a backlight: its level is stored by connector name.
    BrightnessService brightness(rig.defaults, rig.layers());
    rig.displays->pointer = QPoint(2000, 100);
    brightness.setLevel(0.4f);

    AppearancePreferences appearance(rig.defaults);
    appearance.setLiquidGlassEnabled(false);

    LinuxUpdateEngine::Configuration configuration;
    configuration.currentVersion = "10";
    configuration.publicKey = test::MinisignTestKey().publicKey();
    UpdaterService::Environment environment;
    environment.makeEngine = [&](UpdateEngineDelegate& delegate) {
        return std::make_unique<LinuxUpdateEngine>(delegate, configuration, rig.scheduler, rig.clock, rig.defaults);
    };
    // A stable feed that is not HTTPS: a check ends before any connection.
    environment.feedAddresses.stable = "http://updates.example/stable.json";
    environment.feedAddresses.beta = "https://updates.example/beta.json";
    UpdaterService updates(true, rig.defaults, std::move(environment), std::nullopt, std::nullopt, "10");
    // Refused at its address, its time stored all the same.
    updates.checkForUpdates();
    updates.setChannel(UpdateChannel::beta);
    UpdateFeedItem item;
    item.version = "11";
    item.displayVersion = "1.1";
    updates.validUpdateFound(item);

    std::set<QString> written;
    for (const QString& write : rig.defaults.writes)
        if (write.startsWith(QStringLiteral("set ")))
            written.insert(write.mid(4));
    for (const QString& key : written)
        EXPECT_TRUE(isOwn(key)) << key.toStdString() << " is written but not listed";
    for (std::string_view key : StoredKeys::keys)
        EXPECT_TRUE(written.count(QString::fromUtf8(key.data(), qsizetype(key.size())))) << key << " is listed but not written";
    for (std::string_view prefix : StoredKeys::families) {
        const QString family = QString::fromUtf8(prefix.data(), qsizetype(prefix.size()));
        EXPECT_TRUE(std::any_of(written.begin(), written.end(), [&](const QString& key) { return key.startsWith(family); }))
            << prefix << " is listed but nothing of the family is written";
    }
}

// A family stands for the keys made from it, not for the prefix alone nor for a key it merely begins.
TEST(StoredKeys, AFamilyIsAPrefixOfMoreThanItself)
{
    EXPECT_TRUE(StoredKeys::isOwn("gammaBrightness_HDMI-1"));
    EXPECT_TRUE(StoredKeys::isOwn("usageStats.v1.corrupt-20250331T120000Z"));
    EXPECT_TRUE(StoredKeys::isOwn("usageStats.v1"));
    EXPECT_FALSE(StoredKeys::isOwn("gammaBrightness_"));
    EXPECT_FALSE(StoredKeys::isOwn("usageStats.v2"));
    EXPECT_FALSE(StoredKeys::isOwn("isEnabledLater"));
    EXPECT_FALSE(StoredKeys::isOwn(""));
}
