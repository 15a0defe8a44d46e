#pragma once

#include "Core/OverlayPosition.h"

#include <cstdint>

namespace tavirel {

// The application model's hold on the milestone celebration: where its banner sits, and showing one.
// The model keeps it through this interface so that it needs nothing of the window that draws it.
// Main thread only.
class CelebrationPresenting {
public:
    virtual ~CelebrationPresenting() = default;

    // Where the banner appears, by the HUD's placement rule; takes effect at the next celebration.
    virtual OverlayPosition position() const = 0;
    virtual void setPosition(OverlayPosition position) = 0;

    // Celebrates `milestone` (a threshold, or any number for a preview); replaces a running celebration.
    virtual void celebrate(int64_t milestone) = 0;
};

} // namespace tavirel
