#pragma once

#include <QPalette>

namespace tavirel {

// A fixed light or dark colour scheme, whatever the desktop's theme: for surfaces that must look the
// same everywhere (previews and snapshots). The kit's named colours resolve to their light or dark
// variants against it (ZeriColor::resolve).
enum class ZeriColorScheme { light, dark };

const QPalette& zeriSchemePalette(ZeriColorScheme scheme);

} // namespace tavirel
