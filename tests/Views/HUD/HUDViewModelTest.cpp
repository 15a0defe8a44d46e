#include "Views/HUD/HUDViewModel.h"

#include <gtest/gtest.h>

#include <QPalette>

#include <cmath>

using namespace tavirel;

TEST(HUDViewModelTest, EachLookHasItsSurfaceAndOnlyWhiteContentRidesOnAShade)
{
    struct Case {
        HUDAppearanceMode appearance;
        bool flag;
        bool available;
        HUDSurface surface;
        bool shaded;
    };
    const Case cases[] = {
        { HUDAppearanceMode::clearLiquidGlass, true, true, HUDSurface::nativeClearGlass, true },
        { HUDAppearanceMode::clearLiquidGlass, true, false, HUDSurface::clearMaterial, true },
        { HUDAppearanceMode::clearLiquidGlass, false, true, HUDSurface::clearMaterial, false },
        { HUDAppearanceMode::frostedGlass, true, true, HUDSurface::frostedMaterial, false },
        { HUDAppearanceMode::solid, true, true, HUDSurface::solid, false },
    };
    const QColor white(255, 255, 255);
    for (const Case& c : cases) {
        const HUDBackgroundLook look = HUDViewModel::background(c.appearance, c.flag, c.available);
        const std::string where = std::string(storedName(c.appearance)) + " flag " + std::to_string(c.flag)
            + " available " + std::to_string(c.available);
        EXPECT_EQ(look.surface, c.surface) << where;
        EXPECT_EQ(look.shade != ZeriColor::clear(), c.shaded) << where;
        // Where the content is white, a white desktop seen through the shade stays 3:1 below it.
        if (c.shaded) {
            const QColor shade = look.shade.resolve(QPalette());
            const int through = static_cast<int>(std::lround(255 * (1 - shade.alphaF())));
            EXPECT_GE(ZeriColor::contrast(white, QColor(through, through, through)), 3.0) << where;
        }
        EXPECT_GT(look.shadowOpacity, 0) << where;
    }
}

TEST(HUDViewModelTest, OnlyTheClearLookWithTheFlagUsesNativeColours)
{
    // One scheme per surface: arc and dot agree with the symbol and the percentage; the muted arc is
    // quieter than the level and louder than the track. The native scheme is white on any palette, the
    // plain one follows the palette.
    QPalette light;
    light.setColor(QPalette::Window, QColor(240, 240, 240));
    light.setColor(QPalette::WindowText, QColor(0, 0, 0));
    for (bool native : { true, false }) {
        const HUDDialColors colours = HUDViewModel::dialColors(native);
        EXPECT_EQ(colours.level, colours.text) << native;
        EXPECT_EQ(HUDViewModel::levelColor(false, native), colours.level) << native;
        EXPECT_EQ(HUDViewModel::levelColor(true, native), colours.mutedLevel) << native;
        const QColor level = colours.level.resolve(light);
        const QColor muted = colours.mutedLevel.resolve(light);
        const QColor track = colours.track.resolve(light);
        EXPECT_LT(muted.alphaF(), level.alphaF()) << native;
        EXPECT_LT(track.alphaF(), muted.alphaF()) << native;
        EXPECT_EQ(colours.icon.resolve(light).rgb(), level.rgb()) << native;
        EXPECT_EQ(level.rgb(), native ? QColor(255, 255, 255).rgb() : QColor(0, 0, 0).rgb()) << native;
        EXPECT_EQ(colours.centreShadowOpacity > 0, native) << native;
    }
    // The flag alone decides the colours: where native glass cannot be drawn the surface falls back
    // to the clear material but the dial keeps white colours.
    EXPECT_TRUE(HUDViewModel::usesNativeClearStyling(HUDAppearanceMode::clearLiquidGlass, true));
    EXPECT_FALSE(HUDViewModel::usesNativeClearStyling(HUDAppearanceMode::clearLiquidGlass, false));
    EXPECT_FALSE(HUDViewModel::usesNativeClearStyling(HUDAppearanceMode::frostedGlass, true));
    EXPECT_FALSE(HUDViewModel::usesNativeClearStyling(HUDAppearanceMode::solid, true));
}

TEST(HUDViewModelTest, PointerStartsAtTheBottomAndTurnsClockwise)
{
    struct Case {
        float level;
        QPointF offset; // y down
    };
    const Case cases[] = {
        { 0.0f, { 0, 77 } },   // bottom
        { 0.25f, { -77, 0 } }, // left
        { 0.5f, { 0, -77 } },  // top
        { 0.75f, { 77, 0 } },  // right
        { 1.0f, { 0, 77 } },   // bottom again
    };
    for (const Case& c : cases) {
        const QPointF offset = HUDViewModel::pointerCentreOffset(c.level);
        EXPECT_NEAR(offset.x(), c.offset.x(), 1e-9) << c.level;
        EXPECT_NEAR(offset.y(), c.offset.y(), 1e-9) << c.level;
    }
    EXPECT_EQ(HUDViewModel::pointerAngle(0.5f), 360);
}

TEST(HUDViewModelTest, TextsAndSymbolsFollowTheSnapshot)
{
    struct Case {
        OverlaySnapshot snapshot;
        const char* symbol;
        const char* percent;
        const char* label;
    };
    const Case cases[] = {
        { OverlaySnapshot(ControlTarget::volume, 0.72f, false, 0), "speaker.wave.2.fill", "72%", "Volume 72 percent" },
        { OverlaySnapshot(ControlTarget::brightness, 0.125f, false, 30), "sun.max.fill", "13%", "Brightness 13 percent" },
        { OverlaySnapshot(ControlTarget::volume, 0.4f, true, 0), "speaker.slash.fill", "40%", "Volume muted" },
        // Muted is announced as the volume's whatever the target.
        { OverlaySnapshot(ControlTarget::brightness, 0.4f, true, 0), "speaker.slash.fill", "40%", "Volume muted" },
        { OverlaySnapshot::action("arrow.left", "Previous Tab"), "speaker.wave.2.fill", "0%", "Previous Tab" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HUDViewModel::centreSymbol(c.snapshot), QString::fromUtf8(c.symbol));
        EXPECT_EQ(HUDViewModel::percentText(c.snapshot), QString::fromUtf8(c.percent));
        EXPECT_EQ(HUDViewModel::accessibilityLabel(c.snapshot), QString::fromUtf8(c.label));
    }
}
