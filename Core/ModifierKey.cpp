/*
 * Copies a key's title as its menu label and reads a key back from its stored name.
 */
#include "Core/ModifierKey.h"

namespace tavirel {

std::string displayLabel(ModifierKey key)
{
    return std::string(title(key));
}

std::optional<ModifierKey> modifierKeyFromStoredName(std::string_view name)
{
    return caseFromStoredName<ModifierKey>(name);
}

} // namespace tavirel
