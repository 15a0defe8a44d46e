#pragma once

#include "Core/ControlTarget.h"
#include "Core/ThreeFingerActivation.h"
#include "Core/ThreeFingerGestureAction.h"
#include "Core/ZeriAction.h"

#include <QString>

#include <optional>
#include <vector>

namespace tavirel {

// The gesture-mapping card's row kinds, in the order they can appear.
enum class ZeriMappingElement { primary, primaryActions, modifier, modifierActions, click, clickShortcut, sensitivity };

// The card's decisions, free of widgets.
namespace ZeriMappingLayout {

// The rows for these settings: the action blocks follow their gesture rows only for the `actions`
// target, the shortcut row follows the three-finger row only for a custom shortcut. Four to seven.
std::vector<ZeriMappingElement> elements(ControlTarget target, ControlTarget modifierTarget,
                                         ThreeFingerAction threeFingerAction = ThreeFingerAction::playPause);

// "3-finger click" / "3-finger tap": the three-finger row's gesture text and its menu items.
QString threeFingerGestureText(ThreeFingerActivation activation);

// The button beside an action picker: "Set…" for a custom shortcut still empty, "Edit…" for one that
// has text, nothing for any other action.
std::optional<QString> customShortcutButtonTitle(ZeriAction action, const QString& shortcut);

} // namespace ZeriMappingLayout

} // namespace tavirel
