/*
 * Checks the hover button two ways: the pure look function, which maps pressed, hovering and
 * enabled to a fill opacity, scale and label colour, and a live button whose shown values ease
 * toward that look on the fixture's virtual scheduler. Each fixture test builds a fresh button
 * sized to its hint, drives it through the kit's hover, mouse and render helpers, and advances
 * time by hand so each fade ends at a known moment.
 */
#include "Views/Kit/ZeriHoverButton.h"

#include "KitTestSupport.h"

using namespace tavirel;
using tavirel::test::KitTest;

namespace {

TEST(ZeriHoverButtonLook, PressedBeatsHoverAndDisabledLabelsTurnSecondary)
{
    struct Case {
        bool pressed, hovering, enabled;
        ZeriHoverButtonLook expected;
    };
    // Press beats hover, so rows three and four expect the same look; disabling changes only the
    // foreground, never fill or scale.
    const Case cases[] = {
        { false, false, true, { 0.0, 1.0, ZeriColor::primary() } },
        { false, true, true, { 0.075, 1.0, ZeriColor::primary() } },
        { true, false, true, { 0.13, 0.98, ZeriColor::primary() } },
        { true, true, true, { 0.13, 0.98, ZeriColor::primary() } },
        { false, true, false, { 0.075, 1.0, ZeriColor::secondary() } },
        { false, false, false, { 0.0, 1.0, ZeriColor::secondary() } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(zeriHoverButtonLook(c.pressed, c.hovering, c.enabled), c.expected)
            << c.pressed << c.hovering << c.enabled;
}

class ZeriHoverButtonTest : public KitTest {
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        button = std::make_unique<ZeriHoverButton>("Stats", "chart.bar.xaxis");
        // The 10-pixel side margins leave a strip the label never covers, which the render test
        // samples at x 3.
        button->setContentsMargins(10, 4, 10, 4);
        button->resize(button->sizeHint());
    }
    void TearDown() override
    {
        button.reset();
        KitTest::TearDown();
    }
    std::unique_ptr<ZeriHoverButton> button;
};

TEST_F(ZeriHoverButtonTest, HoverFadesInAndOutOverPointFourteenSeconds)
{
    EXPECT_EQ(button->shownFillOpacity(), 0.0);
    hover(button.get(), true);
    EXPECT_TRUE(button->isHovering());
    scheduler.advance(0.07);
    const double halfway = button->shownFillOpacity();
    EXPECT_GT(halfway, 0.0375); // ease-out: past the midpoint at half time
    EXPECT_LT(halfway, 0.075);
    // Together the two advances make 0.15 s, past the fade, so the opacity has settled exactly.
    scheduler.advance(0.08);
    EXPECT_DOUBLE_EQ(button->shownFillOpacity(), 0.075);

    hover(button.get(), false);
    // At 0.10 s the fade-out is unfinished, so some fill remains; the next 0.05 s ends it.
    scheduler.advance(0.10);
    EXPECT_GT(button->shownFillOpacity(), 0.0);
    scheduler.advance(0.05);
    EXPECT_DOUBLE_EQ(button->shownFillOpacity(), 0.0);
}

TEST_F(ZeriHoverButtonTest, PressShowsStrongFillAndShrinksThenReleaseReturnsToHover)
{
    int clicks = 0;
    QObject::connect(button.get(), &QAbstractButton::clicked, [&] { ++clicks; });
    hover(button.get(), true);
    scheduler.advance(0.2);
    // Pressing and releasing at the centre keeps the release inside the button, so it counts as
    // one click.
    const QPointF centre(button->width() / 2.0, button->height() / 2.0);
    mouse(button.get(), QEvent::MouseButtonPress, centre);
    EXPECT_EQ(button->targetLook().fillOpacity, 0.13);
    scheduler.advance(0.06);
    EXPECT_GT(button->shownScale(), 0.98);
    EXPECT_LT(button->shownScale(), 1.0);
    scheduler.advance(0.07);
    EXPECT_DOUBLE_EQ(button->shownFillOpacity(), 0.13);
    EXPECT_DOUBLE_EQ(button->shownScale(), 0.98);

    mouse(button.get(), QEvent::MouseButtonRelease, centre);
    EXPECT_EQ(clicks, 1);
    // The pointer is still over the button, so the release eases back to the hover look, not the
    // rest look.
    scheduler.advance(0.121);
    EXPECT_DOUBLE_EQ(button->shownFillOpacity(), 0.075);
    EXPECT_DOUBLE_EQ(button->shownScale(), 1.0);
}

TEST_F(ZeriHoverButtonTest, RendersNothingAtRestAndTheFaintHighlightUnderThePointer)
{
    // A point of the highlight that the label never covers: the left margin.
    const QPoint margin(3, button->height() / 2);
    EXPECT_EQ(render(button.get()).pixelColor(margin).alpha(), 0);

    // Disabled yet hovered, the button still shows the faint fill; only the label turns secondary.
    button->setEnabled(false);
    hover(button.get(), true);
    scheduler.advance(0.2);
    const QImage hovered = render(button.get()).convertToFormat(QImage::Format_ARGB32);
    EXPECT_NEAR(hovered.pixelColor(margin).alpha(), 19, 1); // white at 0.075
    EXPECT_EQ(hovered.pixelColor(margin).red(), 255);
    EXPECT_EQ(button->targetLook().foreground, ZeriColor::secondary());
    save(renderOver(button.get(), QColor(40, 40, 44)), "hover-button-disabled-hovered");
}

} // namespace
