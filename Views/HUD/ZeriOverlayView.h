#pragma once

#include "Core/HUDAppearanceMode.h"
#include "Core/OverlaySnapshot.h"
#include "Platform/Overlay/OverlayPanel.h"
#include "Views/HUD/HUDViewModel.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace tavirel {

// The round overlay: a 220-point disc showing either a level dial (track ring, level arc, pointer
// dot, the target's symbol and the percentage) or an action's symbol with its caption. Its content
// is a pure function of the snapshot, the look and the native-glass flag; setContent() replaces all
// three at once, the way a new view replaces the old one. Hosted in an OverlayPanel it is painted by
// the panel (with the appear animation and its shadow in the panel's margin); on its own it paints
// itself (previews, tests).
class ZeriOverlayView final : public QWidget, public OverlayPanelContent {
    Q_OBJECT

public:
    // Without a flag, our own glass is used wherever it can be drawn. `compositing` is the owner's
    // answer to whether a compositor runs now; the view asks nothing process-wide itself.
    ZeriOverlayView(const OverlaySnapshot& snapshot, HUDAppearanceMode appearance,
                    std::optional<bool> usesNativeClearLiquidGlass, std::function<bool()> compositing,
                    QWidget* parent = nullptr);

    void setContent(const OverlaySnapshot& snapshot, HUDAppearanceMode appearance,
                    std::optional<bool> usesNativeClearLiquidGlass = std::nullopt);

    const OverlaySnapshot& snapshot() const { return snapshot_; }
    HUDAppearanceMode appearance() const { return appearance_; }
    bool usesNativeClearLiquidGlass() const { return usesNativeClearLiquidGlass_; }
    const HUDBackgroundLook& backgroundLook() const { return background_; }
    QString accessibilityLabel() const { return HUDViewModel::accessibilityLabel(snapshot_); }

    // Whether our own glass can be drawn at all: a compositor runs and the UI lab is not taking a
    // snapshot. The default for the native-glass flag.
    static bool nativeGlassAvailable(bool compositorRunning);

    // Everything, the drop shadow included (it reaches past the view's own frame).
    void paintInPanel(QPainter& painter) override;

    QSize sizeHint() const override { return QSize(220, 220); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double baseLayerMargin() const;
    const QImage& baseLayer(qreal ratio) const;
    void paintShadow(QPainter& painter) const;
    void paintSurface(QPainter& painter) const;
    void paintDial(QPainter& painter) const;
    void paintGlyph(QPainter& painter, const OverlaySnapshot::Glyph& glyph) const;

    OverlaySnapshot snapshot_;
    HUDAppearanceMode appearance_ = HUDAppearanceMode::clearLiquidGlass;
    bool usesNativeClearLiquidGlass_ = false;
    bool nativeGlassAvailable_ = false;
    HUDBackgroundLook background_;
    std::function<bool()> compositing_;
};

} // namespace tavirel
