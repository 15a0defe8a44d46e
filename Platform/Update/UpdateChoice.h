#pragma once

namespace tavirel {

// The answer to an engine request that waits for the user: go on and install, leave it for now, or
// never offer this version again.
enum class UpdateChoice { install, dismiss, skip };

} // namespace tavirel
