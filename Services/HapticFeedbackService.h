#pragma once

#include "Core/HapticDetentTracker.h"
#include "Platform/Touchpad/Haptics.h"

#include <memory>

namespace tavirel {

// What plays a detent on the touchpad. The gesture monitor owns one.
class HapticFeedbackPerforming {
public:
    virtual ~HapticFeedbackPerforming() = default;
    virtual void perform(HapticDetent::Strength strength) = 0;
};

// Plays detents on the system's touchpad haptics: a strong detent as the level-change pattern, a
// subtle one as the alignment pattern, always at once. Keeps no state, reports nothing.
class SystemHapticFeedbackService final : public HapticFeedbackPerforming {
public:
    explicit SystemHapticFeedbackService(std::shared_ptr<Haptics> haptics);

    void perform(HapticDetent::Strength strength) override;

    static HapticPattern pattern(HapticDetent::Strength strength);

private:
    std::shared_ptr<Haptics> haptics_;
};

} // namespace tavirel
