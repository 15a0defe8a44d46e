#include "Platform/Display/MemoryDisplayGamma.h"

namespace tavirel {

void MemoryDisplayGamma::addDisplay(const DisplayID& display, size_t size)
{
    const GammaRamp::Formula identity { 0, 1, 1 };
    tables[display] = GammaRamp::fromFormula(size, identity, identity, identity);
}

int32_t MemoryDisplayGamma::setTransferByFormula(const DisplayID& display, GammaRamp::Formula red,
    GammaRamp::Formula green, GammaRamp::Formula blue)
{
    formulaCalls.push_back({ display, red, green, blue });
    auto it = tables.find(display);
    if (it == tables.end())
        return noDisplay;
    if (it->second.size() == 0)
        return noGamma;
    it->second = GammaRamp::fromFormula(it->second.size(), red, green, blue);
    return success;
}

std::optional<GammaRamp> MemoryDisplayGamma::transferTable(const DisplayID& display)
{
    auto it = tables.find(display);
    if (it == tables.end() || it->second.size() == 0)
        return std::nullopt;
    return it->second;
}

} // namespace tavirel
