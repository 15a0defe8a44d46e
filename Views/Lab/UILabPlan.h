#pragma once

#include "Core/ControlTarget.h"
#include "Core/OnboardingStep.h"

#include <QSize>

#include <optional>
#include <string>
#include <vector>

namespace tavirel {

// The one surface a UI lab window shows.
enum class UILabSurface { onboarding, hudPreview, mockup, popover };

// What a UI lab run does, decided from its switches before anything is shown: the surface, the
// window's size and style, and the work that follows (the smoke test, or the target playback and the
// snapshot). Plain values, so the rules can be checked without a window.
struct UILabPlan {
    struct TargetChange {
        double delay; // seconds after the window opens
        ControlTarget target;
        bool operator==(const TargetChange&) const = default;
    };

    static constexpr double snapshotDelay = 0.8;
    static constexpr double firstTargetChangeDelay = 0.9;
    static constexpr double targetChangeInterval = 1.1;

    UILabSurface surface = UILabSurface::popover;
    QSize windowSize;
    // The tour's window has no frame and a black background; the others are titled, closable and
    // can be minimised.
    bool borderless = false;
    // The tour draws its windowed presentation.
    bool windowedOnboarding = false;
    bool runsSmokeTest = false;
    // Empty while the smoke test runs.
    std::vector<TargetChange> playback;
    // Taken snapshotDelay after the window opens; never while the smoke test runs.
    std::optional<std::string> snapshotPath;

    // First match wins: an onboarding step, then the HUD preview, then the "appkit" renderer, else
    // the popover.
    static UILabSurface chooseSurface(std::optional<OnboardingStep> onboardingStep, bool hudPreview, bool appKitRenderer);
    static QSize windowSizeFor(UILabSurface surface, bool windowedOnboarding, bool fullScreenOnboardingPreview);
    // Each target at 0.9 s + i × 1.1 s.
    static std::vector<TargetChange> playbackSchedule(const std::vector<ControlTarget>& targets);
    // TAVIREL_UI_RENDERER is exactly "appkit".
    static bool rendersAppKitMockup();
    // The plan for the switches in the environment now.
    static UILabPlan fromEnvironment();
};

} // namespace tavirel
