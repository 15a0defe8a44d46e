/*
 * Tests the lab's stand-alone mock-up controls by two routes: static geometry functions checked
 * against worked numbers, and live widgets driven with the pointer helpers from LabTestSupport.
 * Action signals are counted with countEmissions. Renders are checked pixel by pixel for colour
 * and knob position. The last test places hit-less faces over a pop-up and checks that hit testing
 * finds the pop-up beneath each one.
 */
#include "Views/Lab/HitlessImageView.h"
#include "Views/Lab/HitlessTextField.h"
#include "Views/Lab/MockupPopUpButton.h"
#include "Views/Lab/MockupSegmentedControl.h"
#include "Views/Lab/MockupSlider.h"
#include "Views/Lab/MockupSwitch.h"
#include "Views/Lab/StaticLabelButton.h"
#include "Views/Lab/StaticTextView.h"

#include "LabTestSupport.h"

#include <QApplication>

#include <gtest/gtest.h>

using namespace tavirel;

using namespace tavirel::test;

namespace {

// A loose test for the accent colour: a strong blue channel, little red and full opacity, so a
// small change of shade still passes.
bool isSystemBlue(const QColor& colour)
{
    return colour.blue() > 200 && colour.red() < 60 && colour.alpha() == 255;
}

} // namespace

// A mouse-down anywhere toggles at once and sends the action exactly once; no release is needed.
TEST(MockupSwitch, MouseDownTogglesAndSendsOnce)
{
    MockupSwitch control;
    control.resize(56, 30);
    // Counting starts before the first press, so the counts below are the presses' own emissions.
    const auto actions = countEmissions(&control, &MockupSwitch::action);
    press(&control, QPoint(3, 3));
    EXPECT_TRUE(control.state());
    EXPECT_EQ(*actions, 1);
    const QImage on = render(control);
    // (8,15) lies on the track's left end, clear of the knob once the switch is on.
    EXPECT_TRUE(isSystemBlue(on.pixelColor(8, 15))) << "the track turns blue";
    EXPECT_EQ(on.pixelColor(45, 15), QColor(Qt::white)) << "the knob sits at the right";
    // A second press at another corner still toggles, since any mouse-down counts.
    press(&control, QPoint(50, 25));
    EXPECT_FALSE(control.state());
    EXPECT_EQ(*actions, 2);
    EXPECT_EQ(render(control).pixelColor(12, 15), QColor(Qt::white)) << "the knob is back at the left";
}

TEST(MockupSwitch, TrackAndKnobFollowTheBounds)
{
    const struct {
        QSizeF size;
        bool on;
        QRectF track;
        QRectF knob;
    } rows[] = {
        { { 56, 30 }, false, { 1, 3.6, 54, 22.8 }, { 3, 5.6, 18.8, 18.8 } },
        { { 56, 30 }, true, { 1, 3.6, 54, 22.8 }, { 34.2, 5.6, 18.8, 18.8 } },
        { { 37, 24 }, true, { 1, 2.88, 35, 18.24 }, { 19.76, 4.88, 14.24, 14.24 } },
        // A short switch keeps at least one point above and below its track.
        { { 30, 6 }, false, { 1, 1, 28, 4 }, { 3, 3, 0, 0 } },
    };
    for (const auto& row : rows) {
        // The rows fit a track 0.76 of the bounds' height, centred, with a one-point side inset:
        // 56×30 gives height 22.8 at y (30 − 22.8)/2 = 3.6. The knob sits two points inside the
        // track, 22.8 − 4 = 18.8 wide, at x 3 when off and 1 + 54 − 2 − 18.8 = 34.2 when on. For
        // 30×6, 0.76 × 6 = 4.56 would leave under one point above, so the track runs from 1 to 5
        // and the knob shrinks to zero.
        const auto shape = MockupSwitch::geometry(QRectF(QPointF(0, 0), row.size), row.on);
        EXPECT_NEAR(shape.track.x(), row.track.x(), 1e-9);
        EXPECT_NEAR(shape.track.y(), row.track.y(), 1e-9);
        EXPECT_NEAR(shape.track.width(), row.track.width(), 1e-9);
        EXPECT_NEAR(shape.track.height(), row.track.height(), 1e-9);
        EXPECT_NEAR(shape.cornerRadius, row.track.height() / 2, 1e-9);
        EXPECT_NEAR(shape.knob.x(), row.knob.x(), 1e-9);
        EXPECT_NEAR(shape.knob.y(), row.knob.y(), 1e-9);
        // Only the knob's width is compared; its height is not checked here.
        EXPECT_NEAR(shape.knob.width(), row.knob.width(), 1e-9);
    }
}

