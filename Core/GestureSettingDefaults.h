/*
 * Every default is a static constexpr member, read at compile time with no instance. The
 * modifier's action pair and shortcuts mirror the plain ones.
 */
#pragma once

#include "Core/ControlTarget.h"
#include "Core/ModifierKey.h"
#include "Core/SensitivityLevel.h"
#include "Core/ThreeFingerActivation.h"
#include "Core/ThreeFingerGestureAction.h"
#include "Core/ZeriAction.h"

namespace tavirel {

// The default of every gesture setting: what the settings file means when it holds no value for the
// setting. Held here alone, and read by the model.
struct GestureSettingDefaults {
    static constexpr bool isEnabled = true;
    static constexpr SensitivityLevel sensitivity = SensitivityLevel::medium;
    // Plain rotation drives volume while the modifier's target is brightness, so both continuous
    // targets are reachable without changing settings.
    static constexpr ControlTarget controlTarget = ControlTarget::volume;
    static constexpr bool modifierEnabled = true;
    static constexpr ModifierKey modifierKey = ModifierKey::alt;
    static constexpr ControlTarget modifierTarget = ControlTarget::brightness;
    // The modifier variants below repeat these actions and shortcuts, so holding the modifier in
    // actions mode behaves alike until changed.
    static constexpr ZeriAction leftAction = ZeriAction::arrowLeft;
    static constexpr ZeriAction rightAction = ZeriAction::arrowRight;
    static constexpr const char* leftCustomShortcut = "ctrl+[";
    static constexpr const char* rightCustomShortcut = "ctrl+]";
    static constexpr ZeriAction modifierLeftAction = ZeriAction::arrowLeft;
    static constexpr ZeriAction modifierRightAction = ZeriAction::arrowRight;
    static constexpr const char* modifierLeftCustomShortcut = "ctrl+[";
    static constexpr const char* modifierRightCustomShortcut = "ctrl+]";
    static constexpr bool playPauseEnabled = true;
    // By default a three-finger click toggles play and pause.
    static constexpr ThreeFingerActivation threeFingerActivation = ThreeFingerActivation::click;
    static constexpr ThreeFingerAction threeFingerAction = ThreeFingerAction::playPause;
    static constexpr const char* threeFingerCustomShortcut = "ctrl+space";
};

} // namespace tavirel
