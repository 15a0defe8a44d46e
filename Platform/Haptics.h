#pragma once

#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace tavirel {

// Haptic feedback patterns and when they play, numbered as the gesture code knows them.
enum class HapticPattern { generic = 0, alignment = 1, levelChange = 2 };
enum class HapticPerformanceTime { standard = 0, now = 1, drawCompleted = 2 };

// The touchpad's haptic performer. Plays or quietly does nothing; never reports. Main thread.
class Haptics {
public:
    virtual ~Haptics() = default;
    virtual void perform(HapticPattern pattern, HapticPerformanceTime time) = 0;

    static std::shared_ptr<Haptics> system();
};

// Force feedback (EV_FF) on the first touchpad that offers a rumble or periodic effect; a quiet
// no-op where none does or its node cannot be opened for writing. The device is looked for at the
// first performance and kept.
class EvdevHaptics final : public Haptics {
public:
    explicit EvdevHaptics(std::function<QStringList()> nodes = { });
    ~EvdevHaptics() override;

    void perform(HapticPattern pattern, HapticPerformanceTime time) override;
    bool hasDevice();

private:
    void open();
    bool openNode(const QString& node);

    std::function<QStringList()> nodes_;
    bool searched_ = false;
    int fd_ = -1;
    int strongEffect_ = -1;
    int subtleEffect_ = -1;
};

// For tests and the UI lab: records what was played.
class MemoryHaptics final : public Haptics {
public:
    struct Performance {
        HapticPattern pattern;
        HapticPerformanceTime time;
        bool operator==(const Performance&) const = default;
    };
    void perform(HapticPattern pattern, HapticPerformanceTime time) override { performed.push_back({ pattern, time }); }
    std::vector<Performance> performed;
};

} // namespace tavirel
