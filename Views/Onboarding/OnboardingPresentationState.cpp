/*
 * Stores the windowed flag and emits windowedChanged only when it really changes.
 */
#include "Views/Onboarding/OnboardingPresentationState.h"

namespace tavirel {

void OnboardingPresentationState::setWindowed(bool windowed)
{
    if (windowed == windowed_)
        return;
    windowed_ = windowed;
    emit windowedChanged(windowed);
}

} // namespace tavirel
