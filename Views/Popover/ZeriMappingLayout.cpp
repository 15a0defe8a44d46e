/*
 * Turns the gesture-mapping card's settings into plain values, with no widgets involved. It
 * decides which rows appear and in what order, the lowercase three-finger gesture text, and the
 * optional shortcut button title.
 */
#include "Views/Popover/ZeriMappingLayout.h"

namespace tavirel::ZeriMappingLayout {

std::vector<ZeriMappingElement> elements(ControlTarget target, ControlTarget modifierTarget, ThreeFingerAction threeFingerAction)
{
    using E = ZeriMappingElement;
    // The order is fixed and an optional row only ever follows its own parent row. Both targets
    // set to actions plus a custom shortcut yields all seven kinds in enum order; neither yields
    // primary, modifier, click, sensitivity.
    std::vector<E> list { E::primary };
    if (target == ControlTarget::actions)
        list.push_back(E::primaryActions);
    list.push_back(E::modifier);
    if (modifierTarget == ControlTarget::actions)
        list.push_back(E::modifierActions);
    list.push_back(E::click);
    if (customShortcut(threeFingerAction))
        list.push_back(E::clickShortcut);
    list.push_back(E::sensitivity);
    return list;
}

QString threeFingerGestureText(ThreeFingerActivation activation)
{
    // Reads the title's bytes as Latin-1 using their explicit length, then lowercases them to
    // follow the fixed prefix.
    return QStringLiteral("3-finger ") + QString::fromLatin1(title(activation).data(), qsizetype(title(activation).size())).toLower();
}

std::optional<QString> customShortcutButtonTitle(ZeriAction action, const QString& shortcut)
{
    if (action != ZeriAction::customShortcut)
        return std::nullopt;
    return shortcut.isEmpty() ? QStringLiteral("Set…") : QStringLiteral("Edit…");
}

} // namespace tavirel::ZeriMappingLayout
