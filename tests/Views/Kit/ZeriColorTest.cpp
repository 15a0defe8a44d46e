#include "Views/Kit/ZeriColor.h"

#include "KitTestSupport.h"
#include "Views/Kit/ZeriCard.h"
#include "Views/Kit/ZeriColorScheme.h"
#include "Views/Kit/ZeriGlassButton.h"
#include "Views/Kit/ZeriGlassEnvironment.h"
#include "Views/Kit/ZeriGlassSegmentedPicker.h"
#include "Views/Kit/ZeriLabel.h"
#include "Views/Kit/ZeriTextStyle.h"
#include "Views/Kit/ZeriSlider.h"
#include "Views/Kit/ZeriSwitch.h"
#include "Views/Stats/StatsViewModel.h"

#include <QStyle>
#include <QStyleFactory>

#include <memory>

using namespace tavirel;
using tavirel::test::KitTest;

namespace {

// The desktop accents a person is likely to have: the toolkit's own (its light palette's selection),
// a common dark theme's light blue, and two dark ones.
struct DesktopAccent {
    const char* name;
    QColor colour;
};

const DesktopAccent desktopAccents[] = {
    { "toolkit #308cc6", QColor(0x30, 0x8c, 0xc6) },
    { "dark theme #3daee9", QColor(0x3d, 0xae, 0xe9) },
    { "dark blue #1a4f8b", QColor(0x1a, 0x4f, 0x8b) },
    { "dark purple #4b1f6f", QColor(0x4b, 0x1f, 0x6f) },
    { "bright yellow #ffd400", QColor(0xff, 0xd4, 0x00) },
};

// The palettes the program meets: the toolkit's light one, a common dark theme's, a darker theme's and
// the fixed schemes of previews; each given the accent.
struct DesktopPaletteCase {
    const char* name;
    QPalette palette;
};

QPalette colourTestPalette(const QColor& window, const QColor& text, const QColor& base)
{
    return QPalette(text, window, window.lighter(130), window.darker(130), window.darker(110), text, base);
}

std::vector<DesktopPaletteCase> desktopPalettes(const QColor& accent)
{
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    std::vector<DesktopPaletteCase> cases {
        { "toolkit light", fusion->standardPalette() },
        { "dark theme", colourTestPalette(QColor(49, 54, 59), QColor(252, 252, 252), QColor(35, 38, 41)) },
        { "darker theme", colourTestPalette(QColor(36, 36, 36), QColor(255, 255, 255), QColor(45, 45, 45)) },
        { "light scheme", zeriSchemePalette(ZeriColorScheme::light) },
        { "dark scheme", zeriSchemePalette(ZeriColorScheme::dark) },
    };
    for (DesktopPaletteCase& c : cases)
        for (QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled })
            c.palette.setColor(group, QPalette::Highlight, accent);
    return cases;
}

double hueOf(const QColor& colour)
{
    return colour.toHsv().hueF();
}

// How the accent stands from the grounds the screen shows is measured there (ZeriColorScreenX11Test).
TEST(ZeriColorRule, TheAccentCarriesItsLabelAndKeepsItsHue)
{
    for (const DesktopAccent& accent : desktopAccents) {
        for (const DesktopPaletteCase& c : desktopPalettes(accent.colour)) {
            const QColor shown = ZeriColor::accent().resolve(c.palette);
            const std::string where = std::string(accent.name) + " on " + c.name;
            // A filled control's label: white where the palette allows it, always 4.5:1.
            const QColor label = ZeriColor::labelOn(shown);
            EXPECT_GE(ZeriColor::contrast(label, shown), ZeriColor::textRatio) << where;
            if (!ZeriColor::isDark(c.palette)) {
                EXPECT_EQ(label, QColor(255, 255, 255)) << where;
            }
            // The ring's line between an accent fill and the ring's accent band stands out from both.
            const QColor line = ZeriColor::markOn(shown, ZeriColor::primary().resolve(c.palette));
            EXPECT_GE(ZeriColor::contrast(line, shown), ZeriColor::markRatio) << where;
            // The desktop's own hue is kept (a grey accent has none).
            if (accent.colour.hsvSaturationF() > 0.2) {
                EXPECT_NEAR(hueOf(shown), hueOf(accent.colour), 0.02) << where;
            }
        }
    }
}

TEST(ZeriColorRule, EveryHuesFillCarriesItsLabel)
{
    const ZeriColor hues[] = { ZeriColor::red(), ZeriColor::orange(), ZeriColor::yellow(), ZeriColor::green(),
                               ZeriColor::indigo(), ZeriColor::purple() };
    for (const DesktopPaletteCase& c : desktopPalettes(QColor(0x30, 0x8c, 0xc6))) {
        for (const ZeriColor& hue : hues) {
            const QColor fill = hue.asFill().resolve(c.palette);
            EXPECT_GE(ZeriColor::contrast(ZeriColor::labelOn(fill), fill), ZeriColor::textRatio) << c.name;
        }
    }
}

