#pragma once

#include "Core/HUDAppearanceMode.h"
#include "Core/HUDPreviewBackground.h"
#include "Core/OverlayPosition.h"
#include "Core/OverlaySnapshot.h"

#include <QPointF>
#include <QWidget>

#include <functional>
#include <optional>

namespace tavirel {

class ZeriOverlayView;

// The HUD's content at a fixed level (volume, 72 %) over a light or dark backdrop in a 460-point
// square, at any overlay position or centred: the round overlay's look, without its panel, timing or
// placement on a real screen. Everything is fixed when it is made.
class HUDPreviewView final : public QWidget {
    Q_OBJECT

public:
    static constexpr int side = 460;

    // `compositing` answers whether a compositor runs, for the HUD's glass.
    HUDPreviewView(HUDAppearanceMode appearance, HUDPreviewBackground background, std::optional<OverlayPosition> position,
                   bool usesNativeClearLiquidGlass, std::function<bool()> compositing, QWidget* parent = nullptr);

    HUDAppearanceMode appearance() const { return appearance_; }
    HUDPreviewBackground background() const { return background_; }
    const std::optional<OverlayPosition>& position() const { return position_; }
    bool usesNativeClearLiquidGlass() const { return usesNativeClearLiquidGlass_; }
    ZeriOverlayView& hud() const { return *hud_; }

    // What the HUD shows: volume at 72 %, not muted, dial at 0°.
    static OverlaySnapshot snapshot();
    // Where the HUD circle's centre goes, from the square's top-left corner: the overlay's own
    // placement rule in a 460-point screen, or the middle without a position.
    static QPointF hudCentre(std::optional<OverlayPosition> position);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const HUDAppearanceMode appearance_;
    const HUDPreviewBackground background_;
    const std::optional<OverlayPosition> position_;
    const bool usesNativeClearLiquidGlass_;
    ZeriOverlayView* hud_;
};

} // namespace tavirel
