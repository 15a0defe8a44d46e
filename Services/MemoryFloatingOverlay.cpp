/*
 * Records each overlay request as a Call carrying the position and appearance in effect after it,
 * and answers test queries by reading that log.
 */
#include "Services/MemoryFloatingOverlay.h"

namespace tavirel {

void MemoryFloatingOverlay::setPosition(OverlayPosition position)
{
    position_ = position;
    // Every record holds the state after the change, so the log alone can replay what the overlay
    // would show.
    calls.push_back({ Call::Kind::setPosition, position, appearance_, { } });
}

void MemoryFloatingOverlay::setAppearance(HUDAppearanceMode appearance)
{
    appearance_ = appearance;
    calls.push_back({ Call::Kind::setAppearance, position_, appearance, { } });
}

void MemoryFloatingOverlay::show(const OverlaySnapshot& snapshot)
{
    visible_ = true;
    calls.push_back({ Call::Kind::show, position_, appearance_, snapshot });
}

void MemoryFloatingOverlay::hide()
{
    visible_ = false;
    calls.push_back({ Call::Kind::hide, position_, appearance_, { } });
}

// Walks the log in order, so repeated shows of the same snapshot each appear.
std::vector<OverlaySnapshot> MemoryFloatingOverlay::shown() const
{
    std::vector<OverlaySnapshot> snapshots;
    for (const Call& call : calls)
        if (call.kind == Call::Kind::show)
            snapshots.push_back(call.snapshot);
    return snapshots;
}

int MemoryFloatingOverlay::hideCount() const
{
    int count = 0;
    for (const Call& call : calls)
        count += call.kind == Call::Kind::hide;
    return count;
}

} // namespace tavirel
