/*
 * Tests the segmented picker in two layers: the pure rules it decides by (which form to take from
 * the snapshot, flag and compositor, and which index a value selects), then a live picker of three
 * options, 210 wide, driven by clicks, the fixture's scheduler and accessibility queries. Each
 * fixture test starts with "medium" chosen and keeps every value the picker writes in `writes`, so
 * a test can tell a user's pick from a selection set by code. The live tests check the glass
 * form's padded layout and sliding pill, where clicks count, the drawing with and without a match,
 * the fallback form and what a screen reader is told.
 */
#include "Views/Kit/ZeriGlassSegmentedPicker.h"

#include "KitTestSupport.h"
#include "Views/Kit/ZeriGlassEnvironment.h"

#include <QAccessible>

using namespace tavirel;
using tavirel::test::KitTest;
using Picker = ZeriGlassSegmentedPicker;

namespace {

// Three options keyed low, medium and high. With `withSymbols` each option gets the same symbol,
// which one test uses to show that a symbol leaves the drawing unchanged.
std::vector<Picker::Segment> sensitivity(bool withSymbols = false)
{
    std::vector<Picker::Segment> segments { { "low", "Low", std::nullopt }, { "medium", "Medium", std::nullopt },
                                            { "high", "High", std::nullopt } };
    if (withSymbols)
        for (auto& s : segments)
            s.systemImage = QString("dial.medium");
    return segments;
}

TEST(ZeriGlassSegmentedPickerModel, SnapshotFirstThenFlagAndCompositor)
{
    // The three bits of `bits` walk all eight combinations. Only bits 6 (enabled and compositor,
    // no snapshot) expects glass; a snapshot forces fallback whatever the other two say.
    for (int bits = 0; bits < 8; ++bits) {
        const bool snapshot = bits & 1, enabled = bits & 2, compositor = bits & 4;
        const auto expected = !snapshot && enabled && compositor ? Picker::Form::glass : Picker::Form::fallback;
        EXPECT_EQ(Picker::chooseForm(snapshot, enabled, compositor), expected) << bits;
    }
    // "high" is the third segment, so index 2. A value that no option has and an empty QVariant
    // both select nothing.
    EXPECT_EQ(Picker::selectedIndex(sensitivity(), "high"), std::optional<int>(2));
    EXPECT_EQ(Picker::selectedIndex(sensitivity(), "extreme"), std::nullopt);
    EXPECT_EQ(Picker::selectedIndex(sensitivity(), QVariant()), std::nullopt);
}

class ZeriGlassSegmentedPickerTest : public KitTest {
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        // A fixed width of 210 lets the geometry test compute edges exactly. The height comes from
        // the size hint.
        picker = std::make_unique<Picker>("medium", sensitivity());
        picker->setFixedWidth(210);
        picker->resize(210, picker->sizeHint().height());
        layOut(picker.get());
        // Records each written value as text. Tests that call setSelection expect `writes` to stay
        // empty, so only picks (clicks or the accessible action) show up here.
        QObject::connect(picker.get(), &Picker::selectionWritten, [this](const QVariant& v) { writes << v.toString(); });
    }
    void TearDown() override
    {
        picker.reset();
        KitTest::TearDown();
    }
    // The centre is in the segment button's own coordinates, which is how click takes its point.
    QPointF centreOf(int index) const { return QRectF(picker->segmentButton(index)->rect()).center(); }

    std::unique_ptr<Picker> picker;
    QStringList writes;
};

TEST_F(ZeriGlassSegmentedPickerTest, GlassFormSharesTheRowInsideAPaddedTrack)
{
    ASSERT_EQ(picker->form(), Picker::Form::glass);
    const QRect first = picker->segmentButton(0)->geometry();
    const QRect second = picker->segmentButton(1)->geometry();
    const QRect third = picker->segmentButton(2)->geometry();
    // Worked layout: 3 of padding around the row and 3 between segments, so the first starts at
    // (3,3), the second starts 3 past the first's right edge, the third ends at 206 (210 − 3 − 1),
    // and the track is the segment height plus 6.
    EXPECT_EQ(first.topLeft(), QPoint(3, 3));
    EXPECT_EQ(second.left(), first.right() + 1 + 3);
    EXPECT_EQ(third.right(), 210 - 3 - 1);
    EXPECT_LE(std::abs(first.width() - third.width()), 1);
    EXPECT_EQ(picker->height(), first.height() + 6);
    // With "medium" chosen, the pill covers exactly the second segment.
    EXPECT_EQ(picker->shownPillRect(), std::optional<QRectF>(QRectF(second)));
}

