#include "Views/HUD/HUDViewModel.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tavirel;

TEST(HUDViewModelTest, EachLookHasItsSurfaceRimAndShadow)
{
    struct Case {
        HUDAppearanceMode appearance;
        bool flag;
        bool available;
        HUDBackgroundLook expected;
    };
    // White content on the clear look rides on a dark shade inside the disc; the palette's content
    // needs none.
    const ZeriColor shade = ZeriColor::black().opacity(0.6);
    const ZeriColor none = ZeriColor::clear();
    const Case cases[] = {
        { HUDAppearanceMode::clearLiquidGlass, true, true, { HUDSurface::nativeClearGlass, shade, ZeriColor::white().opacity(0.24), 0.18, 18, { 0, 10 } } },
        { HUDAppearanceMode::clearLiquidGlass, true, false, { HUDSurface::clearMaterial, shade, ZeriColor::white().opacity(0.20), 0.14, 16, { 0, 8 } } },
        { HUDAppearanceMode::clearLiquidGlass, false, true, { HUDSurface::clearMaterial, none, ZeriColor::white().opacity(0.20), 0.14, 16, { 0, 8 } } },
        { HUDAppearanceMode::frostedGlass, true, true, { HUDSurface::frostedMaterial, none, ZeriColor::white().opacity(0.18), 0.22, 20, { 0, 10 } } },
        { HUDAppearanceMode::solid, true, true, { HUDSurface::solid, none, ZeriColor::primary().opacity(0.10), 0.20, 18, { 0, 8 } } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(HUDViewModel::background(c.appearance, c.flag, c.available), c.expected)
            << storedName(c.appearance) << " flag " << c.flag << " available " << c.available;
}

TEST(HUDViewModelTest, OnlyTheClearLookWithTheFlagUsesNativeColours)
{
    // One scheme per surface: arc and dot agree with the symbol and the percentage.
    const HUDDialColors native { ZeriColor::white().opacity(0.16), ZeriColor::white().opacity(0.9), ZeriColor::white(),
                                 ZeriColor::white(), ZeriColor::white().opacity(0.85), 0.34 };
    const HUDDialColors plain { ZeriColor::primary().opacity(0.12), ZeriColor::secondary(), ZeriColor::primary(),
                                ZeriColor::primary(), ZeriColor::secondary(), 0 };
    EXPECT_EQ(HUDViewModel::dialColors(true), native);
    EXPECT_EQ(HUDViewModel::dialColors(false), plain);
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
    EXPECT_EQ(HUDViewModel::levelColor(true, false), ZeriColor::secondary());
    EXPECT_EQ(HUDViewModel::levelColor(false, false), ZeriColor::primary());
    EXPECT_EQ(HUDViewModel::levelColor(true, true), ZeriColor::white().opacity(0.85));
    EXPECT_EQ(HUDViewModel::levelColor(false, true), ZeriColor::white());
}
