/*
 * Maps a stored settings name back to a ControlTarget through the shared StoredEnum lookup.
 */
#include "Core/ControlTarget.h"

namespace tavirel {

std::optional<ControlTarget> controlTargetFromStoredName(std::string_view name)
{
    return caseFromStoredName<ControlTarget>(name);
}

} // namespace tavirel
