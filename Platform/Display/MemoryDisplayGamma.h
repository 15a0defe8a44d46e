#pragma once

#include "Platform/Display/DisplayGamma.h"

#include <map>

namespace tavirel {

// Transfer tables kept in memory per display; a display not added has none (like a missing output).
class MemoryDisplayGamma final : public DisplayGamma {
public:
    struct FormulaCall {
        DisplayID display;
        GammaRamp::Formula red, green, blue;
    };

    // Gives the display an identity table of `size` entries: what a display server starts with.
    void addDisplay(const DisplayID& display, size_t size = 256);

    int32_t setTransferByFormula(const DisplayID& display, GammaRamp::Formula red, GammaRamp::Formula green,
        GammaRamp::Formula blue) override;
    std::optional<GammaRamp> transferTable(const DisplayID& display) override;

    std::map<DisplayID, GammaRamp> tables;
    std::vector<FormulaCall> formulaCalls;
};

} // namespace tavirel
