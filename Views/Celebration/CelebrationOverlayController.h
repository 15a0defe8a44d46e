#pragma once

#include "Core/OverlayPosition.h"
#include "Platform/Overlay/OverlayPanelAnimation.h"
#include "Platform/Time/Scheduler.h"
#include "Platform/Display/Screens.h"
#include "Services/CelebrationPresenting.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>
#include "Platform/Time/QtScheduler.h"

namespace tavirel {

class CelebrationBurstView;
class OverlayPanel;

// What one celebration shows.
struct Celebration {
    QString emoji;
    QString title;
    QString subtitle;
    double intensity = 1; // scales the confetti's birth rate and spread
    std::vector<QColor> palette; // one confetti cell per colour

    bool operator==(const Celebration&) const = default;
};

// Marks a usage milestone: a round banner springs in where the HUD would sit on the screen under the
// pointer, confetti falls across it, and 2.25 s later it is gone. A new celebration replaces a running
// one at once. Under reduced motion the banner only fades in and there is no confetti. Main thread only.
class CelebrationOverlayController final : public QObject, public CelebrationPresenting {
    Q_OBJECT

public:
    static constexpr double burstDuration = 0.45;
    static constexpr double particleLifetime = 1.7;
    static constexpr double displayDuration = 2.25;
    static constexpr double hudSize = 220;
    static const std::array<QColor, 5>& festivePalette();

    // `reduceMotion` and `liquidGlassEnabled` are read at every presentation (defaults: the desktop's
    // reduce-motion option and the shared glass preference); `compositing` says whether a compositor
    // blends windows.
    explicit CelebrationOverlayController(Scheduler& scheduler,
                                          Screens& screens, std::function<bool()> reduceMotion = { },
                                          std::function<bool()> liquidGlassEnabled = { },
                                          std::function<bool()> compositing = { });
    ~CelebrationOverlayController() override;

    OverlayPosition position() const override { return position_; }
    void setPosition(OverlayPosition position) override { position_ = position; }

    void celebrate(int64_t milestone) override;
    // The texts and confetti for a milestone: the four thresholds have their own; any other number
    // gets the general row with the number grouped as English writes it (groupedInteger).
    static Celebration celebration(int64_t milestone);
    // Confetti shows only when asked for and reduced motion is off.
    void present(const Celebration& celebration, bool showsConfetti);

    // For diagnostics and tests.
    OverlayPanel* panel() const { return panel_.data(); }
    CelebrationBurstView* burstView() const { return burst_.data(); }
    bool isShowing() const;
    int generation() const { return generation_; }
    bool hasPendingClose() const { return static_cast<bool>(dismissWork_); }

private:
    OverlayPanel* ensurePanel();
    void fadeOutAndClose(int generation);

    Scheduler& scheduler_;
    Screens& screens_;
    std::function<bool()> reduceMotion_;
    std::function<bool()> liquidGlassEnabled_;
    std::function<bool()> compositing_;
    QPointer<OverlayPanel> panel_;
    QPointer<CelebrationBurstView> burst_;
    ScheduledToken dismissWork_;
    ScheduledToken burstEnd_;
    OverlayPanelAnimation animation_;
    int generation_ = 0;
    OverlayPosition position_ = OverlayPosition::bottom;
};

} // namespace tavirel
