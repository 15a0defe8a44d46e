#pragma once

#include "Platform/Audio/MemoryAudioObjects.h"
#include "Platform/Audio/PulseAudioObjects.h"
#include "Platform/Audio/SoundServerWatch.h"
#include "Platform/Input/FakeClickTap.h"
#include "Platform/Input/FakeInputMonitors.h"
#include "Platform/Keys/KeyEvents.h"
#include "Platform/Keys/MemoryKeyEvents.h"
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
#include "Platform/Time/ManualUptime.h"
#include "Platform/Time/VirtualScheduler.h"
#include "Platform/Touchpad/MemoryHaptics.h"
#include "Platform/Touchpad/ReplayMultitouchDevices.h"
#include "Services/BrightnessService.h"
#include "Services/HapticFeedbackService.h"
#include "Services/MemoryCelebrationPresenter.h"
#include "Services/MemoryFloatingOverlay.h"
#include "Services/OnboardingNotifications.h"
#include "Services/SystemVolumeService.h"
#include "Services/UsageStatsStore.h"
#include "Stores/TavirelModel.h"
#include "support/LaptopDisplays.h"
#include "support/LocalTime.h"
#include "support/RecordingDefaults.h"

#include <QStringList>

#include <memory>

namespace tavirel::test {

// An application model over in-memory platform layers and services, virtual time, a HUD and a
// celebration that only write down what they are asked, and a notification center whose onboarding
// notifications are written down as "<name> <key>=<value>…" lines. Set anything up, then call make().
struct ModelRig : LaptopDisplays {
    ModelRig()
    {
        speaker = audio->addOutputDevice(0.5f, false);
        audio->setDefaultOutputDeviceSilently(speaker);
        for (const char* name : { OnboardingNotificationNames::tavirelDialTick, OnboardingNotificationNames::tavirelAdjustment,
                 OnboardingNotificationNames::tavirelPlayPause })
            observers.push_back(notifications.addObserver(QString::fromLatin1(name), [this, name](const QVariantMap& info) {
                QString line = QString::fromLatin1(name);
                for (auto it = info.begin(); it != info.end(); ++it)
                    line += QStringLiteral(" %1=%2").arg(it.key(), it.value().toString());
                posted << line;
            }));
    }

    ~ModelRig()
    {
        if (model && model->didStart())
            model->gestureMonitor()->stop();
    }

    TavirelModel& make()
    {
        Defaults& store = settings ? *settings : defaults;
        if (!stats)
            stats = std::make_shared<UsageStatsStore>(store, scheduler, clock);
        TavirelModel::Dependencies d;
        d.defaults = &store;
        d.volumeService = volume;
        d.brightnessService = std::make_shared<BrightnessService>(store, layers());
        d.overlayController = overlay;
        d.celebrationController = celebration;
        d.statsStore = stats;
        d.gesturePlatform = GestureMonitor::Platform { &inputs, &workspace, &tap, &touchpads, gestureScheduler, keys, screenLock };
        d.scheduler = &scheduler;
        d.hapticFeedback = std::make_unique<SystemHapticFeedbackService>(std::make_shared<MemoryHaptics>());
        d.privacyAccess = privacyAccess ? privacyAccess : privacy;
        d.loginItem = login;
        d.mediaPlayback = mediaPlayback;
        d.notificationCenter = &notifications;
        d.watchSoundServer = watchSoundServer;
        model = std::make_unique<TavirelModel>(std::move(d));
        return *model;
    }