// The knob's centre sits on the end of the blue fill: half outside at either end; an empty range
// divides by one and fills nothing.
TEST(MockupSlider, KnobCentresOnTheEndOfTheFill)
{
    const QRectF bounds(0, 0, 412, 27);
    const struct {
        double value, minimum, maximum;
        double fillWidth;
        double knobCentreX;
    } rows[] = {
        { 0, 0, 100, 0, 0 },
        { 100, 0, 100, 412, 412 },
        { 63, 0, 100, 412 * 0.63, 412 * 0.63 },
        { 5, 5, 5, 0, 0 },
    };
    for (const auto& row : rows) {
        // Track y 11.5 is (27 − 4)/2 and knob centre y 13.5 is 27/2. At 63 of 0 to 100, the fill
        // is 0.63 × 412 = 259.56 wide, and the knob's centre sits on that end.
        const auto shape = MockupSlider::geometry(bounds, row.value, row.minimum, row.maximum);
        EXPECT_NEAR(shape.fill.width(), row.fillWidth, 1e-9) << row.value;
        EXPECT_NEAR(shape.knob.center().x(), row.knobCentreX, 1e-9) << row.value;
        EXPECT_NEAR(shape.knob.center().y(), 13.5, 1e-9);
        EXPECT_EQ(shape.knob.size(), QSizeF(18, 18));
        EXPECT_EQ(shape.track, QRectF(0, 11.5, 412, 4));
    }
}

TEST(MockupSlider, DraggingSetsTheValueUnderThePointerAndSendsEachChange)
{
    MockupSlider slider;
    slider.resize(200, 27);
    slider.setRange(0, 100);
    const auto actions = countEmissions(&slider, &MockupSlider::action);
    // At x 50 of a 200-wide slider, the value is 50/200 × 100 = 25.
    press(&slider, QPoint(50, 13));
    EXPECT_DOUBLE_EQ(slider.value(), 25);
    // The move carries the held button, as a drag does; x 500 lies past the right end, so the
    // value stops at 100.
    sendMouse(&slider, QEvent::MouseMove, QPoint(500, 13), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(slider.value(), 100) << "clamped to the range";
    // One action comes from the press and one from the move.
    EXPECT_EQ(*actions, 2);
    slider.setValue(40);
    EXPECT_EQ(*actions, 2) << "setting the value sends nothing";
}

TEST(MockupSegmentedControl, EqualSegmentsRoundedOnlyAtTheEnds)
{
    // 234 / 3 = 78 per segment, and each rect is inset half a point and one point narrower and
    // shorter, 77 × 30. The third argument, 1, marks the middle segment selected, and only the
    // outer ends get the 8-point radius.
    const auto segments = MockupSegmentedControl::segments(QRectF(0, 0, 234, 31), 3, 1);
    ASSERT_EQ(segments.size(), 3u);
    const double radii[] = { 8, 0, 8 };
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(segments[size_t(i)].rect, QRectF(i * 78 + 0.5, 0.5, 77, 30));
        EXPECT_EQ(segments[size_t(i)].cornerRadius, radii[i]);
        EXPECT_EQ(segments[size_t(i)].selected, i == 1);
    }
}

