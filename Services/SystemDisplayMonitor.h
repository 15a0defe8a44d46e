#pragma once

#include "Core/OverlaySnapshot.h"
#include "Platform/Input/InputMonitors.h"
#include "Platform/Time/Scheduler.h"

#include <QObject>
#include <QPointF>
#include <QString>

#include <functional>
#include <optional>
#include <vector>
#include "Platform/Time/QtScheduler.h"

namespace tavirel {

// Notices volume and brightness changes made outside the program (keys, the desktop's own controls,
// other applications) so that the HUD can show them too. It polls two readers on a short timer.
// A volume change is reported whenever its whole percent or its mute state changes; a brightness
// change only when it comes within half a second of a brightness key press, and is otherwise taken
// in silently. The program's own changes are recorded into it so that polling does not echo them.
// Main thread only.
class SystemDisplayMonitor final : public QObject {
    Q_OBJECT

public:
    struct VolumeState {
        float level;
        bool isMuted;
    };
    using ReadVolume = std::function<std::optional<VolumeState>()>;
    using ReadBrightness = std::function<float()>;
    using Now = std::function<double()>;
    using OnChange = std::function<void(const OverlaySnapshot&)>;

    static constexpr double defaultInterval = 0.15;
    static constexpr double brightnessKeyWindow = 0.5;
    static constexpr int brightnessUpKey = MediaKey::brightnessUp;
    static constexpr int brightnessDownKey = MediaKey::brightnessDown;
    static constexpr int keyDownState = MediaKey::downState;

    // `now` is the clock of the key window; the poll
    // timer runs on `scheduler`; brightness keys and slider clicks come from `inputMonitors`, which
    // must outlive the watcher.
    SystemDisplayMonitor(double interval, ReadVolume readVolume, ReadBrightness readBrightness, Now now,
        OnChange onChange, Scheduler& scheduler,
        InputMonitors& inputMonitors);
    ~SystemDisplayMonitor() override;

    // Takes the current levels as known and starts polling and watching the keys; nothing when running.
    void start();
    // Stops, removes the key monitors and forgets every remembered value.
    void stop();
    bool isRunning() const { return timer_ != nullptr; }

    // A change the program made itself: its level (and mute state) become the known ones.
    void record(const OverlaySnapshot& snapshot);
    // A brightness key press (or slider interaction) at `at`, the `now` clock's time when absent.
    void recordBrightnessKeyDown(std::optional<double> at = std::nullopt);
    // Called at the end of every poll, whatever it reported: a listener that shows levels of its own
    // (the brightness that is taken in silently, say) reads them here, at the watcher's pace.
    void setPolledHandler(std::function<void()> onPolled) { onPolled_ = std::move(onPolled); }

    // A system-defined event of subtype 8 whose first data word says brightness up or down, key down.
    static bool isBrightnessKeyDown(int16_t subtype, int64_t data1);

private:
    struct PendingBrightness {
        float level;
        double observedAt;
    };

    void synchronize();
    void poll();
    void pollLevels();
    void installManualBrightnessMonitors();
    static bool differs(float a, float b);
    void reportBrightness(float level);
    static bool isSystemBrightnessControl(const std::optional<QPointF>& point);

    ReadVolume readVolume_;
    ReadBrightness readBrightness_;
    OnChange onChange_;
    std::function<void()> onPolled_;
    double interval_;
    Now now_;
    ScheduledToken timer_;
    std::vector<InputMonitors::MonitorToken> manualBrightnessMonitors_;
    std::optional<VolumeState> lastVolume_;
    std::optional<float> lastBrightness_;
    double lastBrightnessKeyDown_;
    std::optional<PendingBrightness> pendingBrightness_;

    Scheduler& scheduler_;
    InputMonitors& inputMonitors_;
};

} // namespace tavirel
