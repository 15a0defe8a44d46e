#pragma once

#include "Platform/Update/UpdateBuildConfiguration.h"

#include <optional>
#include <string>

namespace tavirel {

// The feed address of each update channel, fixed when the program is built; none where the build
// names no feed. The beta channel never borrows the stable address.
struct UpdateFeedAddresses {
    std::optional<std::string> stable;
    std::optional<std::string> beta;

    // The addresses this build was configured with.
    static UpdateFeedAddresses fromBuild()
    {
        const auto named = [](const char* address) {
            return *address ? std::optional<std::string>(address) : std::nullopt;
        };
        return { named(UpdateBuildConfiguration::stableFeedAddress), named(UpdateBuildConfiguration::betaFeedAddress) };
    }
};

} // namespace tavirel
