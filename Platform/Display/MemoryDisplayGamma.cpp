/*
 * Keeps gamma tables per display in memory, records every formula call, and tracks the table
 * before the first change and the last one written, as the X layer does per CRTC.
 */
#include "Platform/Display/MemoryDisplayGamma.h"

namespace tavirel {

void MemoryDisplayGamma::addDisplay(const DisplayID& display, size_t size)
{
    // Minimum 0, maximum 1, gamma 1: with 256 entries, entry i is i × 257, so 255 gives 65535.
    const GammaRamp::Formula identity { 0, 1, 1 };
    tables[display] = GammaRamp::fromFormula(size, identity, identity, identity);
}

int32_t MemoryDisplayGamma::setTransferByFormula(const DisplayID& display, GammaRamp::Formula red,
    GammaRamp::Formula green, GammaRamp::Formula blue)
{
    // Recorded before any check, so calls for missing or tableless displays appear too.
    formulaCalls.push_back({ display, red, green, blue });
    auto it = tables.find(display);
    if (it == tables.end())
        return noDisplay;
    // A display added with size 0 stands for an output without a table.
    if (it->second.size() == 0)
        return noGamma;
    const GammaRamp written = GammaRamp::fromFormula(it->second.size(), red, green, blue);
    // try_emplace keeps the earliest "before" for a display; the assignment then updates only the
    // written table.
    changed.try_emplace(display, it->second, written).first->second.second = written;
    it->second = written;
    return success;
}

std::optional<GammaRamp> MemoryDisplayGamma::transferTable(const DisplayID& display)
{
    auto it = tables.find(display);
    if (it == tables.end() || it->second.size() == 0)
        return std::nullopt;
    return it->second;
}

void MemoryDisplayGamma::restoreChangedTables()
{
    for (const auto& [display, table] : changed) {
        auto it = tables.find(display);
        // A table set in `tables` since the last write is left as it is.
        if (it != tables.end() && it->second == table.second)
            it->second = table.first;
    }
    changed.clear();
}

} // namespace tavirel
