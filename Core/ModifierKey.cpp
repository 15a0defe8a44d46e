#include "Core/ModifierKey.h"

namespace tavirel {

std::string displayLabel(ModifierKey key)
{
    std::string label(symbol(key));
    label += ' ';
    label += title(key);
    return label;
}

std::optional<ModifierKey> modifierKeyFromStoredName(std::string_view name)
{
    return caseFromStoredName<ModifierKey>(name);
}

} // namespace tavirel
