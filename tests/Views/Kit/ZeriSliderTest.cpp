#include "Views/Kit/ZeriSlider.h"

#include "KitTestSupport.h"
#include "Views/Kit/ZeriColor.h"
#include "support/KeyPresses.h"

#include <QAccessible>
#include <QAccessibleActionInterface>

#include <set>

using namespace tavirel;
using tavirel::test::KitTest;

namespace {

TEST(ZeriSliderModel, PressPositionsSnapToTheStepWithHalvesAwayFromZero)
{
    struct Case {
        double x;
        bool hovering;
        double expected;
    };
    // Width 217: d 17 and u 200 at rest, d 19 and u 198 while hovering; range 0…100, step 1.
    const Case cases[] = {
        { 8.5, false, 0 }, { 9.5, false, 1 }, { 108.5, false, 50 }, { 109.5, false, 51 },
        { 208.5, false, 100 }, { 400, false, 100 }, { 0, false, 0 }, { -30, false, 0 },
        { 9.5, true, 0 }, { 207.5, true, 100 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZeriSliderModel::valueForPointer(c.x, 217, c.hovering, 0, 100, 1), c.expected) << c.x << " " << c.hovering;
}

TEST(ZeriSliderModel, GridCountsFromZeroNotFromTheLowerBound)
{
    // Range 5…100, step 10: a proposed 5 becomes 0.5 steps, rounded to 1, so 10.
    std::set<double> reached;
    for (double x = -10; x <= 230; x += 0.25)
        reached.insert(ZeriSliderModel::valueForPointer(x, 217, false, 5, 100, 10));
    EXPECT_EQ(reached, (std::set<double> { 10, 20, 30, 40, 50, 60, 70, 80, 90, 100 }));
    // Adjustments do not snap: a decrement from 10 reaches the lower bound.
    EXPECT_EQ(ZeriSliderModel::decrement(10, 10, 5), 5);
}

TEST(ZeriSliderModel, GeometryOfTrackFillAndThumb)
{
    using ZeriSliderModel::geometry;
    EXPECT_EQ(geometry(217, 17, 0, 0, 100), (ZeriSliderGeometry { 17, 200, 0, 8.5, 0 }));
    EXPECT_EQ(geometry(217, 19, 0, 0, 100).fillWidth, 9.5);
    EXPECT_EQ(geometry(217, 17, 100, 0, 100).fillWidth, 217 - 8.5);
    EXPECT_EQ(geometry(217, 19, 100, 0, 100).fillWidth, 217 - 9.5);
    EXPECT_EQ(geometry(217, 17, 50, 0, 100).thumbOffset, 100);
    // Narrower than d + 1: u stays 1.
    EXPECT_EQ(geometry(10, 17, 100, 0, 100).usableWidth, 1);
    // A caller's 150 (a volume another mixer raised) is drawn at the track's end, not off the slider.
    EXPECT_EQ(geometry(217, 17, 150, 0, 100), geometry(217, 17, 100, 0, 100));
    EXPECT_EQ(geometry(217, 17, -20, 0, 100), geometry(217, 17, 0, 0, 100));
}

// The thumb spans its diameter across the whole height; off it the track begins.
TEST(ZeriSliderModel, APressOnTheThumbIsOneWithinItsDiameter)
{
    struct Case {
        double x;
        bool hovering;
        double value;
        bool onThumb;
        double fromCentre;
    };
    // Width 217: the thumb's centre at 8.5 + 2·value at rest, at 9.5 + 1.98·value while hovering.
    const Case cases[] = {
        { 0, false, 0, true, -8.5 }, { 17, false, 0, true, 8.5 }, { 17.25, false, 0, false, 8.75 },
        { 118, true, 50, true, 9.5 }, { 118.25, true, 50, false, 9.75 }, { 98.75, true, 50, false, -9.75 },
        { 208.5, false, 150, true, 0 }, { 199.75, false, 150, false, -8.75 }, { 0, false, -20, true, -8.5 },
    };
    for (const Case& c : cases) {
        double fromCentre = 0;
        EXPECT_EQ(ZeriSliderModel::onThumb(c.x, 217, c.hovering, c.value, 0, 100, &fromCentre), c.onThumb)
            << c.x << " at " << c.value << (c.hovering ? ", hovering" : "");
        EXPECT_EQ(fromCentre, c.fromCentre) << c.x << " at " << c.value;
    }
}

TEST(ZeriSliderModel, AdjustmentsAndValueText)
{
    EXPECT_EQ(ZeriSliderModel::increment(100, 1, 100), 100);
    EXPECT_EQ(ZeriSliderModel::decrement(0, 1, 0), 0);
    EXPECT_EQ(ZeriSliderModel::increment(42.5, 1, 100), 43.5);
    EXPECT_EQ(ZeriSliderModel::accessibilityLabel(), "Level");
    EXPECT_EQ(ZeriSliderModel::accessibilityValue(42), "42 percent");
    EXPECT_EQ(ZeriSliderModel::accessibilityValue(49.5), "50 percent");
    EXPECT_EQ(ZeriSliderModel::accessibilityValue(0), "0 percent");
    EXPECT_EQ(ZeriSliderModel::accessibilityValue(-0.4), "0 percent");
    EXPECT_EQ(ZeriSliderModel::accessibilityValue(-2.5), "-3 percent");
}

class ZeriSliderTest : public KitTest {
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        slider = std::make_unique<ZeriSlider>(0, 100, 1);
        slider->resize(217, 22);
        QObject::connect(slider.get(), &ZeriSlider::valueEdited, [this](double v, BoundedMove::Direction d) {
            writes.push_back(v);
            directions.push_back(d);
        });
    }
    void TearDown() override
    {
        slider.reset();
        KitTest::TearDown();
    }
    std::unique_ptr<ZeriSlider> slider;
    std::vector<double> writes;
    std::vector<BoundedMove::Direction> directions;
};

TEST_F(ZeriSliderTest, EveryDragEventWritesAndReleaseWritesNothing)
{
    slider->setValue(80); // the thumb away from the press: a press on the track
    mouse(slider.get(), QEvent::MouseButtonPress, { 9.5, 11 });
    mouse(slider.get(), QEvent::MouseMove, { 9.7, 11 });  // same step: written again
    mouse(slider.get(), QEvent::MouseMove, { 109.5, 30 }); // anywhere vertically
    mouse(slider.get(), QEvent::MouseButtonRelease, { 109.5, 30 });
    mouse(slider.get(), QEvent::MouseMove, { 150, 11 }); // no button: nothing
    EXPECT_EQ(writes, (std::vector<double> { 1, 1, 51 }));
    EXPECT_EQ(slider->value(), 51);
    EXPECT_EQ(directions, std::vector<BoundedMove::Direction>(3, BoundedMove::Direction::either)) << "the pointer's way";
}

// A press on the thumb grabs it and writes nothing; the drag then moves it by as much as the pointer
// moves, from the first move that reaches another value. At the track's end, with the caller's value
// beyond it, a push further out writes nothing either.
TEST_F(ZeriSliderTest, APressOnTheThumbGrabsItAndTheDragMovesItFromWhereItWasTaken)
{
    slider->setValue(42); // the thumb's centre at 92.5
    mouse(slider.get(), QEvent::MouseButtonPress, { 98.5, 11 });
    mouse(slider.get(), QEvent::MouseMove, { 98.7, 3 });
    EXPECT_TRUE(writes.empty()) << writes.front();
    mouse(slider.get(), QEvent::MouseMove, { 118.5, 11 });
    mouse(slider.get(), QEvent::MouseMove, { 98.5, 11 });
    mouse(slider.get(), QEvent::MouseButtonRelease, { 98.5, 11 });
    EXPECT_EQ(writes, (std::vector<double> { 52, 42 }));

    slider->setValue(150);
    writes.clear();
    mouse(slider.get(), QEvent::MouseButtonPress, { 205, 11 });
    mouse(slider.get(), QEvent::MouseMove, { 260, 11 });
    mouse(slider.get(), QEvent::MouseButtonRelease, { 260, 11 });
    EXPECT_TRUE(writes.empty()) << writes.front();
    EXPECT_EQ(slider->value(), 150);
}

TEST_F(ZeriSliderTest, HoveringGrowsTheThumbAndTheDragFollowsIt)
{
    hover(slider.get(), true);
    scheduler.advance(0.06);
    EXPECT_GT(slider->shownGeometry().thumbDiameter, 17);
    EXPECT_LT(slider->shownGeometry().thumbDiameter, 19);
    // The drag already uses the hover diameter, mid-animation or not.
    slider->setValue(60);
    mouse(slider.get(), QEvent::MouseButtonPress, { 9.5, 11 });
    EXPECT_EQ(writes.back(), 0);
    scheduler.advance(0.07);
    EXPECT_EQ(slider->shownGeometry().thumbDiameter, 19);
    hover(slider.get(), false);
    scheduler.advance(0.13);
    EXPECT_EQ(slider->shownGeometry().thumbDiameter, 17);
}

TEST_F(ZeriSliderTest, CallerValueOutsideTheRangeIsDrawnAtItsEndAndTheFirstPressBringsItBack)
{
    slider->setValue(120);
    EXPECT_TRUE(writes.empty()); // the caller's own value is not announced back
    EXPECT_DOUBLE_EQ(slider->shownGeometry().position, 1.0);
    mouse(slider.get(), QEvent::MouseButtonPress, { 500, 11 });
    EXPECT_EQ(writes, (std::vector<double> { 100 }));
}

TEST_F(ZeriSliderTest, IsOneAdjustableElementNamedLevel)
{
    slider->setValue(42);
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(slider.get());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->role(), QAccessible::Slider);
    EXPECT_EQ(a->text(QAccessible::Name), "Level");
    EXPECT_EQ(a->text(QAccessible::Value), "42 percent");
    EXPECT_EQ(a->childCount(), 0);
    QAccessibleActionInterface* actions = a->actionInterface();
    ASSERT_NE(actions, nullptr);
    actions->doAction(QAccessibleActionInterface::increaseAction());
    EXPECT_EQ(slider->value(), 43);
    actions->doAction(QAccessibleActionInterface::decreaseAction());
    actions->doAction(QAccessibleActionInterface::decreaseAction());
    actions->doAction(QAccessibleActionInterface::pressAction()); // any other direction: nothing
    EXPECT_EQ(writes, (std::vector<double> { 43, 42, 41 }));
    a->valueInterface()->setCurrentValue(7);
    EXPECT_EQ(slider->value(), 41);
}