// A colour's forms are derived once per palette and kept: its mark asked after its fill is still its
// mark, and the other way round, for the hues and the accent (whose every form is its fill).
TEST(ZeriColorRule, AColoursMarkAndFillStayTheirOwnInEitherOrder)
{
    const ZeriColor colours[] = { ZeriColor::red(), ZeriColor::orange(), ZeriColor::yellow(), ZeriColor::green(),
                                  ZeriColor::blue(), ZeriColor::purple(), QColor(0x3d, 0xae, 0xe9), ZeriColor::accent() };
    int fresh = 0;
    int differing = 0;
    // The same palette as one the forms were never asked on (a colour no form reads changed).
    const auto unseen = [&fresh](QPalette palette) {
        palette.setColor(QPalette::ToolTipBase, QColor::fromRgb(QRgb(0xff000000u | unsigned(++fresh))));
        return palette;
    };
    for (const DesktopPaletteCase& c : desktopPalettes(QColor(0x30, 0x8c, 0xc6))) {
        for (const ZeriColor& colour : colours) {
            const QColor mark = colour.asMark().resolve(unseen(c.palette));
            const QColor fill = colour.asFill().resolve(unseen(c.palette));
            const QPalette markFirst = unseen(c.palette);
            EXPECT_EQ(colour.asMark().resolve(markFirst), mark) << c.name;
            EXPECT_EQ(colour.asFill().resolve(markFirst), fill) << c.name << ": the fill asked after the mark";
            const QPalette fillFirst = unseen(c.palette);
            EXPECT_EQ(colour.asFill().resolve(fillFirst), fill) << c.name;
            EXPECT_EQ(colour.asMark().resolve(fillFirst), mark) << c.name << ": the mark asked after the fill";
            if (colour.kind() == ZeriColor::Kind::accent) {
                EXPECT_EQ(mark, fill) << "the accent is one colour";
            }
            differing += mark != fill;
        }
    }
    EXPECT_GT(differing, 0) << "no colour tells a mark from a fill";
}

TEST(ZeriColorRule, AMarkOnOneGroundMovesAwayFromItKeepingItsHue)
{
    struct Case {
        QColor colour;
        QColor ground;
    };
    const Case cases[] = {
        { QColor(255, 149, 0), QColor(255, 255, 255) }, // a bright orange on white deepens
        { QColor(88, 86, 214), QColor(30, 30, 30) },    // indigo on a dark ground lightens
        { QColor(10, 132, 255), QColor(0, 0, 0) },      // already standing: kept
        { QColor(128, 128, 128), QColor(120, 120, 120) },
    };
    for (const Case& c : cases) {
        const QColor mark = ZeriColor::mark(c.colour, c.ground);
        EXPECT_GE(ZeriColor::contrast(mark, c.ground), ZeriColor::markRatio) << c.colour.name().toStdString();
        if (ZeriColor::contrast(c.colour, c.ground) >= ZeriColor::markTarget) {
            EXPECT_EQ(mark, c.colour);
        }
        if (c.colour.hsvSaturationF() > 0.2) {
            EXPECT_NEAR(hueOf(mark), hueOf(c.colour), 0.02) << c.colour.name().toStdString();
        }
    }
}

class ZeriColorWindowTest : public KitTest {
protected:
    // The pixel at `at` of `widget` drawn with `palette` over the palette's window colour.
    static QColor drawnAt(QWidget* widget, const QPalette& palette, QPoint at)
    {
        widget->setPalette(palette);
        layOut(widget);
        return renderOver(widget, palette.color(QPalette::Window)).pixelColor(at);
    }

    static bool near(const QColor& a, const QColor& b)
    {
        return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 && std::abs(a.blue() - b.blue()) <= 2;
    }
};

// Every accent-coloured thing of a window shows the one accent: the slider's fill, an on switch, a
// chosen segment, a prominent button, the chart's Volume bars and a symbol, in the solid look (where nothing of
// the glass lies over them), for every desktop accent and palette.
TEST_F(ZeriColorWindowTest, EveryAccentColouredThingShowsTheOneAccent)
{
    setCompositor(false);
    for (const DesktopAccent& accent : desktopAccents) {
        for (const DesktopPaletteCase& c : desktopPalettes(accent.colour)) {
            const std::string where = std::string(accent.name) + " on " + c.name;
            const QColor one = ZeriColor::accent().resolve(c.palette);

            ZeriSlider slider;
            slider.resize(200, 22);
            slider.setValue(100);
            EXPECT_TRUE(near(drawnAt(&slider, c.palette, QPoint(60, 11)), one)) << where << " slider";

            ZeriSwitch toggle;
            toggle.setOn(true);
            toggle.resize(ZeriSwitch::trackSize(ZeriControlSize::regular));
            EXPECT_TRUE(near(drawnAt(&toggle, c.palette, QPoint(6, toggle.height() / 2)), one)) << where << " switch";

            ZeriGlassButton button(QStringLiteral("Grant"), QString(), true);
            ZeriGlass::setEnabled(&button, false);
            button.resize(button.sizeHint());
            EXPECT_TRUE(near(drawnAt(&button, c.palette, QPoint(4, button.height() / 2)), one)) << where << " button";

            ZeriGlassSegmentedPicker picker(1, { { 0, QStringLiteral("Low"), std::nullopt }, { 1, QStringLiteral("Medium"), std::nullopt } });
            ZeriGlass::setEnabled(&picker, false);
            picker.resize(210, 24);
            EXPECT_TRUE(near(drawnAt(&picker, c.palette, QPoint(112, 12)), one)) << where << " chosen segment";

            EXPECT_EQ(StatsViewModel::chartFeatures()[0].barColor(c.palette), one) << where << " chart bar";

            ZeriLabel symbol(QStringLiteral("calendar"), QString(), zeriFont(ZeriTextStyle::headline));
            symbol.setColor(ZeriColor::accent());
            symbol.setPalette(c.palette);
            EXPECT_EQ(symbol.resolvedColor(), one) << where << " symbol";
        }
    }
}

} // namespace
