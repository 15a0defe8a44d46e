#include "Views/Lab/HUDPreviewView.h"

#include "Views/HUD/ZeriOverlayView.h"
#include "Views/Kit/ZeriColor.h"

#include "LabTestSupport.h"

#include <gtest/gtest.h>

using namespace tavirel;
using namespace tavirel::test;

namespace {
// The HUD's owner answers that a compositor runs.
bool composited() { return true; }
} // namespace

// The circle's centre from the square's top-left corner, by the overlay's own placement rule.
TEST(HUDPreviewView, PlacesTheCircleByTheOverlayPositionRule)
{
    const struct {
        std::optional<OverlayPosition> position;
        QPointF centre;
    } rows[] = {
        { std::nullopt, { 230, 230 } },
        { OverlayPosition::center, { 230, 230 } },
        // 32 points from the top and the left edge.
        { OverlayPosition::topLeading, { 32 + 110, 32 + 110 } },
        // The lower edge 96 points above the square's lower edge, centred.
        { OverlayPosition::bottom, { 230, 460 - 96 - 110 } },
        { OverlayPosition::bottomTrailing, { 460 - 32 - 110, 460 - 96 - 110 } },
    };
    for (const auto& row : rows) {
        EXPECT_EQ(HUDPreviewView::hudCentre(row.position), row.centre)
            << (row.position ? std::string(storedName(*row.position)) : "none");
        const HUDPreviewView preview(HUDAppearanceMode::solid, HUDPreviewBackground::dark, row.position, true, composited);
        EXPECT_EQ(QRectF(preview.hud().geometry()).center(), row.centre);
    }
}

// The look, the glass flag and the fixed snapshot reach the HUD unchanged; the backdrop sets the
// colour scheme the HUD draws in.
TEST(HUDPreviewView, HandsItsChoicesToTheHUD)
{
    for (const bool native : { true, false }) {
        const HUDPreviewView light(HUDAppearanceMode::frostedGlass, HUDPreviewBackground::light, std::nullopt, native, composited);
        EXPECT_EQ(light.hud().appearance(), HUDAppearanceMode::frostedGlass);
        EXPECT_EQ(light.hud().usesNativeClearLiquidGlass(), native);
        EXPECT_FALSE(ZeriColor::isDark(light.hud().palette()));
        const HUDPreviewView dark(HUDAppearanceMode::clearLiquidGlass, HUDPreviewBackground::dark, std::nullopt, native, composited);
        EXPECT_TRUE(ZeriColor::isDark(dark.hud().palette()));
    }
    const OverlaySnapshot shown = HUDPreviewView::snapshot();
    EXPECT_EQ(shown.target, ControlTarget::volume);
    EXPECT_FLOAT_EQ(shown.level, 0.72f);
    EXPECT_FALSE(shown.isMuted);
    EXPECT_EQ(shown.rotationDegrees, 0.0);
}

TEST(HUDPreviewView, BackdropRunsFromCornerToCorner)
{
    const struct {
        HUDPreviewBackground background;
        QColor topLeading;
        QColor bottomTrailing;
    } rows[] = {
        { HUDPreviewBackground::dark, QColor(0, 0, 0), QColor::fromRgbF(0.18f, 0.28f, 0.35f) },
        { HUDPreviewBackground::light, QColor(255, 255, 255), QColor::fromRgbF(0.70f, 0.84f, 0.90f) },
    };
    for (const auto& row : rows) {
        HUDPreviewView preview(HUDAppearanceMode::solid, row.background, OverlayPosition::center, false, composited);
        const QImage image = render(preview);
        saveRender(image, QStringLiteral("lab-hud-") + QString::fromLatin1(storedName(row.background).data()));
        ASSERT_EQ(image.size(), QSize(460, 460));
        const QColor first = image.pixelColor(0, 0);
        const QColor last = image.pixelColor(459, 459);
        EXPECT_NEAR(first.redF(), row.topLeading.redF(), 0.02);
        EXPECT_NEAR(last.redF(), row.bottomTrailing.redF(), 0.02);
        EXPECT_NEAR(last.blueF(), row.bottomTrailing.blueF(), 0.02);
        EXPECT_NE(image.pixelColor(230, 230), image.pixelColor(230, 10)) << "the HUD lies over the backdrop";
    }
}
