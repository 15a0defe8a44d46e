#pragma once

#include "Platform/Overlay/OverlayPanelAnimation.h"

namespace tavirel {

// How the celebration banner comes and goes, as plain functions of the seconds since it was shown:
// a spring from 0.6 to full size with a 0.4 s fade-in (grouped, the group eased out), or the fade-in
// alone under reduced motion; in both cases a 0.6 s fade-out that ends when the panel closes.
class CelebrationBannerMotion {
public:
    CelebrationBannerMotion() = delete;

    static constexpr double displayDuration = 2.25;
    static constexpr double fadeInDuration = 0.4;
    static constexpr double fadeOutDuration = 0.6;
    static constexpr double fadeOutBegin = displayDuration - fadeOutDuration;
    static constexpr double springStartScale = 0.6;

    // Damping 12 and initial velocity 6, mass and stiffness at the platform's defaults (1 and 100).
    static OverlayPanelAnimation::Spring spring();
    // The length of the appear group: the spring's settling time or the fade-in, whichever is longer.
    static double appearDuration(bool reduceMotion);

    static double scale(double seconds, bool reduceMotion);
    static double opacity(double seconds, bool reduceMotion);
};

} // namespace tavirel
