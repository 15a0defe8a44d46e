/*
 * Turns a stored name back into a three-finger action through the shared stored-enum lookup.
 */
#include "Core/ThreeFingerGestureAction.h"

namespace tavirel {

std::optional<ThreeFingerAction> threeFingerActionFromStoredName(std::string_view name)
{
    return caseFromStoredName<ThreeFingerAction>(name);
}

} // namespace tavirel
