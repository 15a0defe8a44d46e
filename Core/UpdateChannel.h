#pragma once

#include "Core/StoredEnum.h"
#include "Core/StoredKeys.h"

#include <array>
#include <optional>
#include <string_view>

namespace tavirel {

// Which update feed the program follows.
enum class UpdateChannel { stable, beta };

template <>
constexpr auto allCases<UpdateChannel>()
{
    return std::array { UpdateChannel::stable, UpdateChannel::beta };
}

// The settings key under which the chosen channel's stored name is kept.
inline constexpr std::string_view updateChannelDefaultsKey = StoredKeys::updateChannel;

constexpr std::string_view storedName(UpdateChannel channel)
{
    return channel == UpdateChannel::stable ? "stable" : "beta";
}
constexpr std::string_view title(UpdateChannel channel)
{
    return channel == UpdateChannel::stable ? "Stable" : "Beta";
}

// Exactly "stable" or "beta"; anything else is nothing, and the caller falls back to stable.
std::optional<UpdateChannel> updateChannelFromStoredName(std::string_view name);

} // namespace tavirel
