#pragma once

#include <optional>

namespace tavirel {

// One haptic detent: where on the 0…1 scale it lies and how strongly it plays.
struct HapticDetent {
    enum class Strength { subtle, strong };

    float level = 0;
    Strength strength = Strength::subtle;

    friend bool operator==(const HapticDetent&, const HapticDetent&) = default;
};

// Decides which detent, if any, one change of a level plays. The scale has a detent at every tenth; the
// ends are strong, the inner nine subtle. A detent that just played stays silent until a later change
// starts at least `rearmDistance` away from it, so resting on a detent and jittering does not buzz.
class HapticDetentTracker {
public:
    static constexpr float rearmDistance = 0.03f;

    // Both values are clamped to 0…1 first. Returns the one detent the change reached or crossed: an end
    // if one was reached, else the one nearest the new value.
    std::optional<HapticDetent> feedback(float previousValue, float newValue);

    // The step (0…10) of the last detent played while it is still silent.
    std::optional<int> suppressedStep() const { return suppressedStep_; }

private:
    std::optional<int> suppressedStep_;
};

} // namespace tavirel
