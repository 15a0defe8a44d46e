/*
 * Derives the popover's progress fraction from the downloading or extracting case of the update
 * state.
 */
#include "Core/UpdatePresentationState.h"

#include <algorithm>
#include <cmath>

namespace tavirel {

namespace {

std::optional<double> pinned(double fraction)
{
    // NaN would pass through std::min and std::max unchanged, so it becomes no progress.
    if (std::isnan(fraction))
        return std::nullopt;
    return std::min(std::max(fraction, 0.0), 1.0);
}

} // namespace

std::optional<double> UpdatePresentationState::progress() const
{
    if (const auto* downloading = get<Downloading>()) {
        // An unknown or zero expected size gives nothing rather than dividing by zero; more
        // received than expected pins to 1.
        if (!downloading->expectedBytes || *downloading->expectedBytes == 0)
            return std::nullopt;
        return pinned(static_cast<double>(downloading->receivedBytes) / static_cast<double>(*downloading->expectedBytes));
    }
    if (const auto* extracting = get<Extracting>()) {
        if (!extracting->progress)
            return std::nullopt;
        return pinned(*extracting->progress);
    }
    return std::nullopt;
}

} // namespace tavirel
