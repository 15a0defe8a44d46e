/*
 * Builds the service's error values: each named constructor fixes a kind and a status, and the
 * private constructor renders the text once, so what() can return a pointer into a member string
 * that lives as long as the error.
 */
#include "Services/SystemVolumeServiceError.h"

namespace tavirel {

namespace {

std::string textOf(SystemVolumeServiceError::Kind kind, int32_t status)
{
    switch (kind) {
    case SystemVolumeServiceError::Kind::audioHardwareError:
        return "audioHardwareError(" + std::to_string(status) + ")";
    case SystemVolumeServiceError::Kind::noDefaultOutputDevice:
        return "noDefaultOutputDevice";
    case SystemVolumeServiceError::Kind::propertyUnavailable:
        return "propertyUnavailable";
    }
    // Reached only for a value outside the three enumerators; the text is then empty.
    return { };
}

} // namespace

SystemVolumeServiceError::SystemVolumeServiceError(Kind kind, int32_t status)
    : kind_(kind)
    , status_(status)
    , text_(textOf(kind, status))
{
}

SystemVolumeServiceError SystemVolumeServiceError::audioHardwareError(int32_t status)
{
    return SystemVolumeServiceError(Kind::audioHardwareError, status);
}

SystemVolumeServiceError SystemVolumeServiceError::noDefaultOutputDevice()
{
    return SystemVolumeServiceError(Kind::noDefaultOutputDevice, 0);
}

SystemVolumeServiceError SystemVolumeServiceError::propertyUnavailable()
{
    return SystemVolumeServiceError(Kind::propertyUnavailable, 0);
}

} // namespace tavirel
