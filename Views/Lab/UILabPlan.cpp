/*
 * Turns the lab's environment switches into a UILabPlan with plain static rules. It picks the
 * surface, sizes and styles the window for it and, unless the smoke test runs, schedules the
 * target playback and keeps the snapshot path.
 */
#include "Views/Lab/UILabPlan.h"

#include "Core/OnboardingWindowGeometry.h"
#include "Core/UILabConfiguration.h"

#include <cstdlib>
#include <cstring>

namespace tavirel {

UILabSurface UILabPlan::chooseSurface(std::optional<OnboardingStep> onboardingStep, bool hudPreview, bool appKitRenderer)
{
    if (onboardingStep)
        return UILabSurface::onboarding;
    if (hudPreview)
        return UILabSurface::hudPreview;
    if (appKitRenderer)
        return UILabSurface::mockup;
    return UILabSurface::popover;
}

QSize UILabPlan::windowSizeFor(UILabSurface surface, bool windowedOnboarding, bool fullScreenOnboardingPreview)
{
    switch (surface) {
    case UILabSurface::hudPreview:
        return QSize(460, 460);
    case UILabSurface::mockup:
    case UILabSurface::popover:
        return QSize(460, 716);
    case UILabSurface::onboarding:
        break;
    }
    // Only the onboarding surface reaches here, so both flags change nothing for the other
    // surfaces; full-screen wins when both are set.
    if (fullScreenOnboardingPreview)
        return QSize(1728, 1117);
    if (windowedOnboarding)
        return QSize(int(OnboardingWindowGeometry::windowedSize.width), int(OnboardingWindowGeometry::windowedSize.height));
    return QSize(1180, 820);
}

std::vector<UILabPlan::TargetChange> UILabPlan::playbackSchedule(const std::vector<ControlTarget>& targets)
{
    std::vector<TargetChange> changes;
    for (size_t i = 0; i < targets.size(); ++i)
        changes.push_back({ firstTargetChangeDelay + double(i) * targetChangeInterval, targets[i] });
    return changes;
}

bool UILabPlan::rendersAppKitMockup()
{
    const char* renderer = std::getenv("TAVIREL_UI_RENDERER");
    // An unset variable gives false. The comparison is exact and case-sensitive, so "AppKit" also
    // gives false.
    return renderer && std::strcmp(renderer, "appkit") == 0;
}

UILabPlan UILabPlan::fromEnvironment()
{
    UILabPlan plan;
    plan.surface = chooseSurface(UILabConfiguration::onboardingStep(), UILabConfiguration::rendersHUDPreview(),
                                 rendersAppKitMockup());
    plan.windowedOnboarding = UILabConfiguration::rendersWindowedOnboarding();
    plan.windowSize = windowSizeFor(plan.surface, plan.windowedOnboarding,
                                 UILabConfiguration::rendersFullScreenOnboardingPreview());
    plan.borderless = plan.surface == UILabSurface::onboarding;
    plan.runsSmokeTest = UILabConfiguration::runsSmokeTest();
    // A smoke run leaves playback empty and snapshotPath unset, even when those switches are
    // present.
    if (!plan.runsSmokeTest) {
        plan.playback = playbackSchedule(UILabConfiguration::targetPlayback());
        plan.snapshotPath = UILabConfiguration::snapshotPath();
    }
    return plan;
}

} // namespace tavirel
