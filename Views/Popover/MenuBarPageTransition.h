#pragma once

#include "Views/Kit/ZeriAnimation.h"
#include "Core/MenuBarPage.h"

#include <QRectF>

namespace tavirel {

// How the page switch moves its two pages. The main page comes in from the leading edge and the
// others from the trailing edge, fading in; the page that goes shrinks slightly about its centre
// (the main page to 0.96, the others to 0.97) and fades out. Both run on one snappy spring.
namespace MenuBarPageTransition {

inline const ZeriTransition animation = ZeriTransition::snappy(0.34);
inline constexpr double mainRemovalScale = 0.96;
inline constexpr double detailRemovalScale = 0.97;

struct Layer {
    double offsetX; // horizontal shift in points, positive towards the trailing edge
    double scale;   // about the page's centre
    double opacity;
    bool operator==(const Layer&) const = default;
};

struct Frame {
    Layer outgoing;
    Layer incoming;
    bool operator==(const Frame&) const = default;
};

// The two layers `progress` (0 at the start, 1 at rest; a spring may pass 1) into a switch from
// `from` to `to` on a page `width` points wide.
Frame frame(MenuBarPage from, MenuBarPage to, double progress, double width);

// The page header's frame `progress` into a switch: the leaving page's header frame turns into the
// coming page's, the two pictures cross-fading inside it, so the header morphs in place while the
// pages slide under it.
QRectF headerFrame(const QRectF& from, const QRectF& to, double progress);

} // namespace MenuBarPageTransition

} // namespace tavirel
