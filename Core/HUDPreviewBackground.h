#pragma once

#include "Core/StoredEnum.h"

#include <array>
#include <string_view>

namespace tavirel {

// The backdrop of the UI lab's HUD preview, and the colour scheme it puts the HUD in.
enum class HUDPreviewBackground { dark, light };

template <>
constexpr auto allCases<HUDPreviewBackground>()
{
    return std::array { HUDPreviewBackground::dark, HUDPreviewBackground::light };
}

constexpr std::string_view storedName(HUDPreviewBackground background)
{
    return background == HUDPreviewBackground::dark ? "dark" : "light";
}

} // namespace tavirel
