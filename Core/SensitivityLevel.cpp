#include "Core/SensitivityLevel.h"

namespace tavirel {

std::optional<SensitivityLevel> sensitivityLevelFromStoredName(std::string_view name)
{
    for (SensitivityLevel level : allSensitivityLevels()) {
        if (storedName(level) == name)
            return level;
    }
    return std::nullopt;
}

} // namespace tavirel
