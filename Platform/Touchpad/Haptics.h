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

} // namespace tavirel