TEST_F(ZeriGlassSegmentedPickerTest, PickingSlidesTheOnePillAndAlwaysWrites)
{
    click(picker->segmentButton(2), centreOf(2));
    EXPECT_EQ(writes, QStringList { "high" });
    EXPECT_EQ(picker->selection(), "high");

    // After 0.05 s of the scheduler the pill is partway from medium to high. By 0.65 s in total it
    // has settled on high.
    scheduler.advance(0.05);
    const QRectF from = picker->segmentButton(1)->geometry();
    const QRectF to = picker->segmentButton(2)->geometry();
    const QRectF mid = *picker->shownPillRect();
    EXPECT_GT(mid.left(), from.left());
    EXPECT_LT(mid.left(), to.left());
    scheduler.advance(0.6);
    EXPECT_EQ(picker->shownPillRect(), std::optional<QRectF>(to));

    // The chosen option again: written again, nothing moves.
    click(picker->segmentButton(2), centreOf(2));
    EXPECT_EQ(writes, (QStringList { "high", "high" }));
    EXPECT_EQ(picker->shownPillRect(), std::optional<QRectF>(to));
}

TEST_F(ZeriGlassSegmentedPickerTest, ClicksCountInsideEachOptionsCapsuleOnly)
{
    QWidget* low = picker->segmentButton(0);
    click(low, QPointF(0.5, 0.5)); // the corner outside the capsule
    EXPECT_TRUE(writes.isEmpty());
    click(low, QPointF(low->width() - 12, low->height() / 2.0)); // far from the caption, inside
    EXPECT_EQ(writes, QStringList { "low" });
}

TEST_F(ZeriGlassSegmentedPickerTest, NoMatchingOptionMeansNoPillUntilAPick)
{
    // "extreme" matches no option: the pill goes away and nothing is written.
    picker->setSelection("extreme");
    EXPECT_FALSE(picker->shownPillRect());
    EXPECT_TRUE(writes.isEmpty());
    const QImage image = renderOver(picker.get(), QColor(40, 40, 44)).convertToFormat(QImage::Format_ARGB32);
    for (int i = 0; i < 3; ++i) {
        const QColor c = image.pixelColor(picker->segmentButton(i)->geometry().left() + 4, picker->height() / 2);
        // A blue-minus-red gap under 30 means no accent at each segment's left side. The chosen
        // pill measured in the next test exceeds 100.
        EXPECT_LT(c.blue() - c.red(), 30) << i; // no accent anywhere
    }
}

TEST_F(ZeriGlassSegmentedPickerTest, PillRendersBehindTheChosenOptionOnly)
{
    const QImage image = renderOver(picker.get(), QColor(40, 40, 44)).convertToFormat(QImage::Format_ARGB32);
    save(image, "segmented-glass-medium");
    auto sample = [&](int i) {
        const QRect g = picker->segmentButton(i)->geometry();
        return image.pixelColor(g.left() + 6, g.center().y());
    };
    // Only the chosen segment (index 1, medium) shows the accent's blue.
    EXPECT_GT(sample(1).blue() - sample(1).red(), 100);
    EXPECT_LT(sample(0).blue() - sample(0).red(), 30);
    EXPECT_LT(sample(2).blue() - sample(2).red(), 30);

    // A symbol on an option changes nothing in the drawing.
    Picker withSymbols("medium", sensitivity(true));
    withSymbols.setFixedWidth(210);
    withSymbols.resize(picker->size());
    // The whole rendered image must equal the one without symbols, pixel for pixel.
    EXPECT_EQ(renderOver(&withSymbols, QColor(40, 40, 44)).convertToFormat(QImage::Format_ARGB32), image);
}

