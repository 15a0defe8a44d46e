/*
 * Builds a self-contained application model for the UI lab. An in-memory platform is filled with
 * fixed devices, and its defaults suite is seeded with settings before the model is made. Every
 * service the model needs is wired through Dependencies onto that platform. The platform is handed
 * to the model as keepAlive, since the suite and several gesture-platform members are passed as
 * raw addresses into it. After construction the model's volume, brightness and mute state are
 * pinned, so previews come out the same on every run.
 */
#include "Stores/TavirelModel.h"

#include "Core/StoredEnum.h"
#include "Platform/Audio/MemoryAudioObjects.h"
#include "Platform/Display/MemoryDisplayGamma.h"
#include "Platform/Display/MemoryDisplayServices.h"
#include "Platform/Display/MemoryDisplays.h"
#include "Platform/Input/FakeClickTap.h"
#include "Platform/Input/FakeInputMonitors.h"
#include "Platform/Keys/KeyEvents.h"
#include "Platform/Keys/MemoryKeyEvents.h"
#include "Platform/Locale/TextFromUtf8.h"
#include "Platform/Media/MemoryMediaPlayback.h"
#include "Platform/Notifications/NotificationCenter.h"
#include "Platform/Session/FakeWorkspace.h"
#include "Platform/Session/LoginItem.h"
#include "Platform/Session/MemoryLoginItem.h"
#include "Platform/Session/MemoryPrivacyAccess.h"
#include "Platform/Session/MemoryScreenLock.h"
#include "Platform/Session/PrivacyAccess.h"
#include "Platform/Session/ScreenLock.h"
#include "Platform/Session/Workspace.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Settings/MemoryDefaults.h"
#include "Platform/Touchpad/MemoryHaptics.h"
#include "Platform/Touchpad/ReplayMultitouchDevices.h"
#include "Services/BrightnessService.h"
#include "Services/HapticFeedbackService.h"
#include "Services/MemoryCelebrationPresenter.h"
#include "Services/MemoryFloatingOverlay.h"
#include "Services/SystemVolumeService.h"
#include "Services/UsageStatsStore.h"

#include <QCoreApplication>

namespace tavirel {

namespace {

// Everything the lab's model stands on, in memory: a laptop with its speaker at 49 %, its panel's
// backlight at 50 %, no touchpad, both permissions granted and the login item in place (the lab stores
// launch at login as on).
struct UILabPlatform {
    // Held by value, so the address of the suite given to the model and its services stays valid
    // for as long as the shared platform lives.
    MemoryDefaults suite;
    std::shared_ptr<MemoryAudioObjects> audio = std::make_shared<MemoryAudioObjects>();
    std::shared_ptr<MemoryDisplays> displays = std::make_shared<MemoryDisplays>();
    std::shared_ptr<MemoryDisplayServices> backlight = std::make_shared<MemoryDisplayServices>();
    std::shared_ptr<MemoryDisplayGamma> gamma = std::make_shared<MemoryDisplayGamma>();
    FakeInputMonitors inputs;
    FakeWorkspace workspace;
    FakeClickTap tap;
    ReplayMultitouchDevices touchpads;