// A click gives the slider the focus, and then the keys move it: each key writes as a drag does.
TEST_F(ZeriSliderTest, KeysStepPageAndJumpToTheEndsAfterAClick)
{
    slider->show();
    slider->activateWindow();
    QCoreApplication::processEvents();
    QTest::mouseClick(slider.get(), Qt::LeftButton, Qt::NoModifier, QPoint(108, 11));
    ASSERT_TRUE(slider->hasFocus());
    slider->setValue(50);
    struct Case {
        Qt::Key key;
        double expected;
    };
    const Case cases[] = {
        { Qt::Key_Right, 51 }, { Qt::Key_Up, 52 }, { Qt::Key_Left, 51 }, { Qt::Key_Down, 50 },
        { Qt::Key_PageUp, 60 }, { Qt::Key_PageDown, 50 }, { Qt::Key_End, 100 }, { Qt::Key_Right, 100 },
        { Qt::Key_PageUp, 100 }, { Qt::Key_Home, 0 }, { Qt::Key_Left, 0 }, { Qt::Key_PageDown, 0 },
    };
    for (const Case& c : cases) {
        writes.clear();
        test::pressKey(slider.get(), c.key);
        EXPECT_EQ(writes, (std::vector<double> { c.expected })) << QKeySequence(c.key).toString().toStdString();
        EXPECT_EQ(slider->value(), c.expected);
    }
    // Off the grid the keys do not snap, as the accessibility actions do not; other keys write nothing.
    slider->setValue(42.5);
    writes.clear();
    test::pressKey(slider.get(), Qt::Key_PageDown);
    test::pressKey(slider.get(), Qt::Key_Right, Qt::ControlModifier);
    test::pressKey(slider.get(), Qt::Key_A);
    EXPECT_EQ(writes, (std::vector<double> { 32.5 }));

    // A caller's value above the range (a volume at 150 %): no key moves it against the key's direction,
    // and each write says the key's way, so that the caller need not take an unchanged 150 for a move
    // to 150 (its own value may be 150.40).
    using D = BoundedMove::Direction;
    const struct {
        Qt::Key key;
        double expected;
        D direction;
    } fromAbove[] = {
        { Qt::Key_Right, 150, D::up }, { Qt::Key_Up, 150, D::up }, { Qt::Key_PageUp, 150, D::up },
        { Qt::Key_End, 150, D::up }, { Qt::Key_Left, 149, D::down }, { Qt::Key_Down, 149, D::down },
        { Qt::Key_PageDown, 140, D::down }, { Qt::Key_Home, 0, D::down },
    };
    for (const auto& c : fromAbove) {
        slider->setValue(150);
        writes.clear();
        directions.clear();
        test::pressKey(slider.get(), c.key);
        EXPECT_EQ(writes, (std::vector<double> { c.expected })) << "from 150: " << QKeySequence(c.key).toString().toStdString();
        EXPECT_EQ(directions, (std::vector<D> { c.direction })) << "from 150: " << QKeySequence(c.key).toString().toStdString();
    }
    slider->setValue(150);
    writes.clear();
    directions.clear();
    slider->accessibilityIncrement();
    slider->accessibilityDecrement();
    EXPECT_EQ(writes, (std::vector<double> { 150, 149 }));
    EXPECT_EQ(directions, (std::vector<D> { D::up, D::down }));
}

