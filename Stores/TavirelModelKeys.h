#pragma once

namespace tavirel {

// The keys the application model stores its settings under in the user defaults: each setting under its
// property name, and the tour's two keys. Apart from the model, so that what reads and writes stored
// texts of its own (the shortcut texts) names them without the model.
struct TavirelModelKeys {
    static constexpr const char* isEnabled = "isEnabled";
    static constexpr const char* showOverlay = "showOverlay";
    static constexpr const char* showSystemControlOverlays = "showSystemControlOverlays";
    static constexpr const char* overlayPosition = "overlayPosition";
    static constexpr const char* hudAppearance = "hudAppearance";
    static constexpr const char* sensitivity = "sensitivity";
    static constexpr const char* controlTarget = "controlTarget";
    static constexpr const char* modifierEnabled = "modifierEnabled";
    static constexpr const char* modifierKey = "modifierKey";
    static constexpr const char* modifierTarget = "modifierTarget";
    static constexpr const char* leftAction = "leftAction";
    static constexpr const char* rightAction = "rightAction";
    static constexpr const char* leftCustomShortcut = "leftCustomShortcut";
    static constexpr const char* rightCustomShortcut = "rightCustomShortcut";
    static constexpr const char* modifierLeftAction = "modifierLeftAction";
    static constexpr const char* modifierRightAction = "modifierRightAction";
    static constexpr const char* modifierLeftCustomShortcut = "modifierLeftCustomShortcut";
    static constexpr const char* modifierRightCustomShortcut = "modifierRightCustomShortcut";
    static constexpr const char* playPauseEnabled = "playPauseEnabled";
    static constexpr const char* threeFingerActivation = "threeFingerActivation";
    static constexpr const char* threeFingerAction = "threeFingerAction";
    static constexpr const char* threeFingerCustomShortcut = "threeFingerCustomShortcut";
    static constexpr const char* launchAtLogin = "launchAtLogin";
    static constexpr const char* hasCompletedOnboarding = "hasCompletedOnboarding";
    static constexpr const char* onboardingStep = "onboardingStep";
};

} // namespace tavirel
