/*
 * Computes the celebration banner's scale and opacity from the seconds since it was shown. The
 * appear group's length comes from the spring and the fade-in. groupTime eases time through that
 * group, and both scale and the fade-in read their progress from the eased time. From fadeOutBegin
 * on, opacity ignores the group and falls linearly.
 */
#include "Views/Celebration/CelebrationBannerMotion.h"

#include <algorithm>

namespace tavirel {

OverlayPanelAnimation::Spring CelebrationBannerMotion::spring()
{
    OverlayPanelAnimation::Spring spring;
    spring.mass = 1;
    spring.stiffness = 100;
    spring.damping = 12;
    spring.initialVelocity = 6;
    return spring;
}

double CelebrationBannerMotion::appearDuration(bool reduceMotion)
{
    // Under reduced motion there is no spring, so the group is just the 0.4 s fade-in.
    return reduceMotion ? fadeInDuration : std::max(spring().settlingDuration(), fadeInDuration);
}

namespace {

// The group's ease-out bends the time its members see.
double groupTime(double seconds, bool reduceMotion)
{
    // Any time at or before the moment of showing maps to the group's start.
    if (seconds <= 0)
        return 0;
    const double duration = CelebrationBannerMotion::appearDuration(reduceMotion);
    // With reduced motion, time runs unbent: 0.2 s stays 0.2 s and gives opacity 0.2 / 0.4 = 0.5.
    // Past the group's end, time stops at the group's length.
    if (reduceMotion || seconds >= duration)
        return std::min(seconds, duration);
    return duration * OverlayPanelAnimation::easeOut(seconds / duration);
}

} // namespace

double CelebrationBannerMotion::scale(double seconds, bool reduceMotion)
{
    if (reduceMotion)
        return 1;
    const double t = groupTime(seconds, false);
    if (t >= appearDuration(false))
        return 1;
    // The scale runs from 0.6 at spring progress 0 to 1 at progress 1; at progress 0.5 it is 0.6 +
    // 0.4 × 0.5 = 0.8.
    return springStartScale + (1 - springStartScale) * spring().progress(t);
}

// Fading starts at 2.25 − 0.6 = 1.65 s, so opacity is 0.5 at 1.95 s and reaches 0 at 2.25 s.
double CelebrationBannerMotion::opacity(double seconds, bool reduceMotion)
{
    // The fade-out takes over from its begin time and holds its end value afterwards.
    if (seconds >= fadeOutBegin)
        return std::clamp(1 - (seconds - fadeOutBegin) / fadeOutDuration, 0.0, 1.0);
    return std::clamp(groupTime(seconds, reduceMotion) / fadeInDuration, 0.0, 1.0);
}

} // namespace tavirel