TEST(MockupSegmentedControl, AClickSelectsItsSegmentAndSendsTheAction)
{
    MockupSegmentedControl control({ QStringLiteral("Low"), QStringLiteral("Medium") });
    control.resize(234, 31);
    control.setSelectedSegment(0);
    const auto actions = countEmissions(&control, &MockupSegmentedControl::action);
    // With two segments across 234, each is 117 wide, so x 200 falls in the second.
    click(&control, QPoint(200, 15));
    EXPECT_EQ(control.selectedSegment(), 1);
    EXPECT_EQ(*actions, 1);
    const QImage image = render(control);
    EXPECT_TRUE(isSystemBlue(image.pixelColor(200, 4))) << "the selected segment is blue";
    // 0.16 is the red channel of the unselected fill, within 0.01.
    EXPECT_NEAR(image.pixelColor(20, 4).redF(), 0.16, 0.01) << "the others are dark grey";
    EXPECT_EQ(image.pixelColor(20, 4).alpha(), 255);
}

TEST(MockupSegmentedControl, ASegmentWithoutALabelDrawsItsColourOnly)
{
    MockupSegmentedControl control({ QStringLiteral("Low"), QString() });
    control.resize(234, 31);
    // -1 leaves no segment selected, so both draw the same dark fill and only text can add light
    // pixels.
    control.setSelectedSegment(-1);
    const QImage image = render(control);
    // Text is white; a segment's own fill is dark grey. Count the light pixels inside each segment,
    // clear of its antialiased edge.
    const auto lightPixels = [&](int left) {
        // Scans y 4 to 26 and x from left + 8 to left + 108, inside a 117-wide segment and away
        // from its edges; lightness above 128 counts as light.
        int light = 0;
        for (int y = 4; y < 27; ++y)
            for (int x = left + 8; x < left + 109; ++x)
                light += image.pixelColor(x, y).lightness() > 128;
        return light;
    };
    EXPECT_GT(lightPixels(0), 10) << "the labelled segment draws its text";
    // 117 is where the second of the two segments begins.
    EXPECT_EQ(lightPixels(117), 0) << "the unlabelled one draws nothing on its colour";
    EXPECT_NEAR(image.pixelColor(175, 15).redF(), 0.16, 0.01);
}

TEST(StaticTextView, CentresOneLineAndEndsTooLongTextWithAnEllipsis)
{
    const StaticTextView longText(QStringLiteral("On · Bottom Center and then some more words"), QFont(), Qt::white,
                                  Qt::AlignRight, QRect(0, 0, 60, 40));
    // At 60 points wide the sentence cannot fit, so the shown text is cut and ends with U+2026,
    // the ellipsis; the single line is centred at y 20 of the 40-high rect.
    EXPECT_TRUE(longText.shownText().endsWith(QChar(0x2026)));
    EXPECT_NEAR(longText.textRect().center().y(), 20, 1e-9);
    const StaticTextView shortText(QStringLiteral("49%"), QFont(), Qt::white, Qt::AlignRight, QRect(0, 0, 60, 40));
    // A text that fits is shown unchanged.
    EXPECT_EQ(shortText.shownText(), QStringLiteral("49%"));
}

// Hit-less views and labels let a click through to the control underneath.
TEST(MockupControls, HitlessViewsPassClicksToTheControlBeneath)
{
    QWidget panel;
    panel.resize(200, 100);
    // Children made with `panel` as parent are deleted with it.
    auto* popup = new MockupPopUpButton(&panel);
    popup->setGeometry(0, 0, 200, 100);
    popup->setItems({ QStringLiteral("Volume"), QStringLiteral("Brightness") });
    // The four faces are added after the pop-up, so they lie above it in stacking order.
    QWidget* overlays[] = {
        new HitlessImageView(QRect(10, 10, 20, 20), &panel),
        new HitlessTextField(QStringLiteral("3-finger"), QRect(40, 10, 60, 20), &panel),
        new StaticTextView(QStringLiteral("Click"), QFont(), Qt::white, Qt::AlignLeft, QRect(110, 10, 40, 20), &panel),
        new StaticLabelButton(QRect(160, 10, 30, 20), &panel),
    };
    for (QWidget* overlay : overlays)
        EXPECT_EQ(panel.childAt(overlay->geometry().center()), popup) << overlay->metaObject()->className();
    // The label button also takes no keyboard focus.
    EXPECT_EQ(static_cast<StaticLabelButton*>(overlays[3])->focusPolicy(), Qt::NoFocus);
}