    // The speaker's whole-device volume and mute as stored.
    float speakerVolume() const
    {
        return *audio->floatValue(speaker, SystemVolumeService::propertyAddress(AudioObjectConstants::volumeScalar, 0));
    }
    void setSpeaker(float level, bool muted)
    {
        audio->setFloat(speaker, SystemVolumeService::propertyAddress(AudioObjectConstants::volumeScalar, 0), level);
        audio->setUInt32(speaker, SystemVolumeService::propertyAddress(AudioObjectConstants::mute, 0), muted ? 1 : 0);
    }
    // Every volume element of the speaker answers `status` to reads (ok again: readable), as when the
    // sound server is gone.
    void failVolumeReads(int32_t status)
    {
        for (uint32_t element : { 0u, 1u, 2u })
            audio->failReads(speaker, SystemVolumeService::propertyAddress(AudioObjectConstants::volumeScalar, element), status);
    }
    bool speakerMuted() const
    {
        return *audio->uint32Value(speaker, SystemVolumeService::propertyAddress(AudioObjectConstants::mute, 0)) != 0;
    }

    // The session's real sound server, as the program has it: its volume through libpulse, and the
    // watch of its socket's folder.
    void useSessionSoundServer()
    {
        volume = std::make_shared<SystemVolumeService>(std::make_shared<PulseAudioObjects>());
        watchSoundServer = [](std::function<void()> onChange) -> std::unique_ptr<QObject> {
            return SoundServerWatch::create(SoundServerWatch::sessionSocketPath(), std::move(onChange));
        };
    }

    VirtualScheduler scheduler;
    // Unset: no watch of the sound server (in-memory audio has none).
    std::function<std::unique_ptr<QObject>(std::function<void()>)> watchSoundServer;
    // The gesture monitor's own scheduler; the model's by default.
    Scheduler* gestureScheduler = &scheduler;
    FixedClock clock { localInstant(2025, 3, 31, 12) };
    RecordingDefaults defaults;
    // The settings in place of `defaults` where set (a settings file on the disk).
    Defaults* settings = nullptr;
    std::shared_ptr<MemoryAudioObjects> audio = std::make_shared<MemoryAudioObjects>();
    AudioObjectID speaker = 0;
    std::shared_ptr<SystemVolumeService> volume = std::make_shared<SystemVolumeService>(audio);
    FakeInputMonitors inputs;
    FakeWorkspace workspace;
    FakeClickTap tap;
    // Recorded touchpads move this clock to each frame's time (the recording's times plus 1000 s).
    ManualUptime touchpadClock { 1000.0 };
    ReplayMultitouchDevices touchpads { &touchpadClock, 1000.0 };
    std::shared_ptr<MemoryKeyEvents> keys = std::make_shared<MemoryKeyEvents>();
    std::shared_ptr<MemoryScreenLock> screenLock = std::make_shared<MemoryScreenLock>();
    std::shared_ptr<MemoryFloatingOverlay> hud = std::make_shared<MemoryFloatingOverlay>();
    // What the model is given; the recording one unless a test puts its own.
    std::shared_ptr<FloatingOverlayControlling> overlay = hud;
    std::shared_ptr<MemoryCelebrationPresenter> celebrations = std::make_shared<MemoryCelebrationPresenter>();
    // What the model is given; the recording one unless a test puts its own.
    std::shared_ptr<CelebrationPresenting> celebration = celebrations;
    std::shared_ptr<UsageStatsStore> stats;
    std::shared_ptr<MemoryPrivacyAccess> privacy = std::make_shared<MemoryPrivacyAccess>();
    // What the model is given instead of `privacy`, when a test puts one (the real help panels).
    std::shared_ptr<PrivacyAccess> privacyAccess;
    std::shared_ptr<MemoryLoginItem> loginItem = std::make_shared<MemoryLoginItem>();
    // What the model is given; the in-memory one unless a test puts its own.
    std::shared_ptr<LoginItem> login = loginItem;
    std::shared_ptr<MemoryMediaPlayback> media = std::make_shared<MemoryMediaPlayback>();
    // What the model is given; the in-memory one unless a test puts its own.
    std::shared_ptr<MediaPlayback> mediaPlayback = media;
    NotificationCenter notifications;
    std::vector<NotificationCenter::ObserverToken> observers;
    QStringList posted;
    std::unique_ptr<TavirelModel> model;
};

} // namespace tavirel::test
