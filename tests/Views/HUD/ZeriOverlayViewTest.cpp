#include "Views/HUD/ZeriOverlayView.h"

#include "support/OverlayRenderSupport.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

using namespace tavirel;
using namespace tavirel::testing;

namespace {

constexpr double padding = 24; // the panel's margin, where the shadow falls
constexpr double panelSide = 268;
const QPointF centre(padding + 110, padding + 110);

// The HUD as the panel paints it.
QImage renderHUD(const OverlaySnapshot& snapshot, HUDAppearanceMode appearance, double ratio, bool nativeFlag = false,
                 const QPalette& palette = lightTestPalette())
{
    ZeriOverlayView view(snapshot, appearance, nativeFlag, [] { return true; });
    view.setPalette(palette);
    return renderOverlay(panelSide, ratio, [&](QPainter& painter) {
        painter.translate(padding, padding);
        view.paintInPanel(painter);
    });
}

// The point on the ring's centre line at `degrees` clockwise from the top.
QPointF onRing(double degrees)
{
    const double radians = degrees * M_PI / 180;
    return centre + QPointF(77 * std::sin(radians), -77 * std::cos(radians));
}

bool isDark(const QColor& colour)
{
    return colour.alpha() > 200 && colour.lightnessF() < 0.3;
}

} // namespace

TEST(ZeriOverlayViewTest, QuarterLevelArcLiesOnlyInTheBottomLeftQuadrant)
{
    const OverlaySnapshot quarter(ControlTarget::volume, 0.25f, false, 0);
    for (double ratio : { 1.0, 2.0 }) {
        const QImage image = renderHUD(quarter, HUDAppearanceMode::solid, ratio);
        saveRender(image, QStringLiteral("hud-dial-quarter-solid@%1x").arg(ratio));
        ASSERT_EQ(image.size(), QSize(268, 268) * ratio);
        // From the bottom (180°) clockwise to the left (270°) the ring is drawn in the text colour.
        for (double degrees : { 190.0, 225.0, 260.0 })
            EXPECT_TRUE(isDark(pixelAt(image, onRing(degrees).x(), onRing(degrees).y()))) << degrees << " at " << ratio;
        // Everywhere else only the faint track shows.
        for (double degrees : { 10.0, 60.0, 100.0, 150.0, 300.0, 340.0 }) {
            const QColor colour = pixelAt(image, onRing(degrees).x(), onRing(degrees).y());
            EXPECT_GT(colour.lightnessF(), 0.75) << degrees << " at " << ratio;
            EXPECT_LT(colour.lightnessF(), 0.95) << "the track is a shade darker than the disc at " << degrees;
        }
        // Inside the ring, the disc is the opaque window colour; the panel's corner stays clear.
        EXPECT_EQ(pixelAt(image, centre.x() - 30, centre.y() - 50), QColor(255, 255, 255));
        EXPECT_EQ(pixelAt(image, 1, 1).alpha(), 0);
        EXPECT_EQ(pixelAt(image, 266, 1).alpha(), 0);
    }
}

TEST(ZeriOverlayViewTest, EmptyAndFullLevelsAndTheMutedColour)
{
    const QImage empty = renderHUD(OverlaySnapshot(ControlTarget::volume, 0, false, 0), HUDAppearanceMode::solid, 1);
    const QImage full = renderHUD(OverlaySnapshot(ControlTarget::volume, 1, false, 0), HUDAppearanceMode::solid, 1);
    const QImage muted = renderHUD(OverlaySnapshot(ControlTarget::volume, 0.5f, true, 0), HUDAppearanceMode::solid, 1);
    saveRender(muted, QStringLiteral("hud-dial-muted-solid"));
    for (double degrees : { 90.0, 225.0, 300.0 }) {
        const QPointF at = onRing(degrees);
        EXPECT_FALSE(isDark(pixelAt(empty, at.x(), at.y()))) << degrees;
        EXPECT_TRUE(isDark(pixelAt(full, at.x(), at.y()))) << degrees;
    }
    // The pointer dot sits at the bottom at level 0, in the text colour.
    EXPECT_TRUE(isDark(pixelAt(empty, onRing(180).x(), onRing(180).y())));
    // Muted: arc and dot in the secondary colour, between text and window (strong enough to stand 3:1
    // from the unfilled track under it).
    const QColor arc = pixelAt(muted, onRing(225).x(), onRing(225).y());
    EXPECT_GT(arc.lightnessF(), 0.15);
    EXPECT_LT(arc.lightnessF(), 0.65);
}

TEST(ZeriOverlayViewTest, GlyphShowsNoRing)
{
    const QImage glyph = renderHUD(OverlaySnapshot::action("arrow.left", "Previous Tab"), HUDAppearanceMode::solid, 2);
    saveRender(glyph, QStringLiteral("hud-glyph-solid@2x"));
    for (double degrees : { 45.0, 135.0, 225.0, 315.0 })
        EXPECT_EQ(pixelAt(glyph, onRing(degrees).x(), onRing(degrees).y()), QColor(255, 255, 255)) << degrees;
}

