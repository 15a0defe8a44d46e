#pragma once

#include "Platform/Display/DisplayGamma.h"
#include "Platform/Touchpad/EvdevRecording.h"
#include "Platform/Input/FakeClickTap.h"
#include "Platform/Input/FakeInputMonitors.h"
#include "Platform/Keys/KeyEvents.h"
#include "Platform/Audio/MemoryAudioObjects.h"
#include "support/LaptopDisplays.h"
#include "Platform/Touchpad/ReplayMultitouchDevices.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Session/ScreenLock.h"
#include "Platform/Session/Workspace.h"
#include "Services/BrightnessService.h"
#include "Services/GestureMonitor.h"
#include "Services/HapticFeedbackService.h"
#include "Services/SystemVolumeService.h"

#include <QCoreApplication>

#include <cstdio>
#include <deque>
#include <string>
#include <vector>
#include "Platform/Keys/MemoryKeyEvents.h"
#include "Platform/Session/FakeWorkspace.h"
#include "Platform/Session/MemoryScreenLock.h"
#include "Platform/Settings/MemoryDefaults.h"
#include "Platform/Time/ManualUptime.h"

namespace tavirel::test {

// Detents played, in order.
class RecordingHaptics final : public HapticFeedbackPerforming {
public:
    explicit RecordingHaptics(std::vector<HapticDetent::Strength>* played) : played_(played) { }
    void perform(HapticDetent::Strength strength) override { played_->push_back(strength); }

private:
    std::vector<HapticDetent::Strength>* played_;
};

// Main-loop work on a clock the test moves by hand: next turns run when the test says so. The gesture
// monitor only defers work to the next turn; timers are not part of its road.
class ClockScheduler final : public Scheduler {
public:
    explicit ClockScheduler(ManualUptime& clock) : clock_(clock) { }
    ScheduledToken after(double, std::function<void()>) override { return nullptr; }
    ScheduledToken every(double, double, std::function<void()>) override { return nullptr; }
    void nextTurn(std::function<void()> work) override { turns_.push_back(std::move(work)); }
    const Uptime& uptime() const override { return clock_; }

    void runNextTurns()
    {
        while (!turns_.empty()) {
            auto work = std::move(turns_.front());
            turns_.pop_front();
            work();
        }
    }
    size_t pendingTurns() const { return turns_.size(); }

private:
    ManualUptime& clock_;
    std::deque<std::function<void()>> turns_;
};

// A gesture monitor over in-memory platform layers and services, with every output written down as
// one line in `outputs`, in order.
// The laptop's displays come from LaptopDisplays (panel with a backlight, external screen to its right).
struct GestureMonitorHarness : LaptopDisplays {
    // `touchpadRecordings` are touchpads present from the start; `audioObjects` replaces the in-memory
    // sound server.
    explicit GestureMonitorHarness(std::vector<EvdevRecording> touchpadRecordings = { },
        std::shared_ptr<AudioObjects> audioObjects = nullptr)
    {
        for (EvdevRecording& recording : touchpadRecordings)
            touchpads.plugIn(std::move(recording));
        if (audioObjects) {
            audio = std::move(audioObjects);
        } else {
            auto memory = std::make_shared<MemoryAudioObjects>();
            speaker = memory->addOutputDevice(0.5f, false);
            memory->setDefaultOutputDeviceSilently(speaker);
            memoryAudio = memory;
            audio = memory;
        }
        volume = std::make_shared<SystemVolumeService>(audio);
        brightness = std::make_shared<BrightnessService>(defaults, layers());
        GestureMonitor::Platform platform { &inputs, &workspace, &tap, &touchpads, &scheduler, keys, screenLock };
        monitor = std::make_unique<GestureMonitor>(volume, brightness, std::make_unique<RecordingHaptics>(&detents),
            [this] { return trusted; }, platform);
        recordOutputs();
    }

    ~GestureMonitorHarness()
    {
        if (monitor)
            monitor->stop();
    }

    void recordOutputs()
    {
        monitor->onThreeFinger = [this](ThreeFingerAction action) { note("threeFinger %s", std::string(storedName(action)).c_str()); };
        monitor->onAction = [this](const QString& name) { note("action %s", name.toStdString().c_str()); };
        monitor->onAdjustment = [this](ControlTarget target, double change, bool viaModifier) {
            note("adjust %s %.2f%s", std::string(storedName(target)).c_str(), change, viaModifier ? " modifier" : "");
            changes.push_back(change);
        };
        monitor->onVolumeChanged = [this](const OverlaySnapshot& s) {
            note("level %s %.3f%s", std::string(storedName(s.target)).c_str(), s.level, s.isMuted ? " muted" : "");
            snapshots.push_back(s);
        };
        monitor->onInputActivity = [this](const QString& source) { note("input %s", source.toStdString().c_str()); };
        monitor->onBackendChanged = [this] { ++backendChanges; };
    }

    template<typename... Args>
    void note(const char* format, Args... args)
    {
        char line[160];
        std::snprintf(line, sizeof line, format, args...);
        outputs.emplace_back(line);
    }

    // The speaker's whole-device volume as stored.
    float speakerVolume() const
    {
        return *memoryAudio->floatValue(speaker, SystemVolumeService::propertyAddress(AudioObjectConstants::volumeScalar, 0));
    }
    // Reads of the speaker's volume since the last clearCalls().
    int volumeReads() const
    {
        int reads = 0;
        for (const auto& call : memoryAudio->calls())
            reads += call.call == MemoryAudioObjects::Call::getPropertyData && call.object == speaker
                && call.address.selector == AudioObjectConstants::volumeScalar;
        return reads;
    }
    // Play/pause key presses posted (a press is a down and an up).
    int playPausePresses() const { return static_cast<int>(keys->postedSystemEvents().size()) / 2; }
    // Handles what other threads handed to the main thread.
    static void processMainQueue() { QCoreApplication::processEvents(); }

    ManualUptime clock { 1000.0 };
    ClockScheduler scheduler { clock };
    FakeInputMonitors inputs;
    FakeWorkspace workspace;
    FakeClickTap tap;
    ReplayMultitouchDevices touchpads { &clock, 1000.0 };
    std::shared_ptr<MemoryKeyEvents> keys = std::make_shared<MemoryKeyEvents>();
    std::shared_ptr<MemoryScreenLock> screenLock = std::make_shared<MemoryScreenLock>();
    std::shared_ptr<AudioObjects> audio;
    std::shared_ptr<MemoryAudioObjects> memoryAudio;
    AudioObjectID speaker = 0;
    std::shared_ptr<SystemVolumeService> volume;
    MemoryDefaults defaults;
    std::shared_ptr<BrightnessService> brightness;
    std::vector<HapticDetent::Strength> detents;
    bool trusted = true;
    std::unique_ptr<GestureMonitor> monitor;

    std::vector<std::string> outputs;
    std::vector<double> changes;
    std::vector<OverlaySnapshot> snapshots;
    int backendChanges = 0;
};

} // namespace tavirel::test
