#pragma once

namespace tavirel {

// Whether the program shows as a regular application (while the tour is open) or only as its tray
// icon. The desktop has no such switch; the composition root decides what, if anything, it changes.
enum class ApplicationActivationPolicy { regular, accessory };

class OnboardingApplicationPolicy {
public:
    OnboardingApplicationPolicy() = delete;

    static constexpr ApplicationActivationPolicy activationPolicy(bool onboardingPresented)
    {
        return onboardingPresented ? ApplicationActivationPolicy::regular : ApplicationActivationPolicy::accessory;
    }
};

} // namespace tavirel
