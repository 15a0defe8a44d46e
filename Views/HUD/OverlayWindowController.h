#pragma once

#include "Core/HUDAppearanceMode.h"
#include "Core/OverlayPosition.h"
#include "Core/OverlaySnapshot.h"
#include "Core/ScreenGeometry.h"
#include "Platform/Appearance/AccessibilityOptions.h"
#include "Platform/Overlay/OverlayPanel.h"
#include "Platform/Overlay/OverlayPanelAnimation.h"
#include "Platform/Time/Scheduler.h"
#include "Platform/Display/Screens.h"
#include "Services/FloatingOverlayControlling.h"
#include "Views/HUD/ZeriOverlayView.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include "Platform/Time/QtScheduler.h"

namespace tavirel {


// The desktop's display options that make the overlay solid.
struct AccessibilityDisplayOptions {
    bool reduceTransparency = false;
    bool increaseContrast = false;
    bool operator==(const AccessibilityDisplayOptions&) const = default;
};

// Owns the round on-screen overlay (the HUD): one floating, click-through panel that appears on the
// screen under the pointer with a short scale-and-fade-in, redraws only when something visible
// changed, and goes 1.0 s after the last update. Main thread only.
class OverlayWindowController final : public QObject, public FloatingOverlayControlling {
    Q_OBJECT

public:
    static constexpr double hudContentSize = 220;
    static constexpr double hudPanelPadding = 24;
    static constexpr double hudPanelSize = hudContentSize + 2 * hudPanelPadding;
    static constexpr double hideDelay = 1.0;
    static constexpr double appearDuration = 0.32;
    static constexpr double appearStartScale = 0.82;

    // The part of a snapshot whose change needs a redraw: not the exact level, not the rotation.
    struct VisualKey {
        ControlTarget target = ControlTarget::volume;
        OverlaySnapshot::Style style;
        bool isMuted = false;
        int percentage = 0;

        explicit VisualKey(const OverlaySnapshot& snapshot);
        bool operator==(const VisualKey&) const = default;
    };

    // `notificationCenter` tells of changes to the display options (default: the desktop's
    // accessibility options; null: nothing is observed); `accessibilityDisplayOptions` is asked afresh
    // each time the look is worked out (default: the desktop's); `liquidGlassEnabled` is the persisted
    // glass preference, read at every use (default: the shared appearance preferences);
    // `compositing` says whether a compositor blends windows (default: the desktop's options).
    explicit OverlayWindowController(Scheduler& scheduler, Screens& screens,
                                     AccessibilityOptions* notificationCenter,
                                     std::function<AccessibilityDisplayOptions()> accessibilityDisplayOptions = { },
                                     std::function<bool()> liquidGlassEnabled = { },
                                     std::function<bool()> compositing = { });
    ~OverlayWindowController() override;

    OverlayPosition position() const override { return position_; }
    // Takes effect the next time a hidden overlay is shown; a visible one does not move.
    void setPosition(OverlayPosition position) override { position_ = position; }
    HUDAppearanceMode appearance() const override { return appearance_; }
    // Stored, then the view is redrawn with the effective look (which this value does not choose).
    void setAppearance(HUDAppearanceMode appearance) override;

    void show(const OverlaySnapshot& snapshot) override;
    void hide() override;

    // Solid when the desktop asks for reduced transparency or more contrast; else clear with the
    // glass preference on and solid with it off.
    HUDAppearanceMode effectiveAppearance() const;
    void refreshEffectiveAppearance();

    // The lower-left corner (y up) of the 220-point HUD square at `position` inside `visibleFrame`.
    static ScreenPoint visibleHUDOrigin(OverlayPosition position, const ScreenRect& visibleFrame);
    // The padded panel's lower-left corner, so that the square inside it lands on the visible origin.
    static ScreenPoint panelOrigin(OverlayPosition position, const ScreenRect& visibleFrame);

    // Where the padded panel's top-left corner goes, in the desktop's y-down coordinates, for a
    // screen's visible frame in the same coordinates: the one road from a screen to a placed overlay.
    static QPoint panelTopLeft(OverlayPosition position, const QRect& visibleFrame);

    // The 220-point HUD square inside the padded panel, in the panel's coordinates.
    static QRect hudSquareInPanel();

    // For diagnostics and tests.
    OverlayPanel* panel() const { return panel_.data(); }
    ZeriOverlayView* hostingView() const { return hostingView_.data(); }
    bool isVisible() const;
    bool isHideTimerScheduled() const { return hideTimerScheduled_; }
    double hideDeadline() const { return hideDeadline_; }
    const std::optional<VisualKey>& lastVisualKey() const { return lastVisualKey_; }
    // Times the hosted view was rebuilt for a show or a look refresh, and times the panel appeared.
    int renderCount() const { return renderCount_; }
    int appearCount() const { return appearCount_; }

private:
    // The display options changed: the look is worked out again on the next turn of the main loop.
    void onDisplayOptionsChanged();

    void ensurePanel(const OverlaySnapshot& snapshot);
    void positionPanel();
    void animateAppearance();
    void scheduleHide();
    void armHideTimer(double after);
    void hideTimerDidFire();
    void orderOut();

    Scheduler& scheduler_;
    Screens& screens_;
    QPointer<AccessibilityOptions> notificationCenter_;
    std::function<AccessibilityDisplayOptions()> accessibilityDisplayOptions_;
    std::function<bool()> liquidGlassEnabled_;
    std::function<bool()> compositing_;
    QMetaObject::Connection accessibilityDisplayOptionsObserver_;

    QPointer<OverlayPanel> panel_;
    QPointer<ZeriOverlayView> hostingView_;
    double hideDeadline_ = 0;
    bool hideTimerScheduled_ = false;
    ScheduledToken hideTimer_;
    std::optional<VisualKey> lastVisualKey_;
    OverlayPosition position_ = OverlayPosition::bottom;
    HUDAppearanceMode appearance_ = HUDAppearanceMode::clearLiquidGlass;
    OverlayPanelAnimation appear_;
    int renderCount_ = 0;
    int appearCount_ = 0;
};

} // namespace tavirel
