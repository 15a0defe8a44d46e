#pragma once

#include "Core/AvailableUpdate.h"
#include "Core/StoredEnum.h"
#include "Core/UpdatePresentationState.h"

#include <array>
#include <string_view>

namespace tavirel {

// A made-up state of the update service, so that the UI lab can show the popover's update footer
// without a real update.
enum class UIUpdatePreview { available, downloading, extracting, failed };

template <>
constexpr auto allCases<UIUpdatePreview>()
{
    return std::array { UIUpdatePreview::available, UIUpdatePreview::downloading, UIUpdatePreview::extracting,
        UIUpdatePreview::failed };
}

constexpr std::string_view storedName(UIUpdatePreview preview)
{
    constexpr std::array<std::string_view, 4> names { "available", "downloading", "extracting", "failed" };
    return names[static_cast<size_t>(preview)];
}

// The presentation state the lab's update service starts in.
UpdatePresentationState state(UIUpdatePreview preview);
// The update the lab's update service starts with: the same for every case.
AvailableUpdate update(UIUpdatePreview preview);

} // namespace tavirel