TEST(ZeriOverlayViewTest, LooksDifferInOpacityAndShadow)
{
    const OverlaySnapshot snapshot(ControlTarget::brightness, 0.6f, false, 0);
    const QPointF inside = centre + QPointF(-40, -45); // on the disc, clear of ring and text
    const QPointF below = centre + QPointF(0, 110 + 12); // under the disc, in the shadow
    struct Case {
        HUDAppearanceMode appearance;
        bool nativeFlag;
        const char* name;
    };
    // From the most opaque disc to the most see-through one.
    const Case cases[] = {
        { HUDAppearanceMode::solid, false, "solid" },
        { HUDAppearanceMode::frostedGlass, false, "frosted" },
        { HUDAppearanceMode::clearLiquidGlass, false, "clear" },
        { HUDAppearanceMode::clearLiquidGlass, true, "native-clear" },
    };
    int previousAlpha = 256;
    for (const Case& c : cases) {
        const QImage image = renderHUD(snapshot, c.appearance, 1, c.nativeFlag, darkTestPalette());
        saveRender(image, QStringLiteral("hud-dial-%1-dark").arg(QLatin1String(c.name)));
        const int alpha = pixelAt(image, inside.x(), inside.y()).alpha();
        EXPECT_LT(alpha, previousAlpha) << c.name;
        EXPECT_GT(alpha, 0) << c.name;
        if (c.appearance == HUDAppearanceMode::solid) {
            EXPECT_EQ(alpha, 255);
        }
        previousAlpha = alpha;
        const QColor shadow = pixelAt(image, below.x(), below.y());
        EXPECT_GT(shadow.alpha(), 0) << c.name << ": a drop shadow falls below the disc";
        EXPECT_LT(shadow.alpha(), 80) << c.name;
    }
}

TEST(ZeriOverlayViewTest, AccessibleNameFollowsTheContent)
{
    ZeriOverlayView view(OverlaySnapshot(ControlTarget::volume, 0.72f, false, 0), HUDAppearanceMode::solid, false, [] { return true; });
    EXPECT_EQ(view.accessibleName(), QStringLiteral("Volume 72 percent"));
    view.setContent(OverlaySnapshot(ControlTarget::volume, 0.72f, true, 0), HUDAppearanceMode::solid, false);
    EXPECT_EQ(view.accessibleName(), QStringLiteral("Volume muted"));
    view.setContent(OverlaySnapshot::action("lock.fill", "Lock Computer"), HUDAppearanceMode::solid, false);
    EXPECT_EQ(view.accessibleName(), QStringLiteral("Lock Computer"));
    EXPECT_EQ(view.size(), QSize(220, 220));
}

TEST(ZeriOverlayViewTest, UILabSnapshotsNeverDrawOurGlass)
{
    qputenv("TAVIREL_UI_LAB_SNAPSHOT", "");
    EXPECT_FALSE(ZeriOverlayView::nativeGlassAvailable(true));
    bool compositing = true;
    ZeriOverlayView view(OverlaySnapshot(ControlTarget::volume, 0.5f, false, 0), HUDAppearanceMode::clearLiquidGlass, true,
                         [&] { return compositing; });
    EXPECT_EQ(view.backgroundLook().surface, HUDSurface::clearMaterial);
    qunsetenv("TAVIREL_UI_LAB_SNAPSHOT");
    view.setContent(view.snapshot(), HUDAppearanceMode::clearLiquidGlass, true);
    EXPECT_EQ(view.backgroundLook().surface, HUDSurface::nativeClearGlass);
    // The owner's answer counts, asked afresh with each content.
    compositing = false;
    view.setContent(view.snapshot(), HUDAppearanceMode::clearLiquidGlass, true);
    EXPECT_EQ(view.backgroundLook().surface, HUDSurface::clearMaterial);
}

// The lab's snapshot of the clear look draws the fallback surface but the screen's colours: in either
// palette the arc is white on a disc shaded dark over a white backdrop, as on the screen.
TEST(ZeriOverlayViewTest, UILabSnapshotsShowTheScreensColours)
{
    const OverlaySnapshot level(ControlTarget::volume, 0.5f, false, 0);
    for (const QPalette& palette : { lightTestPalette(), darkTestPalette() }) {
        for (bool snapshot : { false, true }) {
            if (snapshot)
                qputenv("TAVIREL_UI_LAB_SNAPSHOT", "");
            const QImage hud = renderHUD(level, HUDAppearanceMode::clearLiquidGlass, 1, true, palette);
            qunsetenv("TAVIREL_UI_LAB_SNAPSHOT");
            QImage onWhite(hud.size(), QImage::Format_RGB32);
            onWhite.fill(Qt::white);
            QPainter(&onWhite).drawImage(0, 0, hud);
            const bool dark = ZeriColor::isDark(palette);
            SCOPED_TRACE(std::string(dark ? "dark" : "light") + (snapshot ? " snapshot" : " screen"));
            const QColor arc = pixelAt(onWhite, onRing(270).x(), onRing(270).y());
            EXPECT_GT(arc.lightnessF(), 0.95) << "the arc is white";
            const QColor disc = pixelAt(onWhite, centre.x() - 30, centre.y() - 50);
            EXPECT_LT(disc.lightnessF(), 0.5) << "the disc is shaded dark under it";
        }
    }
}
