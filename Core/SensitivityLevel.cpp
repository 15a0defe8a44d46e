/*
 * Turns a stored settings name back into its sensitivity case, on exact match only.
 */
#include "Core/SensitivityLevel.h"

namespace tavirel {

std::optional<SensitivityLevel> sensitivityLevelFromStoredName(std::string_view name)
{
    return caseFromStoredName<SensitivityLevel>(name);
}

} // namespace tavirel
