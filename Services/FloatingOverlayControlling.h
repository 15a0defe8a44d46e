#pragma once

#include "Core/HUDAppearanceMode.h"
#include "Core/OverlayPosition.h"
#include "Core/OverlaySnapshot.h"

namespace tavirel {

// The application model's hold on its on-screen overlay (the HUD). The model keeps its controller by
// reference through this interface and accepts any implementation. Main thread only.
class FloatingOverlayControlling {
public:
    virtual ~FloatingOverlayControlling() = default;

    // Where the overlay appears; takes effect the next time a hidden overlay is shown.
    virtual OverlayPosition position() const = 0;
    virtual void setPosition(OverlayPosition position) = 0;

    // The stored look setting; assigning it redraws the overlay.
    virtual HUDAppearanceMode appearance() const = 0;
    virtual void setAppearance(HUDAppearanceMode appearance) = 0;

    // Shows or updates the overlay with `snapshot`.
    virtual void show(const OverlaySnapshot& snapshot) = 0;
    // Takes the overlay away at once.
    virtual void hide() = 0;
};

} // namespace tavirel
