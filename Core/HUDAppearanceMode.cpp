/*
 * Reads a HUDAppearanceMode back from its stored name through caseFromStoredName.
 */
#include "Core/HUDAppearanceMode.h"

namespace tavirel {

std::optional<HUDAppearanceMode> hudAppearanceModeFromStoredName(std::string_view name)
{
    return caseFromStoredName<HUDAppearanceMode>(name);
}

} // namespace tavirel
