#include "Views/Kit/ZeriGround.h"

namespace tavirel {

namespace {

// `top` at `cover` over the opaque `ground`, as the compositor blends it.
QColor zeriGroundOver(const QColor& top, double cover, const QColor& ground)
{
    const auto mix = [cover](float t, float g) { return g + (t - g) * static_cast<float>(cover); };
    return QColor::fromRgbF(mix(top.redF(), ground.redF()), mix(top.greenF(), ground.greenF()),
                            mix(top.blueF(), ground.blueF()));
}

} // namespace

QColor ZeriGround::solid(const QPalette& palette)
{
    QColor base = palette.color(QPalette::Base);
    base.setAlphaF(1.0f);
    return base;
}

std::vector<QColor> ZeriGround::markGrounds(const QPalette& palette, const std::vector<QColor>& cardTints)
{
    const QColor white(255, 255, 255);
    const QColor window = palette.color(QPalette::Window);
    const QColor solid = ZeriGround::solid(palette);
    const double body = glassBody.forPalette(palette);
    const double sheen = glassSheen.forPalette(palette);
    const double wash = cardTint * glassTintWash.forPalette(palette);
    std::vector<QColor> grounds { solid, zeriGroundOver(window, 1.0, white) };
    grounds.push_back(zeriGroundOver(window, thinMaterial.forPalette(palette), solid));
    for (const QColor& desktop : { white, QColor(0, 0, 0) }) {
        // The pane: its backing, then its glass; a card's glass over that, then a segmented track's.
        const QColor pane = zeriGroundOver(white, body, zeriGroundOver(window, glassBacking.forPalette(palette), desktop));
        const QColor card = zeriGroundOver(white, body, pane);
        const QColor track = zeriGroundOver(white, body, card);
        // Only cards are tinted (a notice's orange, the danger zone's red).
        std::vector<QColor> surfaces { pane, card, track };
        for (const QColor& tint : cardTints)
            surfaces.push_back(zeriGroundOver(tint, wash, card));
        for (const QColor& ground : surfaces) {
            // Bare, under one highlight, and under the pane's and a card's together.
            grounds.push_back(ground);
            grounds.push_back(zeriGroundOver(white, sheen, ground));
            grounds.push_back(zeriGroundOver(white, sheen, zeriGroundOver(white, sheen, ground)));
        }
    }
    return grounds;
}

} // namespace tavirel