    UILabPlatform()
    {
        // The new output device becomes the default without a change notice, at level 0.49, which
        // matches the 49 % the model is pinned to after construction.
        audio->setDefaultOutputDeviceSilently(audio->addOutputDevice(0.49f, false));
        // A single 1440 × 900 screen; its name "eDP-1" is also the key for the backlight level and
        // the gamma display below, which ties the three layers to the same panel.
        displays->addScreen("eDP-1", QRect(0, 0, 1440, 900));
        // The pointer sits at the screen's centre: 1440 / 2 = 720 and 900 / 2 = 450.
        displays->pointer = QPoint(720, 450);
        backlight->levels["eDP-1"] = 0.5f;
        gamma->addDisplay("eDP-1");
    }
};

// The environment's text when it is the stored name of a case of E, else the fallback's name.
template <typename E>
QString storedNameFromEnvironment(const char* variable, E fallback)
{
    const QByteArray value = qgetenv(variable);
    // Text that names no case of E gives an empty optional, and value_or puts the fallback in its
    // place, so the suite always receives a stored name of a real case.
    const auto chosen = caseFromStoredName<E>(std::string_view(value.constData(), size_t(value.size())));
    return textFromUtf8(storedName(chosen.value_or(fallback)));
}

} // namespace

QString TavirelModel::uiLabSuiteName()
{
    // The process id is added to the name, so each running lab gets its own suite name.
    return QStringLiteral("com.kestrune.tavirel.ui-lab.%1").arg(QCoreApplication::applicationPid());
}

std::unique_ptr<TavirelModel> TavirelModel::makeUILabModel(Scheduler& scheduler, const Clock& clock,
    std::shared_ptr<FloatingOverlayControlling> overlayController,
    std::shared_ptr<CelebrationPresenting> celebrationController)
{
    // Shared because it ends up in dependencies.keepAlive; the reference and raw pointers taken
    // from it below rely on the model holding that share.
    auto platform = std::make_shared<UILabPlatform>();
    Defaults& suite = platform->suite;
    // These settings are written before the model and the services given this suite are built, so
    // they are already in place when those read the suite.
    suite.setBool(QString::fromLatin1(Keys::isEnabled), true);
    suite.setBool(QString::fromLatin1(Keys::showOverlay), true);
    suite.setBool(QString::fromLatin1(Keys::showSystemControlOverlays), false);
    suite.setString(QString::fromLatin1(Keys::overlayPosition), QStringLiteral("bottom"));
    // Only the HUD appearance and the control target can be chosen per run through the
    // environment; every other setting here is fixed.
    suite.setString(QString::fromLatin1(Keys::hudAppearance),
        storedNameFromEnvironment("TAVIREL_UI_LAB_HUD_APPEARANCE", HUDAppearanceMode::clearLiquidGlass));
    suite.setString(QString::fromLatin1(Keys::sensitivity), QStringLiteral("low"));
    suite.setString(QString::fromLatin1(Keys::controlTarget),
        storedNameFromEnvironment("TAVIREL_UI_LAB_CONTROL_TARGET", ControlTarget::volume));
    suite.setBool(QString::fromLatin1(Keys::modifierEnabled), true);
    suite.setString(QString::fromLatin1(Keys::modifierKey), QStringLiteral("option"));
    suite.setString(QString::fromLatin1(Keys::modifierTarget), QStringLiteral("brightness"));
    suite.setBool(QString::fromLatin1(Keys::playPauseEnabled), true);
    suite.setString(QString::fromLatin1(Keys::threeFingerActivation), QStringLiteral("click"));
    suite.setString(QString::fromLatin1(Keys::threeFingerAction), QStringLiteral("playPause"));
    // Agrees with loginItem->registered, which is set to true below, so the stored setting and the
    // login item match.
    suite.setBool(QString::fromLatin1(Keys::launchAtLogin), true);

    auto privacy = std::make_shared<MemoryPrivacyAccess>();
    privacy->accessibilityTrusted = true;
    privacy->inputMonitoringTrusted = true;
    auto loginItem = std::make_shared<MemoryLoginItem>();
    loginItem->registered = true;

    Dependencies dependencies;
    dependencies.defaults = &suite;
    dependencies.volumeService = std::make_shared<SystemVolumeService>(platform->audio);
    // The brightness service reads the same suite as the model and stands on the platform's three
    // display layers.
    dependencies.brightnessService = std::make_shared<BrightnessService>(
        suite, BrightnessService::Layers { platform->displays, platform->backlight, platform->gamma });
    // A null controller from the caller is replaced with an in-memory one, so the model always
    // gets a controller; the celebration presenter on the next line is handled the same way.
    dependencies.overlayController = overlayController ? std::move(overlayController) : std::make_shared<MemoryFloatingOverlay>();
    dependencies.celebrationController
        = celebrationController ? std::move(celebrationController) : std::make_shared<MemoryCelebrationPresenter>();
    dependencies.statsStore = std::make_shared<UsageStatsStore>(suite, scheduler, clock);
    // The input monitors, workspace, click tap and touchpads are passed by address into the
    // platform; keepAlive keeps them alive for the model.
    dependencies.gesturePlatform = GestureMonitor::Platform { &platform->inputs, &platform->workspace, &platform->tap,
        &platform->touchpads, &scheduler, std::make_shared<MemoryKeyEvents>(), std::make_shared<MemoryScreenLock>() };
    dependencies.scheduler = &scheduler;
    dependencies.hapticFeedback = std::make_unique<SystemHapticFeedbackService>(std::make_shared<MemoryHaptics>());
    dependencies.privacyAccess = std::move(privacy);
    dependencies.loginItem = std::move(loginItem);
    dependencies.mediaPlayback = std::make_shared<MemoryMediaPlayback>();
    // The tour the lab previews listens on the program's own center.
    dependencies.notificationCenter = &NotificationCenter::defaultCenter();
    dependencies.keepAlive = platform;

    auto model = std::make_unique<TavirelModel>(std::move(dependencies));
    // Fixed levels, so previews come out the same whatever the levels were.
    model->assign(model->volumePercent_, 49);
    model->assign(model->brightnessPercent_, 50);
    model->assign(model->isMuted_, false);
    return model;
}

} // namespace tavirel
