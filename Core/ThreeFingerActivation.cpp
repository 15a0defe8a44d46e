/*
 * Turns a stored settings name back into a three-finger activation, on exact match only.
 */
#include "Core/ThreeFingerActivation.h"

namespace tavirel {

std::optional<ThreeFingerActivation> threeFingerActivationFromStoredName(std::string_view name)
{
    return caseFromStoredName<ThreeFingerActivation>(name);
}

} // namespace tavirel
