#pragma once

#include "Platform/Display/Displays.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace tavirel {

// A display's transfer table: per colour channel the output (0…65535) for each of `size` evenly
// spaced inputs.
struct GammaRamp {
    std::vector<uint16_t> red, green, blue;

    size_t size() const { return red.size(); }
    bool operator==(const GammaRamp&) const = default;
    // The brightest output of any channel, as 0…1; 0 for an empty ramp.
    float maximum() const;

    // One channel of a transfer formula: output = minimum + (maximum − minimum) × input^gamma.
    struct Formula {
        float minimum;
        float maximum;
        float gamma;
    };
    static GammaRamp fromFormula(size_t size, Formula red, Formula green, Formula blue);
};

// A display's gamma transfer. Statuses: 0 on success, non-zero otherwise. Main thread only.
class DisplayGamma {
public:
    static constexpr int32_t success = 0;
    static constexpr int32_t noDisplay = 1; // no display server, or no output of that name
    static constexpr int32_t noGamma = 2;   // the output exposes no transfer table
    static constexpr int32_t failed = 3;    // the server refused the table

    virtual ~DisplayGamma() = default;

    // Replaces the display's table by the one the three channel formulas describe.
    virtual int32_t setTransferByFormula(const DisplayID& display, GammaRamp::Formula red,
        GammaRamp::Formula green, GammaRamp::Formula blue) = 0;
    // The table the display shows now; empty when it cannot be read.
    virtual std::optional<GammaRamp> transferTable(const DisplayID& display) = 0;
    // The X server keeps a table after the program that loaded it has ended, so a dimming would outlive
    // the program. This puts back every table changed here as it was before its first change, and
    // forgets them; a table that no longer shows what was last written here (another program, or the
    // person, loaded one since) is left as it is.
    virtual void restoreChangedTables() = 0;
};

} // namespace tavirel