TEST_F(ZeriSliderTest, RendersFillTrackAndThumb)
{
    slider->setValue(50);
    const QImage image = renderOver(slider.get(), QColor(40, 40, 44)).convertToFormat(QImage::Format_ARGB32);
    save(image, "slider-50");
    // Fill (the window's accent) left of the thumb, track right of it, white thumb at 108.5.
    EXPECT_EQ(image.pixelColor(50, 11).rgb(), ZeriColor::accent().resolve(slider.get()).rgb());
    const QColor track = image.pixelColor(180, 11);
    EXPECT_GT(track.red(), 40);
    EXPECT_LT(track.red(), 90); // the secondary colour (white × 0.78) × 0.24 over the backdrop
    EXPECT_GT(image.pixelColor(108, 11).red(), 240);
    // Above and below the 6-point track and outside the thumb: the backdrop.
    EXPECT_EQ(image.pixelColor(180, 3), QColor(40, 40, 44));
}

} // namespace

// With no level to set the slider rests disabled: groove and knob are both still drawn, fainter than
// when enabled, even where the desktop's palette washes out its disabled text colour.
TEST_F(ZeriSliderTest, DisabledDrawsGrooveAndKnobDimmed)
{
    QPalette palette = slider->palette();
    palette.setColor(QPalette::Window, QColor(236, 236, 236));
    palette.setColor(QPalette::WindowText, QColor(0, 0, 0));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(190, 190, 190));
    palette.setColor(QPalette::Disabled, QPalette::Highlight, QColor(145, 145, 145));
    slider->setPalette(palette);
    slider->setValue(0);
    const QColor surface(236, 236, 236);
    const QImage enabled = renderOver(slider.get(), surface).convertToFormat(QImage::Format_ARGB32);
    slider->setEnabled(false);
    const QImage disabled = renderOver(slider.get(), surface).convertToFormat(QImage::Format_ARGB32);
    save(disabled, "slider-disabled");
    const auto depth = [&](const QImage& image, int x, int y) { return surface.red() - image.pixelColor(x, y).red(); };
    // The groove: visibly darker than the surface, yet lighter than when enabled.
    EXPECT_GE(depth(disabled, 180, 11), 6) << "the groove is drawn";
    EXPECT_LT(depth(disabled, 180, 11), depth(enabled, 180, 11)) << "the groove is dimmed";
    // The knob (white, centre at 8.5) and its shadow just below it: drawn, with less shadow than enabled.
    EXPECT_GT(disabled.pixelColor(8, 11).red(), 236);
    EXPECT_GT(depth(disabled, 8, 20), 0) << "the knob's shadow shows";
    EXPECT_LT(depth(disabled, 8, 20), depth(enabled, 8, 20)) << "the knob is dimmed";
}
