/*
 * Drives the HUD panel's life cycle. `show` builds the panel and hosted view lazily, redraws only
 * when the visual key differs or the panel was hidden, places a hidden panel on the screen under
 * the cursor and plays the appearance, then pushes back a single hide deadline. Only one hide
 * timer is armed at a time; when it fires it re-arms for whatever time the deadline has since
 * gained, so rapid updates never stack timers. Closures capture QPointers, so a destroyed panel or
 * controller turns pending callbacks into no-ops.
 */
#include "Views/HUD/OverlayWindowController.h"

#include "Platform/Overlay/OverlayPanel.h"
#include "Services/AppearancePreferences.h"
#include "Views/HUD/ZeriOverlayView.h"

#include <QMetaMethod>
#include <QRegion>

namespace tavirel {

OverlayWindowController::VisualKey::VisualKey(const OverlaySnapshot& snapshot)
    : target(snapshot.target), style(snapshot.style), isMuted(snapshot.isMuted), percentage(snapshot.percentage())
{
}

OverlayWindowController::OverlayWindowController(Scheduler& scheduler, Screens& screens,
                                                 AccessibilityOptions* notificationCenter,
                                                 std::function<AccessibilityDisplayOptions()> accessibilityDisplayOptions,
                                                 std::function<bool()> liquidGlassEnabled,
                                                 std::function<bool()> compositing)
    : scheduler_(scheduler)
    , screens_(screens)
    , notificationCenter_(notificationCenter)
    , accessibilityDisplayOptions_(std::move(accessibilityDisplayOptions))
    , liquidGlassEnabled_(std::move(liquidGlassEnabled))
    , compositing_(std::move(compositing))
    , appear_(scheduler)
{
    // Defaults are closures rather than values read now, so each later call sees the desktop's
    // current settings.
    if (!accessibilityDisplayOptions_) {
        accessibilityDisplayOptions_ = [] {
            const AccessibilitySettings settings = AccessibilityOptions::shared().settings();
            return AccessibilityDisplayOptions { settings.reduceTransparency, settings.increaseContrast };
        };
    }
    if (!liquidGlassEnabled_)
        liquidGlassEnabled_ = [] { return AppearancePreferences::shared().liquidGlassEnabled(); };
    if (!compositing_)
        compositing_ = [] { return AccessibilityOptions::shared().compositorRunning(); };
    // With no notifier the connection stays invalid, which is what lets the destructor skip
    // `disconnect`.
    if (notificationCenter_) {
        accessibilityDisplayOptionsObserver_ = connect(notificationCenter_, &AccessibilityOptions::changed, this,
                                                       &OverlayWindowController::onDisplayOptionsChanged);
    }
}

OverlayWindowController::~OverlayWindowController()
{
    if (accessibilityDisplayOptionsObserver_)
        disconnect(accessibilityDisplayOptionsObserver_);
    hideTimer_.reset();
    appear_.stop();
    // `panel_` is a QPointer, so if the panel was already destroyed `data()` is null and the
    // delete does nothing.
    delete panel_.data();
}

void OverlayWindowController::setAppearance(HUDAppearanceMode appearance)
{
    appearance_ = appearance;
    refreshEffectiveAppearance();
}

HUDAppearanceMode OverlayWindowController::effectiveAppearance() const
{
    const AccessibilityDisplayOptions options = accessibilityDisplayOptions_();
    const HUDAppearanceMode preferred
        = liquidGlassEnabled_() ? HUDAppearanceMode::clearLiquidGlass : HUDAppearanceMode::solid;
    return effective(preferred, options.reduceTransparency, options.increaseContrast);
}

void OverlayWindowController::refreshEffectiveAppearance()
{
    if (!hostingView_)
        return;
    // Re-renders the view's own current snapshot under the new look; clearing the key forces the
    // next `show` to set content even if its key is unchanged.
    hostingView_->setContent(hostingView_->snapshot(), effectiveAppearance());
    ++renderCount_;
    lastVisualKey_.reset();
}

void OverlayWindowController::show(const OverlaySnapshot& snapshot)
{
    ensurePanel(snapshot);
    // Read after `ensurePanel`, so a panel created just now counts as hidden and gets the first
    // render, placement and appearance.
    const bool wasHidden = !panel_ || !panel_->isPresented();
    VisualKey key(snapshot);
    // Example: a level going from 0.721 to 0.724 stays at 72 %, the key matches, and only the hide
    // deadline moves.
    if (wasHidden || !lastVisualKey_ || !(*lastVisualKey_ == key)) {
        hostingView_->setContent(snapshot, effectiveAppearance());
        // The window reads as what the HUD says.
        panel_->setWindowTitle(hostingView_->accessibilityLabel());
        ++renderCount_;
        lastVisualKey_ = std::move(key);
    }
    if (wasHidden) {
        positionPanel();
        // Presents at the origin `positionPanel` just set, or the old one if no screen was found.
        panel_->present(panel_->pos());
        animateAppearance();
    }
    scheduleHide();
}

void OverlayWindowController::hide()
{
    // A pending timer then finds no time left and calls `orderOut`, which returns early because
    // the panel is already gone.
    hideDeadline_ = 0;
    lastVisualKey_.reset();
    orderOut();
}

bool OverlayWindowController::isVisible() const
{
    return panel_ && panel_->isPresented();
}

QRect OverlayWindowController::hudSquareInPanel()
{
    // Both constants are whole numbers, so the cast loses nothing: the square is (24, 24, 220,
    // 220) inside the 268-point panel.
    const int padding = static_cast<int>(hudPanelPadding);
    const int side = static_cast<int>(hudContentSize);
    return QRect(padding, padding, side, side);
}

ScreenPoint OverlayWindowController::visibleHUDOrigin(OverlayPosition position, const ScreenRect& visibleFrame)
{
    return origin(position, visibleFrame, ScreenSize { hudContentSize, hudContentSize }, overlayPanelMargin);
}

ScreenPoint OverlayWindowController::panelOrigin(OverlayPosition position, const ScreenRect& visibleFrame)
{
    const ScreenPoint visible = visibleHUDOrigin(position, visibleFrame);
    // Example: a visible origin of (100, 50) gives a panel origin of (76, 26), leaving 24 points
    // of padding on every side.
    return { visible.x - hudPanelPadding, visible.y - hudPanelPadding };
}

QPoint OverlayWindowController::panelTopLeft(OverlayPosition position, const QRect& visibleFrame)
{
    const ScreenPoint origin = panelOrigin(position, Screens::toPlacementSpace(visibleFrame));
    // Round trip: the y-down frame goes into y-up placement space for the origin, then back to a
    // y-down top-left for the 268-point panel.
    return Screens::topLeftFromPlacementOrigin(origin, QSizeF(hudPanelSize, hudPanelSize)).toPoint();
}

void OverlayWindowController::ensurePanel(const OverlaySnapshot& snapshot)
{
    // Built once; later snapshots reach the existing view through `setContent`.
    if (panel_)
        return;
    const int side = static_cast<int>(hudPanelSize);
    auto* panel = new OverlayPanel(QSize(side, side), compositing_);
    panel->setObjectName(QStringLiteral("HUDPanel"));
    // Without a compositor the panel keeps only the disc, so no black square shows around it.
    panel->setOpaqueShape(QRegion(hudSquareInPanel(), QRegion::Ellipse));
    auto* view = new ZeriOverlayView(snapshot, effectiveAppearance(), std::nullopt, compositing_);
    panel->setContent(view, hudSquareInPanel());
    panel_ = panel;
    hostingView_ = view;
}

void OverlayWindowController::positionPanel()
{
    if (!panel_)
        return;
    const std::optional<ScreenFrames> screen = screens_.screenUnderCursor();
    if (!screen)
        return; // no screen at all: the panel keeps its current origin
    panel_->move(panelTopLeft(position_, screen->visibleFrame));
}

void OverlayWindowController::animateAppearance()
{
    if (!panel_)
        return;
    ++appearCount_;
    QPointer<OverlayPanel> panel = panel_;
    appear_.start(appearDuration, [panel](double elapsed) {
        if (!panel)
            return;
        // Scale runs from 0.82 at progress 0 to 1.0 at progress 1, and the same progress is passed
        // as the second value.
        const double progress = OverlayPanelAnimation::easeOut(elapsed / appearDuration);
        panel->setPresentation(appearStartScale + (1.0 - appearStartScale) * progress, progress);
    });
}

void OverlayWindowController::scheduleHide()
{
    // Only the deadline moves. Example: a show at t = 0 arms a 1.0 s timer, a show at 0.6 moves
    // the deadline to 1.6, and the timer fires at 1.0, finds 0.6 left and re-arms.
    hideDeadline_ = scheduler_.uptime().now() + hideDelay;
    if (hideTimerScheduled_)
        return;
    armHideTimer(hideDelay);
}

void OverlayWindowController::armHideTimer(double after)
{
    hideTimerScheduled_ = true;
    QPointer<OverlayWindowController> self(this);
    hideTimer_ = scheduler_.after(after, [self] {
        if (self)
            self->hideTimerDidFire();
    });
}

void OverlayWindowController::hideTimerDidFire()
{
    hideTimerScheduled_ = false;
    const double remaining = hideDeadline_ - scheduler_.uptime().now();
    if (remaining > 0) {
        armHideTimer(remaining);
        return;
    }
    orderOut();
}

void OverlayWindowController::orderOut()
{
    if (!isVisible())
        return;
    appear_.stop();
    // Restores full scale before dismissing, so an appearance cut short does not leave the panel
    // partly scaled.
    panel_->setPresentation(1, 1);
    panel_->dismiss();
}

void OverlayWindowController::onDisplayOptionsChanged()
{
    QPointer<OverlayWindowController> self(this);
    // The refresh runs after the current event has been handled and is dropped if the controller
    // no longer exists.
    scheduler_.nextTurn([self] {
        if (self)
            self->refreshEffectiveAppearance();
    });
}

} // namespace tavirel
