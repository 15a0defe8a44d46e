/*
 * Looks up an action's table row by its enum value, parsing the row's shortcut text into a
 * shortcut, and maps stored names back to actions.
 */
#include "Core/ZeriAction.h"

namespace tavirel {

std::optional<KeyboardShortcutSpec> shortcut(ZeriAction action)
{
    const std::string_view text = detail::zeriActionRows[static_cast<size_t>(action)].shortcutText;
    if (text.empty())
        return std::nullopt;
    return KeyboardShortcutSpec::parse(text);
}

std::optional<ZeriAction> zeriActionFromStoredName(std::string_view name)
{
    return caseFromStoredName<ZeriAction>(name);
}

} // namespace tavirel
