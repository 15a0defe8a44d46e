#include "Core/ZeriAction.h"

namespace tavirel {

std::optional<KeyboardShortcutSpec> shortcut(ZeriAction action)
{
    const detail::ZeriActionRow& row = detail::zeriActionRows[static_cast<size_t>(action)];
    if (row.shortcutKey.empty())
        return std::nullopt;
    KeyboardShortcutModifiers modifiers;
    if (row.command)
        modifiers.insert(KeyboardShortcutModifier::command);
    if (row.shift)
        modifiers.insert(KeyboardShortcutModifier::shift);
    return KeyboardShortcutSpec(std::string(row.shortcutKey), std::move(modifiers));
}

std::optional<ZeriAction> zeriActionFromStoredName(std::string_view name)
{
    return caseFromStoredName<ZeriAction>(name);
}

} // namespace tavirel