TEST_F(ZeriGlassSegmentedPickerTest, FallsBackWithoutTheFlagOrInASnapshotKeepingTheSelection)
{
    QWidget root;
    picker->setParent(&root);
    // Turning the flag off on the parent reaches the picker through inheritance, and the picker
    // re-chooses its form without being asked.
    ZeriGlass::setEnabled(&root, false);
    EXPECT_EQ(picker->form(), Picker::Form::fallback);
    EXPECT_FALSE(picker->shownPillRect());
    EXPECT_EQ(picker->selection(), "medium");
    layOut(&root);
    // The lab's snapshots draw this form: the chosen option shows in the selection colour there too.
    const QImage fallback = renderOver(picker.get(), QColor(40, 40, 44)).convertToFormat(QImage::Format_ARGB32);
    save(fallback, "segmented-fallback-medium");
    auto blueness = [&](int i) {
        const QRect g = picker->segmentButton(i)->geometry();
        const QColor c = fallback.pixelColor(g.left() + 8, g.center().y());
        return c.blue() - c.red();
    };
    EXPECT_GT(blueness(1), 100);
    EXPECT_LT(blueness(0), 30);
    EXPECT_LT(blueness(2), 30);
    click(picker->segmentButton(0), centreOf(0));
    EXPECT_EQ(writes, QStringList { "low" });

    ZeriGlass::setEnabled(&root, true);
    EXPECT_EQ(picker->form(), Picker::Form::glass);
    // The snapshot variable is only read when refreshForm is called, unlike the compositor change
    // below, which the picker hears about by itself.
    qputenv("TAVIREL_UI_LAB_SNAPSHOT", "1");
    picker->refreshForm();
    EXPECT_EQ(picker->form(), Picker::Form::fallback);
    qunsetenv("TAVIREL_UI_LAB_SNAPSHOT");
    setCompositor(false); // announced: the picker re-chooses by itself
    EXPECT_EQ(picker->form(), Picker::Form::fallback);
    setCompositor(true);
    EXPECT_EQ(picker->form(), Picker::Form::glass);
    // Detached before `root` is destroyed, because a QWidget deletes its children and the
    // unique_ptr would then delete the picker a second time in TearDown.
    picker->setParent(nullptr);
}

// A screen reader learns the choice: the picker is a group named by its title, each option a radio
// button named by its caption and checked while it is the chosen one, in both forms, whether the
// choice came from a click or from elsewhere; with no option chosen, none is checked.
TEST_F(ZeriGlassSegmentedPickerTest, TheChosenOptionIsToldInAGroupNamedByTheTitle)
{
    picker->setAccessibleName("Sensitivity");
    QAccessibleInterface* group = QAccessible::queryAccessibleInterface(picker.get());
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->role(), QAccessible::Grouping);
    EXPECT_EQ(group->text(QAccessible::Name), "Sensitivity");
    ASSERT_EQ(group->childCount(), 3);
    const auto checkedNames = [&] {
        QStringList names;
        for (int i = 0; i < group->childCount(); ++i) {
            QAccessibleInterface* option = group->child(i);
            EXPECT_EQ(option->role(), QAccessible::RadioButton) << i;
            EXPECT_TRUE(option->state().checkable) << i;
            if (option->state().checked)
                names << option->text(QAccessible::Name);
        }
        return names;
    };
    for (const Picker::Form form : { Picker::Form::glass, Picker::Form::fallback }) {
        SCOPED_TRACE(form == Picker::Form::glass ? "glass" : "fallback");
        // The flag is set on the picker itself. The compositor is on in the fixture, so the flag
        // alone picks the form here.
        ZeriGlass::setEnabled(picker.get(), form == Picker::Form::glass);
        ASSERT_EQ(picker->form(), form);
        picker->setSelection("medium");
        EXPECT_EQ(checkedNames(), QStringList { "Medium" });
        click(picker->segmentButton(2), centreOf(2));
        EXPECT_EQ(checkedNames(), QStringList { "High" });
        picker->setSelection("low");
        EXPECT_EQ(checkedNames(), QStringList { "Low" });
        picker->setSelection("extreme");
        EXPECT_EQ(checkedNames(), QStringList());
    }
    // A radio button is chosen by its action as by a click.
    group->child(1)->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(picker->selection().toString(), "medium");
    EXPECT_EQ(checkedNames(), QStringList { "Medium" });
}

} // namespace
