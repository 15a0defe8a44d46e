/*
 * Tests the glass surface looks in two layers: the pure rules (when native glass applies, which
 * fill, outline and tint each look takes, which button style), then live surfaces. A live
 * surface's look is worked out again from the inherited flag, the fixture's compositor, the
 * snapshot environment variable or the appearance preference, with no refresh call in between.
 * Rendered pixels check the outline's one-point width and opacity, the three fills, where a tint
 * shows, and that the outline is drawn above child widgets.
 */
#include "Views/Kit/GlassSurfaceLook.h"

#include "KitTestSupport.h"
#include "Platform/Settings/Defaults.h"
#include "Services/AppearancePreferences.h"
#include "Views/Kit/ZeriGlassButton.h"
#include "Views/Kit/ZeriGlassEnvironment.h"

#include <QPainter>
#include <QVBoxLayout>
#include "Platform/Settings/MemoryDefaults.h"
#include "Views/Kit/ZeriGlassSurface.h"

using namespace tavirel;
using tavirel::test::KitTest;

namespace {

TEST(NativeGlassRule, NeedsTheFlagACompositorAndNoSnapshot)
{
    // The eight combinations of the three bits. Native glass needs all three conditions to hold,
    // as in bits 3 (enabled and compositor, no snapshot).
    for (int bits = 0; bits < 8; ++bits) {
        const bool enabled = bits & 1, compositor = bits & 2, snapshot = bits & 4;
        EXPECT_EQ(ZeriGlass::nativeGlassRule(enabled, compositor, snapshot), enabled && compositor && !snapshot) << bits;
    }
}

TEST(GlassLooks, FallbackFillAndOutlineFollowTheFlag)
{
    const ZeriColor orange = ZeriColor::orange();
    struct Case {
        const char* name;
        GlassSurfaceLook look;
        GlassFill fill;
        std::optional<ZeriColor> outline;
        ZeriColor tint;
    };
    const Case cases[] = {
        // Native: glass, tinted (clear when untinted), never an outline.
        { "card native", zeriGlassCardLook(true, true), GlassFill::nativeGlass, std::nullopt, ZeriColor::clear() },
        { "card native tinted", zeriGlassCardLook(true, true, 14, orange), GlassFill::nativeGlass, std::nullopt, orange },
        { "circle native", zeriGlassCircleLook(true, true, std::nullopt), GlassFill::nativeGlass, std::nullopt, ZeriColor::clear() },
        // Flag on, no native glass: thin material, card outline white 0.14, others separator 0.5.
        { "card material", zeriGlassCardLook(true, false), GlassFill::ultraThinMaterial, ZeriColor::white().opacity(0.14), ZeriColor::clear() },
        { "card material tint ignored", zeriGlassCardLook(true, false, 14, orange), GlassFill::ultraThinMaterial, ZeriColor::white().opacity(0.14), ZeriColor::clear() },
        { "circle material", zeriGlassCircleLook(true, false, orange), GlassFill::ultraThinMaterial, ZeriColor::separator().opacity(0.5), ZeriColor::clear() },
        { "interactive material", zeriInteractiveGlassLook(true, false), GlassFill::ultraThinMaterial, ZeriColor::separator().opacity(0.5), ZeriColor::clear() },
        // Flag off: opaque control background; card outline separator 0.55, others 0.5.
        { "card solid", zeriGlassCardLook(false, false), GlassFill::controlBackground, ZeriColor::separator().opacity(0.55), ZeriColor::clear() },
        { "circle solid", zeriGlassCircleLook(false, false, std::nullopt), GlassFill::controlBackground, ZeriColor::separator().opacity(0.5), ZeriColor::clear() },
        { "interactive solid", zeriInteractiveGlassLook(false, false), GlassFill::controlBackground, ZeriColor::separator().opacity(0.5), ZeriColor::clear() },
    };
    // Each row is compared field by field. An outline of std::nullopt means no outline is drawn at
    // all.
    for (const Case& c : cases) {
        EXPECT_EQ(c.look.fill, c.fill) << c.name;
        EXPECT_EQ(c.look.outline, c.outline) << c.name;
        EXPECT_EQ(c.look.tint, c.tint) << c.name;
    }
    // Default corner radii: 14 for a card, 12 for an interactive surface. A circle look takes the
    // circle shape.
    EXPECT_EQ(zeriGlassCardLook(true, true).cornerRadius, 14);
    EXPECT_EQ(zeriInteractiveGlassLook(true, true).cornerRadius, 12);
    EXPECT_TRUE(zeriInteractiveGlassLook(true, true).interactive);
    EXPECT_EQ(zeriGlassCircleLook(true, true, std::nullopt).shape, GlassShape::circle);
}

TEST(GlassLooks, ButtonsAreGlassOnlyWithNativeGlass)
{
    // The first argument picks glass over bordered and the second picks the prominent variant,
    // giving four distinct styles.
    EXPECT_EQ(zeriGlassButtonStyle(true, false), ZeriButtonStyle::glass);
    EXPECT_EQ(zeriGlassButtonStyle(true, true), ZeriButtonStyle::glassProminent);
    EXPECT_EQ(zeriGlassButtonStyle(false, false), ZeriButtonStyle::bordered);
    EXPECT_EQ(zeriGlassButtonStyle(false, true), ZeriButtonStyle::borderedProminent);
}

TEST(GlassLooks, ContainerReturnsTheWidgetUnchanged)
{
    QWidget w;
    // The widget is returned as it is, with or without the second argument.
    EXPECT_EQ(ZeriGlass::zeriGlassContainer(&w), &w);
    EXPECT_EQ(ZeriGlass::zeriGlassContainer(&w, 40), &w);
}

class GlassSurfaceTest : public KitTest { };

TEST_F(GlassSurfaceTest, FlagIsInheritedFromTheNearestAncestorAndDefaultsToGlass)
{
    QWidget root;
    auto* middle = new QWidget(&root);
    auto* leaf = new QWidget(middle);
    // With no flag set anywhere, glass is on. The nearest ancestor that has the flag wins:
    // middle's true overrides root's false for leaf, while root itself stays off.
    EXPECT_TRUE(ZeriGlass::isEnabled(leaf));
    ZeriGlass::setEnabled(&root, false);
    EXPECT_FALSE(ZeriGlass::isEnabled(leaf));
    ZeriGlass::setEnabled(middle, true);
    EXPECT_TRUE(ZeriGlass::isEnabled(leaf));
    EXPECT_FALSE(ZeriGlass::isEnabled(&root));
}

TEST_F(GlassSurfaceTest, NativeTestReadsCompositorAndSnapshotAfresh)
{
    auto* card = ZeriGlassSurface::card();
    // The card has no parent, so the unique_ptr owns it and deletes it at the end of the test.
    std::unique_ptr<QWidget> owner(card);
    EXPECT_TRUE(card->look().native);
    setCompositor(false);
    EXPECT_FALSE(card->look().native);
    EXPECT_EQ(card->look().fill, GlassFill::ultraThinMaterial);
    setCompositor(true);
    qputenv("TAVIREL_UI_LAB_SNAPSHOT", ""); // present, even empty
    // look() reads the environment again on this call; no refresh step is needed for the change to
    // show.
    EXPECT_FALSE(card->look().native);
    qunsetenv("TAVIREL_UI_LAB_SNAPSHOT");
    EXPECT_TRUE(card->look().native);
}

TEST_F(GlassSurfaceTest, SubtreeFollowsThePreference)
{
    MemoryDefaults defaults;
    AppearancePreferences preferences(defaults);
    QWidget root;
    auto* card = ZeriGlassSurface::card(14, std::nullopt, &root);
    // Ties root's flag to the preference. Each later change of the liquid glass setting reaches
    // the card's fill with no further call.
    ZeriGlass::followPreference(&root, preferences);
    EXPECT_EQ(card->look().fill, GlassFill::nativeGlass);
    preferences.setLiquidGlassEnabled(false);
    EXPECT_EQ(card->look().fill, GlassFill::controlBackground);
    preferences.setLiquidGlassEnabled(true);
    EXPECT_EQ(card->look().fill, GlassFill::nativeGlass);
}

TEST_F(GlassSurfaceTest, OutlineIsOnePointOfTheStatedColourAndOpacity)
{
    const QPalette palette = test::darkPalette();
    struct Case {
        const char* name;
        GlassSurfaceLook look;
        int alpha; // of the outline's pixel, drawn alone on a clear image
        bool white;
    };
    // Worked alphas: 0.14 × 255 ≈ 36; 0.1 × 0.55 × 255 ≈ 14; 0.1 × 0.5 × 255 ≈ 13.
    const Case cases[] = {
        { "card material", zeriGlassCardLook(true, false), 36, true },     // white 0.14
        { "card solid", zeriGlassCardLook(false, false), 14, true },       // separator (white 0.1 in dark) × 0.55
        { "interactive", zeriInteractiveGlassLook(true, false), 13, true }, // separator × 0.5
    };
    for (const Case& c : cases) {
        QImage image(80, 40, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter p(&image);
        paintGlassOutline(p, QRectF(0, 0, 80, 40), c.look, palette);
        p.end();
        // Sampled on the left edge halfway down, away from the rounded corners.
        const QColor edge = image.pixelColor(0, 20);
        EXPECT_NEAR(edge.alpha(), c.alpha, 2) << c.name;
        EXPECT_EQ(edge.red(), 255) << c.name;
        // One point wide: the next column in is untouched.
        EXPECT_EQ(image.pixelColor(1, 20).alpha(), 0) << c.name;
        EXPECT_EQ(image.pixelColor(40, 20).alpha(), 0) << c.name;
    }
    QImage none(40, 40, QImage::Format_ARGB32);
    none.fill(Qt::transparent);
    QPainter p(&none);
    // The native look has no outline, so the image stays fully clear.
    paintGlassOutline(p, QRectF(0, 0, 40, 40), zeriGlassCardLook(true, true), palette);
    p.end();
    EXPECT_EQ(none.pixelColor(0, 20).alpha(), 0);
}

TEST_F(GlassSurfaceTest, FillsRenderAsGlassMaterialOrSolid)
{
    auto card = std::unique_ptr<ZeriGlassSurface>(ZeriGlassSurface::card());
    card->resize(160, 90);

    // Solid: the opaque control background.
    ZeriGlass::setEnabled(card.get(), false);
    const QImage solid = render(card.get());
    EXPECT_EQ(solid.pixelColor(80, 45), QColor(30, 30, 32));

    // Flag on without a compositor: the window colour as a thin translucent material.
    ZeriGlass::setEnabled(card.get(), true);
    setCompositor(false);
    const QImage material = render(card.get()).convertToFormat(QImage::Format_ARGB32);
    // The material is about 45% opaque (115 of 255), in the window colour's red of 40.
    EXPECT_NEAR(material.pixelColor(80, 45).alpha(), 115, 2);
    EXPECT_EQ(material.pixelColor(80, 45).red(), 40);

    // Native: see-through, lit at the top, with the tint showing only here.
    setCompositor(true);
    const QImage glass = render(card.get()).convertToFormat(QImage::Format_ARGB32);
    // Sampled below the middle and compared with a pixel near the top, whose higher alpha shows
    // the top is lit.
    const QColor middle = glass.pixelColor(80, 60);
    EXPECT_GT(middle.alpha(), 0);
    EXPECT_LT(middle.alpha(), 128);
    EXPECT_GT(glass.pixelColor(80, 6).alpha(), middle.alpha());
    card->setTint(ZeriColor::orange());
    const QImage tinted = render(card.get()).convertToFormat(QImage::Format_ARGB32);
    // Premultiplied red must beat premultiplied blue by more than 20, which shows the orange tint
    // coming through.
    EXPECT_GT(tinted.pixelColor(80, 60).red() * tinted.pixelColor(80, 60).alphaF(),
              tinted.pixelColor(80, 60).blue() * tinted.pixelColor(80, 60).alphaF() + 20);

    // A tint never shows in the fallback.
    setCompositor(false);
    // With the tint still set, the fallback renders exactly as the untinted material did. The
    // material image is converted to premultiplied so both sides share the format render() is
    // compared in.
    EXPECT_EQ(render(card.get()), material.convertToFormat(QImage::Format_ARGB32_Premultiplied));

    save(renderOver(card.get(), QColor(20, 90, 160)), "glass-card-material-over-blue");
    setCompositor(true);
    save(renderOver(card.get(), QColor(20, 90, 160)), "glass-card-native-orange-over-blue");
}

TEST_F(GlassSurfaceTest, OutlineLiesOverTheContent)
{
    auto card = std::unique_ptr<ZeriGlassSurface>(ZeriGlassSurface::card());
    ZeriGlass::setEnabled(card.get(), true);
    setCompositor(false);
    card->resize(100, 60);
    auto* content = new QWidget(card.get());
    content->setAutoFillBackground(true);
    QPalette p = content->palette();
    p.setColor(QPalette::Window, Qt::black);
    content->setPalette(p);
    content->setGeometry(card->rect()); // added after the outline: still below it
    const QImage image = render(card.get()).convertToFormat(QImage::Format_ARGB32);
    // White 0.14 over black at the edge; plain black inside.
    EXPECT_NEAR(image.pixelColor(0, 30).red(), 36, 2);
    EXPECT_EQ(image.pixelColor(50, 30), QColor(0, 0, 0));
}

TEST_F(GlassSurfaceTest, GlassButtonFollowsTheFlag)
{
    QWidget root;
    auto* button = new ZeriGlassButton("Mute", "speaker.slash.fill", false, &root);
    auto* prominent = new ZeriGlassButton("Install", { }, true, &root);
    EXPECT_EQ(button->buttonStyle(), ZeriButtonStyle::glass);
    EXPECT_EQ(prominent->buttonStyle(), ZeriButtonStyle::glassProminent);
    ZeriGlass::setEnabled(&root, false);
    EXPECT_EQ(button->buttonStyle(), ZeriButtonStyle::bordered);
    EXPECT_EQ(prominent->buttonStyle(), ZeriButtonStyle::borderedProminent);
    // With no accessible name set, the button's text must read "Mute" instead.
    EXPECT_EQ(button->accessibleName().isEmpty() ? button->text() : button->accessibleName(), "Mute");
}

} // namespace
