#pragma once

#include "Core/ControlTarget.h"
#include "Core/HUDAppearanceMode.h"
#include "Core/HUDPreviewBackground.h"
#include "Core/MenuBarPage.h"
#include "Core/OnboardingStep.h"
#include "Core/OverlayPosition.h"
#include "Core/ThreeFingerActivation.h"
#include "Core/ThreeFingerGestureAction.h"
#include "Core/UIUpdatePreview.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavirel {

// The developer UI lab's switches, read from the process environment afresh at every use; nothing is
// cached and nothing is written. An on-off switch is on only for exactly "1"; an enumeration is named
// by its raw value, letter case included; a value that does not parse counts as absent.
class UILabConfiguration {
public:
    UILabConfiguration() = delete;

    // TAVIREL_UI_LAB: the lab then owns the whole run.
    static bool isEnabled();
    // TAVIREL_UI_LAB_SNAPSHOT, unchanged; the empty text counts as set.
    static std::optional<std::string> snapshotPath();
    // True while TAVIREL_UI_LAB_SNAPSHOT is set, to any value including the empty text. Glass
    // surfaces then draw their fallback look so that snapshots come out the same everywhere.
    static bool isSnapshot();
    // TAVIREL_UI_LAB_SMOKE: run the mock-up's smoke test in place of playback and snapshot.
    static bool runsSmokeTest();
    // TAVIREL_UI_LAB_TARGET_PLAYBACK: the targets named in a comma-separated list, each piece trimmed;
    // empty pieces and words that name no target are dropped.
    static std::vector<ControlTarget> targetPlayback();
    // TAVIREL_UI_LAB_HUD_PREVIEW: show the HUD preview in place of the popover.
    static bool rendersHUDPreview();
    // TAVIREL_UI_LAB_HUD_APPEARANCE; `clearLiquidGlass` when absent or invalid.
    static HUDAppearanceMode hudAppearance();
    // TAVIREL_UI_LAB_HUD_BACKGROUND; `dark` when absent or invalid.
    static HUDPreviewBackground hudPreviewBackground();
    // TAVIREL_UI_LAB_HUD_POSITION; none centres the HUD.
    static std::optional<OverlayPosition> hudPreviewPosition();
    // TAVIREL_UI_LAB_FORCE_CLEAR_FALLBACK: the preview's HUD draws the clear look without our own glass.
    static bool forcesHUDClearFallback();
    // TAVIREL_UI_LAB_ONBOARDING_STEP: a base-10 integer that is a step's raw value.
    static std::optional<OnboardingStep> onboardingStep();
    // TAVIREL_UI_LAB_ONBOARDING_WINDOWED.
    static bool rendersWindowedOnboarding();
    // TAVIREL_UI_LAB_ONBOARDING_FULLSCREEN_PREVIEW: the size of the tour's window only.
    static bool rendersFullScreenOnboardingPreview();
    // TAVIREL_UI_LAB_PAGE; `main` when absent or invalid.
    static MenuBarPage menuPage();
    // TAVIREL_UI_LAB_LIQUID_GLASS, lower-cased: "1", "true", "glass" on; "0", "false", "solid" off;
    // anything else no override.
    static std::optional<bool> liquidGlassEnabled();
    // TAVIREL_UI_LAB_THREE_FINGER_ACTION.
    static std::optional<ThreeFingerAction> threeFingerAction();
    // TAVIREL_UI_LAB_THREE_FINGER_ACTIVATION.
    static std::optional<ThreeFingerActivation> threeFingerActivation();
    // TAVIREL_UI_LAB_UPDATE_STATE.
    static std::optional<UIUpdatePreview> updatePreview();

    // The parses on their own, for the text of a variable.
    static std::vector<ControlTarget> parseTargetPlayback(std::string_view text);
    static std::optional<bool> parseLiquidGlass(std::string_view text);
};

} // namespace tavirel
