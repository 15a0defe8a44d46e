/*
 * Parses a stored channel name through the shared stored-enum lookup.
 */
#include "Core/UpdateChannel.h"

namespace tavirel {

std::optional<UpdateChannel> updateChannelFromStoredName(std::string_view name)
{
    return caseFromStoredName<UpdateChannel>(name);
}

} // namespace tavirel
