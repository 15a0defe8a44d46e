#pragma once

#include "Services/FloatingOverlayControlling.h"

#include <vector>

namespace tavirel {

// An overlay that draws nothing and writes down what it was asked: for tests and the UI lab's model.
class MemoryFloatingOverlay final : public FloatingOverlayControlling {
public:
    struct Call {
        enum class Kind { setPosition, setAppearance, show, hide };
        Kind kind;
        OverlayPosition position = OverlayPosition::bottom;
        HUDAppearanceMode appearance = HUDAppearanceMode::clearLiquidGlass;
        OverlaySnapshot snapshot;
        bool operator==(const Call&) const = default;
    };

    OverlayPosition position() const override { return position_; }
    void setPosition(OverlayPosition position) override;
    HUDAppearanceMode appearance() const override { return appearance_; }
    void setAppearance(HUDAppearanceMode appearance) override;
    void show(const OverlaySnapshot& snapshot) override;
    void hide() override;

    bool isVisible() const { return visible_; }
    // The snapshots shown, in order.
    std::vector<OverlaySnapshot> shown() const;
    int hideCount() const;

    std::vector<Call> calls;

private:
    OverlayPosition position_ = OverlayPosition::bottom;
    HUDAppearanceMode appearance_ = HUDAppearanceMode::clearLiquidGlass;
    bool visible_ = false;
};

} // namespace tavirel
