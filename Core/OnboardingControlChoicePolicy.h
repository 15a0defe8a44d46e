#pragma once

#include "Core/ControlTarget.h"

#include <array>

namespace tavirel {

// Which controls the practice pages offer and the values they force on being shown: a rotation
// practised in the tour always drives a level, never actions.
class OnboardingControlChoicePolicy {
public:
    OnboardingControlChoicePolicy() = delete;

    static constexpr std::array<ControlTarget, 2> availableTargets { ControlTarget::volume, ControlTarget::brightness };

    static constexpr ControlTarget primaryTarget(ControlTarget target)
    {
        return target == ControlTarget::actions ? ControlTarget::volume : target;
    }
    static constexpr ControlTarget modifierTarget(ControlTarget target)
    {
        return target == ControlTarget::actions ? ControlTarget::brightness : target;
    }
};

} // namespace tavirel
