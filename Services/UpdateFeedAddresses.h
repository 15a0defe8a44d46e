#pragma once

#include <optional>
#include <string>

namespace tavirel {

// The feed address of each update channel, fixed when the program is built; none where the build
// names no feed. The beta channel never borrows the stable address.
struct UpdateFeedAddresses {
    std::optional<std::string> stable;
    std::optional<std::string> beta;
};

} // namespace tavirel
