#pragma once

#include "Platform/Display/DisplayGamma.h"

#include <map>

namespace tavirel {

// Transfer tables kept in memory per display; a display not added has none (like a missing output).
// It puts back what it changed as the X server's layer does, by display.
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
    void restoreChangedTables() override;

    std::map<DisplayID, GammaRamp> tables;
    // Per display changed here: the table before the first change, and the one last written.
    std::map<DisplayID, std::pair<GammaRamp, GammaRamp>> changed;
    std::vector<FormulaCall> formulaCalls;
};

} // namespace tavirel
