/*
 * Shows milestone celebrations in one reused overlay panel, placed where the HUD sits on the
 * screen under the cursor. celebrate() picks texts and confetti strength through celebration() and
 * passes them to present(). present() builds a fresh banner and burst view, starts an animation
 * that feeds elapsed seconds to the burst, schedules the confetti stop at burstDuration and
 * schedules the close at displayDuration. A generation counter ties each scheduled close to the
 * presentation that made it, so a close left over from an older celebration does nothing to a
 * newer one. Reduce-motion, glass and compositor checks come through injected callables that
 * default to shared platform settings.
 */
#include "Views/Celebration/CelebrationOverlayController.h"

#include "Platform/Appearance/AccessibilityOptions.h"
#include "Platform/Locale/GroupedInteger.h"
#include "Platform/Log/Log.h"
#include "Platform/Overlay/OverlayPanel.h"
#include "Services/AppearancePreferences.h"
#include "Views/HUD/OverlayWindowController.h"
#include "Views/Celebration/CelebrationBannerView.h"
#include "Views/Celebration/CelebrationBurstView.h"
#include "Views/Celebration/CelebrationConfetti.h"

#include <QRegion>

#include <set>

namespace tavirel {

namespace {

// The banner circle sits exactly where the HUD's disc would.
QRect circleInPanel()
{
    return OverlayWindowController::hudSquareInPanel();
}

// Each number without a row of its own is noted once, not at every celebration.
void noteGeneralMilestone(int64_t milestone)
{
    static std::set<int64_t> noted;
    // insert() returns false for a number already seen, so each number is logged at most once per
    // process.
    if (!noted.insert(milestone).second)
        return;
    Log::info("Celebration", QStringLiteral("Milestone %1 has no texts of its own; using the general ones").arg(milestone));
}

} // namespace

const std::array<QColor, 5>& CelebrationOverlayController::festivePalette()
{
    // Built once on first use. Each colour becomes one confetti cell, in this order.
    static const std::array<QColor, 5> colours {
        QColor::fromRgbF(0.98f, 0.36f, 0.42f), QColor::fromRgbF(1.0f, 0.78f, 0.28f), QColor::fromRgbF(0.36f, 0.78f, 0.98f),
        QColor::fromRgbF(0.55f, 0.86f, 0.42f), QColor::fromRgbF(0.72f, 0.52f, 0.98f),
    };
    return colours;
}

CelebrationOverlayController::CelebrationOverlayController(Scheduler& scheduler, Screens& screens,
                                                           std::function<bool()> reduceMotion,
                                                           std::function<bool()> liquidGlassEnabled,
                                                           std::function<bool()> compositing)
    : scheduler_(scheduler)
    , screens_(screens)
    , reduceMotion_(std::move(reduceMotion))
    , liquidGlassEnabled_(std::move(liquidGlassEnabled))
    , compositing_(std::move(compositing))
    , animation_(scheduler)
{
    // An empty callable is replaced with the shared setting, so later calls never invoke an empty
    // std::function.
    if (!reduceMotion_)
        reduceMotion_ = [] { return AccessibilityOptions::shared().reduceMotion(); };
    if (!liquidGlassEnabled_)
        liquidGlassEnabled_ = [] { return AppearancePreferences::shared().liquidGlassEnabled(); };
    if (!compositing_)
        compositing_ = [] { return AccessibilityOptions::shared().compositorRunning(); };
}

CelebrationOverlayController::~CelebrationOverlayController()
{
    // The timers and the animation are cancelled before the panel is deleted, so none of their
    // callbacks can reach it. A panel that is already gone leaves a null QPointer, and deleting
    // null does nothing.
    dismissWork_.reset();
    burstEnd_.reset();
    animation_.stop();
    delete panel_.data();
}

void CelebrationOverlayController::celebrate(int64_t milestone)
{
    // Every milestone asks for confetti; present() may still leave it out.
    present(celebration(milestone), true);
}

Celebration CelebrationOverlayController::celebration(int64_t milestone)
{
    const std::vector<QColor> palette(festivePalette().begin(), festivePalette().end());
    // Intensity grows with the threshold: 10000 gives 3.0, which is 36 births per second per cell.
    switch (milestone) {
    case 100:
        return { QStringLiteral("\U0001F389"), QStringLiteral("100 zeri turns!"),
                 QStringLiteral("You and Tavirel are officially a thing."), 1.0, palette };
    case 1000:
        return { QStringLiteral("\U0001F38A"), QStringLiteral("1,000 turns!"),
                 QStringLiteral("A thousand tweaks in \u2014 you're a natural."), 1.6, palette };
    case 5000:
        return { QStringLiteral("\U0001F3C6"), QStringLiteral("5,000 turns!"),
                 QStringLiteral("Five thousand. That's serious dial devotion."), 2.2, palette };
    case 10000:
        return { QStringLiteral("\U0001F451"), QStringLiteral("10,000 turns!"),
                 QStringLiteral("Ten thousand turns. Bow to the zeri master."), 3.0, palette };
    default:
        noteGeneralMilestone(milestone);
        // Any other number, such as 25000, uses the general texts, with the number grouped by
        // groupedInteger.
        return { QStringLiteral("\U0001F389"), groupedInteger(milestone) + QStringLiteral(" zeri turns!"),
                 QStringLiteral("Another Tavirel milestone."), 1.5, palette };
    }
}

void CelebrationOverlayController::present(const Celebration& celebration, bool showsConfetti)
{
    // Read once per presentation, so a settings change affects only the next celebration.
    const bool reduceMotion = reduceMotion_();
    // Without a screen nothing new can show. The check comes before anything is cancelled, so a
    // banner already up keeps its own close and never stays on screen for good.
    const std::optional<ScreenFrames> screen = screens_.screenUnderCursor();
    if (!screen)
        return;

    // Each presentation gets a new generation; closes scheduled before this point carry an older
    // token.
    const int token = ++generation_;
    // Cancels the previous celebration's close, confetti stop and animation before the new one
    // starts.
    dismissWork_.reset();
    burstEnd_.reset();
    animation_.stop();

    OverlayPanel* panel = ensurePanel();
    const QPoint topLeft = OverlayWindowController::panelTopLeft(position_, screen->visibleFrame);

    // A fresh circle replaces whatever the previous celebration left in the panel.
    // The see-through material needs a compositor; without one the banner takes the solid disc.
    auto* banner = new CelebrationBannerView(celebration.emoji, celebration.title, celebration.subtitle,
                                             liquidGlassEnabled_() && compositing_());
    std::unique_ptr<CelebrationConfetti> confetti;
    // Confetti needs all three: a request for it, reduced motion off, and a particle image that
    // could be drawn.
    if (showsConfetti && !reduceMotion && CelebrationConfetti::particleImage()) {
        std::vector<ConfettiCell> cells;
        for (const QColor& colour : celebration.palette)
            cells.push_back(ConfettiCell::festive(colour, celebration.intensity));
        // The bounds match the 220-point burst view, so the emitter sits 28 points below its top.
        confetti = std::make_unique<CelebrationConfetti>(std::move(cells), QRectF(0, 0, hudSize, hudSize));
    }
    // Recorded before the move, because the pointer is empty afterwards.
    const bool hasConfetti = static_cast<bool>(confetti);
    auto* burst = new CelebrationBurstView(banner, std::move(confetti), reduceMotion);
    panel->setContent(burst, circleInPanel());
    panel->setWindowTitle(celebration.title); // the window reads as its banner
    burst_ = burst;

    panel->present(topLeft);

    // If the panel's content is replaced and this burst destroyed, the QPointer becomes null and
    // the callbacks do nothing.
    QPointer<CelebrationBurstView> weakBurst(burst);
    animation_.start(displayDuration, [weakBurst](double elapsed) {
        if (weakBurst)
            weakBurst->setTime(elapsed);
    });
    if (hasConfetti) {
        // The burst ends by the clock, not by the last frame drawn: a late first frame must not cut
        // the emission short.
        Scheduler* scheduler = &scheduler_;
        // The stop is timed from this moment. A timer that fires at 0.5 s calls stopConfetti(0.5),
        // whatever frame was last drawn.
        const double shownAt = scheduler_.uptime().now();
        burstEnd_ = scheduler_.after(burstDuration, [weakBurst, scheduler, shownAt] {
            if (weakBurst)
                weakBurst->stopConfetti(scheduler->uptime().now() - shownAt);
        });
    }
    QPointer<CelebrationOverlayController> self(this);
    dismissWork_ = scheduler_.after(displayDuration, [self, token] {
        // A close from an earlier presentation finds a newer generation and does nothing.
        if (self && self->generation_ == token)
            self->fadeOutAndClose(token);
    });
}

bool CelebrationOverlayController::isShowing() const
{
    return panel_ && panel_->isPresented();
}

OverlayPanel* CelebrationOverlayController::ensurePanel()
{
    // The panel is created once and reused for every later celebration.
    if (panel_)
        return panel_;
    const int side = static_cast<int>(OverlayWindowController::hudPanelSize);
    auto* panel = new OverlayPanel(QSize(side, side), compositing_);
    panel->setObjectName(QStringLiteral("CelebrationPanel"));
    // The opaque shape is the ellipse of the circle's rectangle in the panel.
    panel->setOpaqueShape(QRegion(circleInPanel(), QRegion::Ellipse));
    panel_ = panel;
    return panel;
}

void CelebrationOverlayController::fadeOutAndClose(int generation)
{
    // A stale generation leaves the current celebration alone.
    if (generation != generation_)
        return;
    animation_.stop();
    burstEnd_.reset();
    if (panel_) {
        panel_->dismiss();
        // Clearing the content after dismissing drops the burst view; burst_ is then set to null
        // to match.
        panel_->clearContent();
    }
    burst_ = nullptr;
    // Cleared last, so hasPendingClose() reports false once the banner is closed.
    dismissWork_.reset();
}

} // namespace tavirel
